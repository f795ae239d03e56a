// Message boxes. Every box goes through one function, which tests can replace
// with a recorder so that nothing blocks.
#pragma once

#include <functional>

#include "rtl/UString.h"

namespace ui {

class TForm;

enum class TMessageIcon { None, Error };
enum class TMessageButtons { OK };
// Modal: blocks the owner (or the whole application without one).
// TaskModal: blocks every window of the application, with or without owner.
enum class TMessageModality { Modal, TaskModal };

constexpr int mrOk = 1;

struct TMessageBoxRequest {
    TForm* Owner;  // null: no owner window
    rtl::UnicodeString Text;
    rtl::UnicodeString Caption;
    TMessageIcon Icon;
    TMessageButtons Buttons;
    TMessageModality Modality;
};

// The hook gets every box instead of the window system and returns the button
// pressed. An empty hook restores the real boxes. Returns the previous hook.
using TMessageBoxHook = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Shows a box and waits for it to close; returns the button pressed (mrOk).
// Usable before any window exists: connects to the window system if needed.
int ShowMessageBox(TForm* owner, const rtl::UnicodeString& text, const rtl::UnicodeString& caption,
                   TMessageIcon icon, TMessageButtons buttons,
                   TMessageModality modality = TMessageModality::Modal);

}  // namespace ui
