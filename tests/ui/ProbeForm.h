// A small form class for the layer's tests; each test registers the
// definition it needs under the class name.
#pragma once

#include <string>

#include "ui/Forms.h"

class TProbeForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClass info = ui::TFormClassOf<TProbeForm>("TProbeForm")
                                               .Field("Panel1", &TProbeForm::Panel1)
                                               .Field("Button1", &TProbeForm::Button1)
                                               .Method("Pressed", &TProbeForm::Pressed);
        return info;
    }

    ui::TPanel* Panel1 = nullptr;
    ui::TButton* Button1 = nullptr;
    void Pressed(ui::TObject* sender) {
        ++presses;
        lastSender = sender;
    }
    int presses = 0;
    ui::TObject* lastSender = nullptr;
};

// The definition of TProbeForm with `extra` lines inside Button1.
inline std::string ProbeDefinition(const std::string& extra = "") {
    return "object Probe: TProbeForm\n"
           "  ClientWidth = 200\n"
           "  ClientHeight = 100\n"
           "  object Panel1: TPanel\n"
           "    Position.X = 10\n"
           "    Position.Y = 10\n"
           "    object Button1: TButton\n"
           "      OnClick = Pressed\n" +
           extra +
           "    end\n"
           "  end\n"
           "end\n";
}
