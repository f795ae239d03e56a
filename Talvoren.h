// The form unit: the main window and its lookup handler.
#pragma once

#include "ui/Forms.h"

class TForm1 : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo();

    ui::TPanel* Panel1 = nullptr;
    ui::TRadioButton* Verse = nullptr;
    ui::TRadioButton* PiPosition = nullptr;
    ui::TEdit* Edit1 = nullptr;
    ui::TMemo* Memo1 = nullptr;
    ui::TButton* Button1 = nullptr;
    ui::TLabel* Label1 = nullptr;

    // Button1's click: one lookup of the number in Edit1, result in Memo1.
    void calculator(ui::TObject* Sender);
    // Label1's click: nothing.
    void Label1Click(ui::TObject* Sender);
};

extern TForm1* Form1;
