// The exception hierarchy of the run-time library.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/UString.h"

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(UnicodeString message);
    Exception(UnicodeString message, std::shared_ptr<const Exception> inner);
    ~Exception() override;

    const UnicodeString& Message() const noexcept { return message_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    // The exception this one wraps, or null.
    const std::shared_ptr<const Exception>& InnerException() const noexcept { return inner_; }
    // The innermost exception of the chain (this one when nothing is wrapped).
    const Exception& BaseException() const noexcept;
    // Code address where the exception object was made: the raise point.
    void* RaiseAddress() const noexcept { return address_; }

    // The message in UTF-8, made on the first call (a message can hold
    // megabytes of text that no one reads in UTF-8); the class name when
    // there is no memory for it.
    const char* what() const noexcept override;

protected:
    // Takes a message made in advance and its UTF-8 form, a literal: asks for
    // no memory, so that it can report that there is none.
    Exception(const UnicodeString& message, const char* utf8) noexcept;

private:
    UnicodeString message_;
    mutable std::string utf8_;
    const char* fixedUtf8_ = nullptr;
    std::shared_ptr<const Exception> inner_;
    void* address_;
};

// Declares an exception class that is made with a message and, when a default
// message is given, also without one. The layers above declare theirs with it.
#define RTL_EXCEPTION_CLASS(Name, Parent, ...)                                      \
    class Name : public Parent {                                                    \
    public:                                                                         \
        __VA_OPT__(Name() : Parent(::rtl::UnicodeString(__VA_ARGS__)){})            \
        explicit Name(::rtl::UnicodeString message) : Parent(std::move(message)) {} \
        const char* ClassName() const noexcept override { return #Name; }           \
    };

RTL_EXCEPTION_CLASS(EExternal, Exception, u"External exception")
RTL_EXCEPTION_CLASS(EIntError, EExternal, u"Integer error")
RTL_EXCEPTION_CLASS(EDivByZero, EIntError, u"Division by zero")
RTL_EXCEPTION_CLASS(ERangeError, EIntError, u"Range check error")
RTL_EXCEPTION_CLASS(EIntOverflow, EIntError, u"Integer overflow")
RTL_EXCEPTION_CLASS(EConvertError, Exception, u"Convert error")
RTL_EXCEPTION_CLASS(EAssertionFailed, Exception, u"Assertion failed")
class EHeapException : public Exception {
public:
    EHeapException() : Exception(UnicodeString(u"Heap error")) {}
    explicit EHeapException(UnicodeString message) : Exception(std::move(message)) {}
    const char* ClassName() const noexcept override { return "EHeapException"; }

protected:
    EHeapException(const UnicodeString& message, const char* utf8) noexcept : Exception(message, utf8) {}
};
RTL_EXCEPTION_CLASS(EInvalidPointer, EHeapException, u"Invalid pointer operation")

// "Out of memory", made before any memory can run out.
const UnicodeString& OutOfMemoryMessage() noexcept;

// Made and raised without asking for memory.
class EOutOfMemory : public EHeapException {
public:
    EOutOfMemory() noexcept : EHeapException(OutOfMemoryMessage(), "Out of memory") {}
    explicit EOutOfMemory(UnicodeString message) : EHeapException(std::move(message)) {}
    const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};

[[noreturn]] void RaiseOutOfMemory();

// The two rules for the full stop after an exception's message, one per report;
// neither adds one to an empty message.
// - EndsAboveFullStop: the last character's code is above that of ".", so "!",
//   ")", "'" and a space get none. Used by the "Error" box of an exception that
//   leaves an event handler (ui::TApplication::HandleException).
// - EndsWithoutFullStop: the message does not end in ".". Used by the
//   "Application Error" text of an exception that leaves the main body
//   (merivan::ApplicationErrorText).
// Each report's stand-in on the standard error stream uses its rule too, on
// the UTF-8 message of an exception not raised by this library: judged by its
// last byte as a char, a message that ends in a multi-byte sequence ends below ".".
template <class Char>
bool EndsAboveFullStop(std::basic_string_view<Char> message) noexcept {
    return !message.empty() && message.back() > Char('.');
}
template <class Char>
bool EndsWithoutFullStop(std::basic_string_view<Char> message) noexcept {
    return !message.empty() && message.back() != Char('.');
}

}  // namespace rtl
