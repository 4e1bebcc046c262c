// What a catalog entry is, by its NODE: the one rule of the editor and the import program.
#include "station/CatalogNode.h"

#include <gtest/gtest.h>

// Only an integer 0 (int) is a group and only 1 (int or qlonglong) a job; 2, -1, 7, 65537, an
// empty QVariant and text are all unknown.
TEST(CatalogNode, OnlyZeroIsAGroupAndOnlyOneAJob)
{
    using Kind = CatalogNode::Kind;
    const struct {
        QVariant node;
        Kind kind;
        const char* word;
        const char* stored;
    } cases[] = {
        {QVariant(0), Kind::Group, "group", "0"},
        {QVariant(1), Kind::Job, "job", "1"},
        {QVariant(qlonglong(1)), Kind::Job, "job", "1"},
        {QVariant(2), Kind::Unknown, "unknown", "2"},
        {QVariant(-1), Kind::Unknown, "unknown", "-1"},
        {QVariant(7), Kind::Unknown, "unknown", "7"},
        {QVariant(qlonglong(65537)), Kind::Unknown, "unknown", "65537"},
        {QVariant(), Kind::Unknown, "unknown", "empty"},
        {QVariant(QStringLiteral("x")), Kind::Unknown, "unknown", "x"},
    };
    // SCOPED_TRACE labels a failure with the case's stored text; an empty QVariant shows as
    // "empty".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CatalogNode::kindOf(c.node), c.kind);
        EXPECT_EQ(CatalogNode::kindWord(CatalogNode::kindOf(c.node)).toStdString(), c.word);
        EXPECT_EQ(CatalogNode::storedText(c.node).toStdString(), c.stored);
    }
}
