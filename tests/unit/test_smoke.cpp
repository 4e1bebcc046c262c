#include "i18n/Translation.h"
#include <gtest/gtest.h>

TEST(Translation, EmptyTextStaysEmpty)
{
    EXPECT_TRUE(_("").isEmpty());
}
