// Message boxes. Every box goes through one function, which tests can replace
// with a recorder so that nothing blocks.
#pragma once

#include <functional>
#include <string_view>

#include "rtl/UString.h"

namespace ui {

class TControl;

enum class TMessageIcon { None, Error };
enum class TMessageButtons { OK };
// Modal: the box of a window; TaskModal: a box of the whole program. Both
// block every window of the application while the box is open, and the box
// keeps the keyboard: it takes back the activation that a window manager
// gives a window it blocks.
enum class TMessageModality { Modal, TaskModal };

constexpr int mrOk = 1;

struct TMessageBoxRequest {
    TControl* Owner;  // the form that owns the box; null: none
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

// What the real box shows of `text`: whole when it fits in `lines` rows of
// `lineLength` characters; otherwise its first `kept` and last `kept` rows,
// with a line "…" for the rest. A run of more than `lineLength` characters
// with no space or line break gets a line break after every `lineLength` of
// them, so that the box stays narrow; spaced lines are left for the box to
// wrap. A cut text keeps so few rows because the box's layout costs about
// 5 microseconds a character: a refused 10 MB text then shows about as fast
// as a short one.
constexpr int BoxLineLength = 40;
constexpr int BoxLines = 12;
constexpr int BoxKeptRows = 1;
rtl::UnicodeString BoxText(const rtl::UnicodeString& text, int lineLength = BoxLineLength, int lines = BoxLines,
                           int kept = BoxKeptRows);
// The same for `text` followed by `suffix`, with no copy of the whole.
rtl::UnicodeString BoxText(const rtl::UnicodeString& text, std::u16string_view suffix);

// Shows a box and waits for it to close; returns the button pressed (mrOk).
// Usable before any window exists: connects to the window system if needed,
// and raises EWindowSystemError when none answers, EOutOfMemory when too
// little memory is left for a box. `suffix` goes after the text (the error box's full stop), joined only for
// the hook: the text can be megabytes long.
int ShowMessageBox(TControl* owner, const rtl::UnicodeString& text, const rtl::UnicodeString& caption,
                   TMessageIcon icon, TMessageButtons buttons, TMessageModality modality = TMessageModality::Modal,
                   std::u16string_view suffix = {});

}  // namespace ui
