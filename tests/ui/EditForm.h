// A form with one edit box, for the tests of the box.
#pragma once

#include "ui/Forms.h"

class TEditForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClass info = ui::TFormClassOf<TEditForm>("TEditForm").Field("Edit1", &TEditForm::Edit1);
        return info;
    }
    ui::TEdit* Edit1 = nullptr;
};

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
