/*
 * Checks that Format replaces %d with the decimal text of its argument.
 */
#include <gtest/gtest.h>
#include "common/text/format.h"
TEST(Format, Placeholder) { EXPECT_EQ(wexal::text::Format(L"%d", 1), L"1"); }
