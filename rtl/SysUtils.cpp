#include "rtl/SysUtils.h"

namespace rtl {

// Not inlined, so that the return address is the code that made the exception.
__attribute__((noinline)) Exception::Exception(UnicodeString message)
    : message_(std::move(message)), address_(__builtin_return_address(0)) {}

__attribute__((noinline)) Exception::Exception(UnicodeString message, std::shared_ptr<const Exception> inner)
    : message_(std::move(message)), inner_(std::move(inner)), address_(__builtin_return_address(0)) {}

__attribute__((noinline)) Exception::Exception(const UnicodeString& message, const char* utf8) noexcept
    : message_(message), fixedUtf8_(utf8), address_(__builtin_return_address(0)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept {
    if (fixedUtf8_) return fixedUtf8_;
    if (utf8_.empty() && !message_.IsEmpty()) {
        try {
            utf8_ = ToUtf8(message_);
        } catch (...) {
            return ClassName();
        }
    }
    return utf8_.c_str();
}

const Exception& Exception::BaseException() const noexcept {
    const Exception* e = this;
    while (e->inner_) e = e->inner_.get();
    return *e;
}

const UnicodeString& OutOfMemoryMessage() noexcept {
    // Never released: it has to outlive every exception that shares it.
    static const UnicodeString* const message = new UnicodeString(u"Out of memory");
    return *message;
}

namespace {
// Made while the program starts, when there is memory for it.
[[maybe_unused]] const UnicodeString& outOfMemoryMessage = OutOfMemoryMessage();
}  // namespace

void RaiseOutOfMemory() { throw EOutOfMemory(); }

}  // namespace rtl
