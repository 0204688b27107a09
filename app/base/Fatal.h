#pragma once
// The one way a fatal error ends the program: on Windows an error box with
// no owner, then exit code -1, skipping the exit routine; on the host a
// line on stderr and the same exit code, so tests can see it raised.
// The path allocates nothing and throws nothing: it may run because memory
// ran out.

#include <cstddef>
#include <cstdint>

// A fatal message put together on the stack; what does not fit in its
// kSize - 1 bytes is cut off.
class FatalMessage {
public:
    static constexpr size_t kSize = 256;

    FatalMessage& Append(const char* text) noexcept;
    FatalMessage& AppendNumber(int32_t number) noexcept;
    const char* Chars() const noexcept { return chars_; }

private:
    char chars_[kSize] = {};
    size_t length_ = 0;
};

[[noreturn]] void FatalError(const char* message) noexcept;

// FatalError for the exception being handled, named with the boundary it
// reached ("MainWindow: std::bad_alloc"). Only from inside a catch block.
[[noreturn]] void FatalErrorFromException(const char* boundary) noexcept;

// True once FatalError has begun. The error box runs a message loop of its
// own; the boundaries run no more handlers then, so no second box follows.
bool FatalErrorBegun() noexcept;

// The platform's half, Fatal_win.cpp or Fatal_host.cpp: shows the message
// and ends the process with exit code -1.
[[noreturn]] void ShowFatalMessageAndExit(const char* message) noexcept;
