/*
 * Checks that translating an empty text yields an empty string.
 */
#include "base/Translation.h"
#include <gtest/gtest.h>

TEST(Translation, EmptyTextStaysEmpty)
{
    EXPECT_TRUE(_("").isEmpty());
}
