#include <gtest/gtest.h>

#include "app/HelpText.h"

namespace {

// The whole text is compared where the user sees it, in the help box of
// vellumar.exe; here only that the literals come out as code page 936.
TEST(HelpText, BytesAreCodePage936) {
    EXPECT_EQ(HelpCaption, "\xB0\xEF\xD6\xFA") << "帮助";
    EXPECT_EQ(HelpText.substr(0, 6), "\xB0\xEF\xD6\xFA\xA3\xBA") << "帮助 and a full-width colon";
}

}  // namespace
