/*
 * Builds fatal messages in a fixed buffer and ends the program; FatalError marks the path begun
 * and drops the exit routine before the platform half shows the message.
 */
#include "app/base/Fatal.h"

#include <exception>

#include "app/base/ExitRoutine.h"

namespace {
bool Begun = false;
}

FatalMessage& FatalMessage::Append(const char* text) noexcept {
    while (*text && length_ + 1 < kSize) chars_[length_++] = *text++;
    chars_[length_] = '\0';
    return *this;
}

FatalMessage& FatalMessage::AppendNumber(int32_t number) noexcept {
    // Digits from the lowest, in an unsigned value so that INT32_MIN negates.
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // Twelve bytes hold the longest, -2147483648, with its NUL; -42 is written as '2', '4', then
    // '-'.
    char digits[12];
    char* first = digits + sizeof digits;
    *--first = '\0';
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0) *--first = '-';
    return Append(first);
}

void FatalError(const char* message) noexcept {
    Begun = true;
    DropExitRoutine();
    ShowFatalMessageAndExit(message);
}

void FatalErrorFromException(const char* boundary) noexcept {
    FatalMessage message;
    message.Append(boundary).Append(": ");
    try {
        throw;
    } catch (const std::exception& e) {
        message.Append(e.what());
    } catch (...) {
        message.Append("an exception of unknown type");
    }
    FatalError(message.Chars());
}

bool FatalErrorBegun() noexcept { return Begun; }
