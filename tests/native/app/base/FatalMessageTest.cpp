// The fatal message is put together without allocating: text and numbers
// into a fixed buffer, what does not fit cut off.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/base/Fatal.h"

namespace {

struct NumberCase {
    int32_t number;
    const char* expect;
};
const NumberCase kNumbers[] = {
    {0, "0"}, {7, "7"}, {-1, "-1"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
};

TEST(FatalMessage, WritesNumbersInDecimal) {
    for (const auto& c : kNumbers) {
        FatalMessage message;
        message.Append("index ").AppendNumber(c.number).Append(".");
        EXPECT_EQ(std::string(message.Chars()), std::string("index ") + c.expect + ".") << c.number;
    }
}

TEST(FatalMessage, CutsOffWhatDoesNotFit) {
    const std::string longName(FatalMessage::kSize + 10, 'x');
    FatalMessage message;
    message.Append("short: ").Append(longName.c_str()).Append("lost").AppendNumber(12345);
    const std::string kept = message.Chars();
    EXPECT_EQ(kept.size(), FatalMessage::kSize - 1);
    EXPECT_EQ(kept, "short: " + longName.substr(0, FatalMessage::kSize - 1 - 7));
}

}  // namespace
