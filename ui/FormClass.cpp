/*
 * Keeps one process-wide map from a form class name to its definition text, and finds a form
 * class's field or method by name with a linear scan that returns the first match or null.
 */
#include "ui/FormClass.h"

#include <map>

namespace ui {

namespace {

// A function-local static is built on its first call, so TFormResource objects constructed during
// static initialization in other files always find the map ready.
std::map<std::string, std::string_view>& Resources() {
    static std::map<std::string, std::string_view> resources;
    return resources;
}

}  // namespace

void RegisterFormResource(const std::string& className, std::string_view text) { Resources()[className] = text; }

const std::string_view* FindFormResource(const std::string& className) {
    auto it = Resources().find(className);
    return it == Resources().end() ? nullptr : &it->second;
}

const TFormClass::FieldEntry* TFormClass::FindField(std::string_view name) const noexcept {
    for (const auto& f : fields_)
        if (f.Name == name) return &f;
    return nullptr;
}

const TFormClass::MethodEntry* TFormClass::FindMethod(std::string_view name) const noexcept {
    for (const auto& m : methods_)
        if (m.Name == name) return &m;
    return nullptr;
}

}  // namespace ui
