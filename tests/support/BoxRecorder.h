// Message boxes recorded in place of the real ones, so that no test blocks.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ui/Dialogs.h"

namespace testsupport {

// Keeps every box asked for while it lives, answering OK; `seen`, when given,
// is called with each box as it is asked for.
class BoxRecorder {
public:
    explicit BoxRecorder(std::function<void(const ui::TMessageBoxRequest&)> seen = {}) : seen_(std::move(seen)) {
        previous_ = ui::SetMessageBoxHook([this](const ui::TMessageBoxRequest& r) {
            boxes.push_back(r);
            if (seen_) seen_(r);
            return ui::mrOk;
        });
    }
    ~BoxRecorder() { ui::SetMessageBoxHook(std::move(previous_)); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<ui::TMessageBoxRequest> boxes;

private:
    std::function<void(const ui::TMessageBoxRequest&)> seen_;
    ui::TMessageBoxHook previous_;
};

}  // namespace testsupport
