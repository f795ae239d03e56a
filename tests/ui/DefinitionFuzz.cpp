// Any text either parses into a tree or raises EParserError; reading any value
// as any kind either succeeds or raises EReadError. Nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/Classes.h"
#include "ui/Definition.h"

namespace {
template <class F>
void ReadAs(F read) {
    try {
        read();
    } catch (const ui::EReadError&) {
    }
}

void Walk(const ui::TDefinitionObject& obj, int depth) {
    if (obj.name.empty() || obj.className.empty() || depth > 100000) std::abort();
    for (const auto& property : obj.properties) {
        const ui::TDefinitionValue& value = property.second;
        if (property.first.empty()) std::abort();
        ReadAs([&] { value.AsInt(); });
        ReadAs([&] { value.AsBool(); });
        ReadAs([&] { value.AsIdentifier(); });
        ReadAs([&] { value.AsString(); });
        ReadAs([&] { value.AsSet(); });
    }
    for (const auto& child : obj.children) Walk(child, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Walk(ui::ParseDefinition(std::string_view(reinterpret_cast<const char*>(data), size)), 0);
    } catch (const ui::EParserError&) {
    }
    return 0;
}
