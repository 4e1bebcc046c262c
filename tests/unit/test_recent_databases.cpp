/*
 * Tests RecentDatabases, a list of recently opened database paths with the newest first. add and
 * moveToTop reorder it in memory. read and write keep it in the user settings under LastDBItems
 * entries numbered from 1. The fixture points user-scope native settings at a temporary directory,
 * so tests never touch the real user's settings. put writes raw entries there that read picks up.
 */
#include "app/RecentDatabases.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user's settings of each test live in a private directory.
class RecentDatabasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // setPath affects only QSettings objects made afterwards, so it runs before any test
        // creates one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }
    static void put(const QString& name, const QVariant& value)
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Torvane GmbH"),
                    QStringLiteral("VoreviRavuzur"));
        s.setValue(QStringLiteral("LastDBItems/") + name, value);
    }

    QTemporaryDir m_dir;
};

// Builds the numbered paths from one end to the other, both included: paths(1, 3) gives line1 to
// line3.
QStringList paths(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("/data/line%1.fdb").arg(i);
    return out;
}

} // namespace

TEST_F(RecentDatabasesTest, SamePathTwiceKeepsOneItemInItsPlace)
{
    RecentDatabases recent;
    EXPECT_TRUE(recent.add(QStringLiteral("/data/a.fdb")));
    EXPECT_TRUE(recent.add(QStringLiteral("/data/b.fdb")));
    // Paths compare without regard to letter case; a repeat returns false and neither adds a copy
    // nor moves the earlier item.
    EXPECT_FALSE(recent.add(QStringLiteral("/DATA/A.FDB")));
    EXPECT_EQ(recent.items(), (QStringList{QStringLiteral("/data/b.fdb"), QStringLiteral("/data/a.fdb")}));
}

// The list keeps ten items: after eleven adds, line1 has been dropped, leaving line11 down to
// line2.
TEST_F(RecentDatabasesTest, EleventhPushesTheOldestOut)
{
    RecentDatabases recent;
    for (const QString& p : paths(1, 11))
        recent.add(p);
    ASSERT_EQ(recent.items().size(), 10);
    EXPECT_EQ(recent.items().first(), QStringLiteral("/data/line11.fdb"));
    EXPECT_EQ(recent.items().last(), QStringLiteral("/data/line2.fdb"));
}

TEST_F(RecentDatabasesTest, OpenedFromTheListMovesToTheTop)
{
    RecentDatabases recent;
    recent.setItems(paths(1, 3));
    // The index is zero-based, so 2 moves line3 to the top and the others keep their order below
    // it.
    recent.moveToTop(2);
    EXPECT_EQ(recent.items(), (QStringList{QStringLiteral("/data/line3.fdb"), QStringLiteral("/data/line1.fdb"),
                                           QStringLiteral("/data/line2.fdb")}));
}

// Reading walks the numbers from 1 and stops at the first one missing, so entry 4 beyond the gap
// at 3 is never read.
TEST_F(RecentDatabasesTest, ReadingStopsAtTheFirstMissingNumber)
{
    put(QStringLiteral("1"), QStringLiteral("/data/one.fdb"));
    put(QStringLiteral("2"), QStringLiteral("/data/two.fdb"));
    put(QStringLiteral("4"), QStringLiteral("/data/four.fdb"));
    RecentDatabases recent;
    recent.read();
    EXPECT_EQ(recent.items(), (QStringList{QStringLiteral("/data/one.fdb"), QStringLiteral("/data/two.fdb")}));
}

// An entry that is not a single string also ends the reading, even though a valid entry follows
// it.
TEST_F(RecentDatabasesTest, ValueThatIsNotTextEndsTheList)
{
    put(QStringLiteral("1"), QStringLiteral("/data/one.fdb"));
    put(QStringLiteral("2"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    put(QStringLiteral("3"), QStringLiteral("/data/three.fdb"));
    RecentDatabases recent;
    recent.read();
    EXPECT_EQ(recent.items(), QStringList{QStringLiteral("/data/one.fdb")});
}

// write fills entries 1 and 2 and removes nothing, so the old entry 4 stays. Reading back still
// stops at the gap at 3 and returns the same two items, the comma in the path included.
TEST_F(RecentDatabasesTest, WritingLeavesHigherNumbersAsTheyAre)
{
    put(QStringLiteral("4"), QStringLiteral("/data/four.fdb"));
    RecentDatabases recent;
    recent.setItems({QStringLiteral("/data/x, y.fdb"), QStringLiteral("/data/z.fdb")});
    recent.write();
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Torvane GmbH"),
                QStringLiteral("VoreviRavuzur"));
    EXPECT_EQ(s.value(QStringLiteral("LastDBItems/1")).toString(), QStringLiteral("/data/x, y.fdb"));
    EXPECT_EQ(s.value(QStringLiteral("LastDBItems/2")).toString(), QStringLiteral("/data/z.fdb"));
    EXPECT_EQ(s.value(QStringLiteral("LastDBItems/4")).toString(), QStringLiteral("/data/four.fdb"));

    RecentDatabases again;
    again.read();
    EXPECT_EQ(again.items(), recent.items());
}
