// Building forms from their definitions, and the failures that stop it.
#include <QTimer>
#include <memory>

#include "GuiTest.h"
#include "ProbeForm.h"

namespace {

// Builds TProbeForm from definition texts registered per test and checks the result: fields
// filled, events bound by method name, ownership and parents set, and the exact exception for each
// kind of mismatch, with nothing left in the application afterwards. Other tests cover deferred
// building. CreateForm only records a form. Run builds the recorded forms in order, makes the
// first the main form and shows it. DoneApplication destroys them and sets each recorded pointer
// back to nullptr.
class FormBuild : public ::testing::Test {
protected:
    void TearDown() override { ui::DoneApplication(); }
    // Definitions are held by view: keep each text alive for the process.
    void Register(const std::string& text) {
        // Held by unique_ptr so each string keeps its address when the vector grows, since the
        // registered view points into it.
        texts_.push_back(std::make_unique<std::string>(text));
        ui::RegisterFormResource("TProbeForm", *texts_.back());
    }
    // Static, so texts from earlier tests outlive their fixture.
    static inline std::vector<std::unique_ptr<std::string>> texts_;
};

TEST_F(FormBuild, SetsFieldsBindsEventsByNameAndOwnsTheControls) {
    // The extra lines go inside Button1 and set its text and its position within Panel1.
    Register(ProbeDefinition("      Text = 'Go'\n      Position.X = 5\n"));
    TProbeForm* form = ui::TForm::Create<TProbeForm>(ui::Application);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Button1, nullptr);
    EXPECT_EQ(form->Button1->Parent(), form->Panel1);
    EXPECT_EQ(form->Panel1->Parent(), form);
    EXPECT_EQ(form->Button1->Owner(), form);
    EXPECT_EQ(form->Owner(), ui::Application);
    EXPECT_EQ(form->FindComponent("Button1"), form->Button1);
    EXPECT_EQ(guitest::Utf8(form->Button1->Text()), "Go");
    // Position.Y is not set, so it stays 0; the position is relative to Panel1, which itself sits
    // at 10,10 on the form.
    EXPECT_EQ(form->Button1->Widget()->pos(), QPoint(5, 0));
    form->Button1->Click();
    EXPECT_EQ(form->presses, 1);
    EXPECT_EQ(form->lastSender, form->Button1);
    EXPECT_EQ(form->ClientWidth(), 200);
}

TEST_F(FormBuild, RefusesDefinitionsThatDoNotMatchTheClass) {
    struct Case {
        const char* what;
        std::string text;
        const char* exceptionClass;
        const char* message;
        bool instanceMade = true;  // false: refused before any form exists
    };
    const Case cases[] = {
        {"unknown class", ProbeDefinition("    object Extra: TTrackBar\n    end\n"), "EClassNotFound",
         "Class TTrackBar not found"},
        {"component without a field", ProbeDefinition("    object Button2: TButton\n    end\n"), "EReadError",
         "Field TProbeForm.Button2 not found"},
        {"field of another class",
         "object Probe: TProbeForm\n  object Panel1: TButton\n  end\n  object Button1: TButton\n  end\nend\n",
         "EReadError", "Field TProbeForm.Panel1 is not of class TButton"},
        {"field without a component", "object Probe: TProbeForm\n  object Panel1: TPanel\n  end\nend\n", "EReadError",
         "Field TProbeForm.Button1 has no component in the form definition"},
        {"unknown method", ProbeDefinition("      OnClick = Pushed\n"), "EReadError",
         "Error reading Button1.OnClick: Method Pushed not found in TProbeForm"},
        {"unknown property", ProbeDefinition("      Colour = Red\n"), "EReadError",
         "Error reading Button1.Colour: Property Colour does not exist"},
        {"value of the wrong kind", ProbeDefinition("      TabOrder = 'first'\n"), "EReadError",
         "Error reading Button1.TabOrder: Invalid property value"},
        {"unknown enumeration value",
         "object Probe: TProbeForm\n  BorderStyle = Thick\n  object Panel1: TPanel\n  end\n"
         "  object Button1: TButton\n  end\nend\n",
         "EReadError", "Error reading Probe.BorderStyle: Invalid property value"},
        {"a control's setting on the form",
         "object Probe: TProbeForm\n  TabOrder = 1\n  object Panel1: TPanel\n  end\n"
         "  object Button1: TButton\n  end\nend\n",
         "EReadError", "Error reading Probe.TabOrder: Property TabOrder does not exist"},
        {"two components of one name",
         "object Probe: TProbeForm\n  object Panel1: TPanel\n  end\n  object Panel1: TPanel\n  end\nend\n",
         "EReadError", "A component named Panel1 already exists"},
        {"definition of another class", "object Probe: TOtherForm\nend\n", "EReadError",
         "The definition of TProbeForm describes TOtherForm", false},
        {"malformed text", "object Probe: TProbeForm\n", "EParserError",
         "Line 1: 'end' expected before the end of the text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.text);
        // The value 1 marks a pointer the callback never touched. A build refused after the form
        // existed must have set it back to nullptr, while one refused before any form existed must
        // leave the 1.
        TProbeForm* reference = reinterpret_cast<TProbeForm*>(1);
        try {
            ui::TForm::Create(TProbeForm::ClassInfo(), ui::Application,
                              [&](ui::TForm* f) { reference = static_cast<TProbeForm*>(f); });
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            // ClassName is compared as text, so the exact exception class counts, not just a base
            // it shares.
            EXPECT_STREQ(e.ClassName(), c.exceptionClass);
            EXPECT_EQ(guitest::Utf8(e.Message()), c.message);
        }
        // Nothing half-built is left behind.
        EXPECT_EQ(ui::Application->ComponentCount(), 0);
        if (c.instanceMade) {
            EXPECT_EQ(reference, nullptr);
        } else {
            EXPECT_EQ(reference, reinterpret_cast<TProbeForm*>(1));
        }
    }
}

class TMissingForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClass info = ui::TFormClassOf<TMissingForm>("TMissingForm");
        return info;
    }
};

TEST_F(FormBuild, MissingDefinitionRaisesFromRunBeforeTheLoop) {
    TMissingForm* reference = nullptr;
    // Records the form only; the missing resource is found when Run builds it.
    ui::Application->CreateForm(reference);
    // A loop that ran would be ended by this timer instead of the exception.
    bool loopRan = false;
    QTimer::singleShot(0, [&] {
        loopRan = true;
        ui::Application->Terminate();
    });
    try {
        // Run builds the forms before it shows anything or enters the loop, so the exception
        // leaves Run directly.
        ui::Application->Run();
        ADD_FAILURE() << "Run returned";
    } catch (const ui::EResNotFound& e) {
        EXPECT_EQ(guitest::Utf8(e.Message()), "Resource TMissingForm not found");
        EXPECT_STREQ(e.ClassName(), "EResNotFound");
    }
    EXPECT_FALSE(loopRan);
    // The failed build never assigned the pointer.
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(ui::Application->MainForm(), nullptr);
    EXPECT_EQ(ui::Application->ComponentCount(), 0);
    QCoreApplication::processEvents();  // lets the timer go before the next test
}

TEST_F(FormBuild, RunBuildsTheRecordedFormsInOrderAndTheFirstIsTheMain) {
    Register(ProbeDefinition());
    TProbeForm* first = nullptr;
    TProbeForm* second = nullptr;
    ui::Application->CreateForm(first);
    ui::Application->CreateForm(second);
    EXPECT_EQ(first, nullptr);  // recorded, not built
    QTimer::singleShot(0, [] { ui::Application->Terminate(); });
    // The timer ends the loop at once; Run has built both forms by then.
    ui::Application->Run();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ui::Application->MainForm(), first);
    EXPECT_EQ(ui::Application->Components(0), first);
    EXPECT_EQ(ui::Application->Components(1), second);
    EXPECT_TRUE(first->Visible());
    // Run shows only the main form; the others are built hidden.
    EXPECT_FALSE(second->Visible());
    ui::DoneApplication();
    // DoneApplication sets every built form's recorded pointer back to nullptr and clears the
    // terminated flag.
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(ui::Application->ComponentCount(), 0);
    EXPECT_FALSE(ui::Application->Terminated());
}

TEST_F(FormBuild, ClosingAFormOtherThanTheMainOneKeepsTheLoopRunning) {
    Register(ProbeDefinition());
    TProbeForm* main = nullptr;
    TProbeForm* other = nullptr;
    ui::Application->CreateForm(main);
    ui::Application->CreateForm(other);
    bool stillRunning = false;
    // On the first turn of the loop the second form is shown and closed; only the main form's
    // closing is tied to Terminate.
    QTimer::singleShot(0, [&] {
        other->Show();
        other->Close();
    });
    // Checked 20 ms later, after the other form has closed; closing the main form then ends the
    // loop, so Run returns.
    QTimer::singleShot(20, [&] {
        stillRunning = !ui::Application->Terminated();
        main->Close();
    });
    ui::Application->Run();
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(ui::Application->Terminated());
}

}  // namespace
