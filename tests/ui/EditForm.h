// A form with one edit box, for the tests of the box.
#pragma once

#include "GuiTest.h"
#include "ui/EditWidget.h"
#include "ui/Forms.h"

class TEditForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        // Builds the class description once; it ties the resource's object named Edit1 to the
        // Edit1 member.
        static const ui::TFormClass info = ui::TFormClassOf<TEditForm>("TEditForm").Field("Edit1", &TEditForm::Edit1);
        return info;
    }
    ui::TEdit* Edit1 = nullptr;
};

// The box sits at x 10, y 10 and is 280 by 30, so the tests' clicks at y 15 and x up to 272 land
// inside it.
inline const ui::TFormResource EditFormResource("TEditForm", R"(
object EditForm: TEditForm
  ClientWidth = 300
  ClientHeight = 60
  object Edit1: TEdit
    Position.X = 10
    Position.Y = 10
    Size.Width = 280
    Size.Height = 30
  end
end
)");

// The form shown and active, the box clicked into.
class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = ui::TForm::Create<TEditForm>(ui::Application);
        // If showing or activating fails, SetUp stops here, before any click reaches a form that
        // is not shown.
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*form));
        guitest::ClickControl(*form, *form->Edit1);
    }
    void TearDown() override { ui::DoneApplication(); }

    // The Qt widget behind Edit1, which the tests compare with Qt's own line edit.
    ui::EditWidget& Ours() const { return *static_cast<ui::EditWidget*>(form->Edit1->Widget()); }

    TEditForm* form = nullptr;
};
