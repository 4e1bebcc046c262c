#include "firebird/DatabaseName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct Ipv4Case
{
    const char* text;
    quint32 packed;
};

// The case as the test list names it.
inline void PrintTo(const Ipv4Case& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class Ipv4Prefix : public ::testing::TestWithParam<Ipv4Case> {};

TEST_P(Ipv4Prefix, PacksAddressOrGivesZero)
{
    EXPECT_EQ(DatabaseName::ipv4Prefix(QString::fromUtf8(GetParam().text)), GetParam().packed)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, Ipv4Prefix, ::testing::Values(
    Ipv4Case{"192.168.10.5:D:\\data\\line1.fdb", (192u << 24) | (168u << 16) | (10u << 8) | 5u},
    Ipv4Case{"127.0.0.1:/srv/x.fdb", (127u << 24) | 1u},
    Ipv4Case{"0.0.0.9:x", 0},          // the first three all zero
    Ipv4Case{"0.0.1.9:x", 265},
    Ipv4Case{"300.1.1.1:x", 0},        // above 255
    Ipv4Case{"1234.1.1.1:x", 0},       // four digits
    Ipv4Case{"10.1.1:x", 0},           // three numbers
    Ipv4Case{"10.1.1.:x", 0},
    Ipv4Case{"server:/x.fdb", 0},
    Ipv4Case{"/data/10.1.1.1.fdb", 0},
    Ipv4Case{"", 0},
    Ipv4Case{"10.0.0.255", (10u << 24) | 255u}));

TEST(DatabaseName, ConfiguredValueGetsPrefixUnlessItIsAnAddress)
{
    const QString prefix = QStringLiteral("127.0.0.1:");
    EXPECT_EQ(DatabaseName::fromConfiguredValue(QStringLiteral("D:\\data\\line1.fdb"), prefix),
              QStringLiteral("127.0.0.1:D:\\data\\line1.fdb"));
    EXPECT_EQ(DatabaseName::fromConfiguredValue(QStringLiteral("D:\\data\\line1.fdb"), QString()),
              QStringLiteral("D:\\data\\line1.fdb"));
    EXPECT_EQ(DatabaseName::fromConfiguredValue(QStringLiteral("192.168.10.5:D:\\data\\line1.fdb"), prefix),
              QStringLiteral("192.168.10.5:D:\\data\\line1.fdb"));
    EXPECT_EQ(DatabaseName::fromConfiguredValue(QStringLiteral("0.0.0.9:x"), prefix), QStringLiteral("127.0.0.1:0.0.0.9:x"));
    EXPECT_EQ(DatabaseName::fromConfiguredValue(QStringLiteral("300.1.1.1:x"), prefix), QStringLiteral("127.0.0.1:300.1.1.1:x"));
}

TEST(DatabaseName, ServerAddressIsRemovedForTitleAndStamp)
{
    EXPECT_EQ(DatabaseName::withoutServerAddress(QStringLiteral("127.0.0.1:D:\\data\\line1.fdb")),
              QStringLiteral("D:\\data\\line1.fdb"));
    EXPECT_EQ(DatabaseName::withoutServerAddress(QStringLiteral("D:\\data\\line1.fdb")),
              QStringLiteral("D:\\data\\line1.fdb"));
    EXPECT_EQ(DatabaseName::withoutServerAddress(QStringLiteral("/srv/line1.fdb")), QStringLiteral("/srv/line1.fdb"));
    // The colon must lie after the seventh character.
    EXPECT_EQ(DatabaseName::withoutServerAddress(QStringLiteral("1.2.3.4:x")), QStringLiteral("x"));
    EXPECT_EQ(DatabaseName::withoutServerAddress(QStringLiteral("host:/x.fdb")), QStringLiteral("host:/x.fdb"));
}

// The status line tells a database on a server from a file by the host before the path.
TEST(DatabaseName, ServerHostIsTheTextBeforeTheColonOfHostAndPath)
{
    const struct {
        const char* name;
        const char* host;
    } cases[] = {
        {"127.0.0.1:/srv/line1.fdb", "127.0.0.1"},
        {"192.168.10.5:D:\\data\\line1.fdb", "192.168.10.5"},
        {"dbhost:/data/line1.fdb", "dbhost"},
        {"dbhost/3051:/data/line1.fdb", "dbhost/3051"},
        {"/srv/line1.fdb", ""},
        {"/srv/a:b.fdb", ""},
        {"D:\\data\\line1.fdb", ""},
        {"data/x:y.fdb", ""},
        {"line1.fdb", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseName::serverHost(QString::fromUtf8(c.name)), QString::fromUtf8(c.host)) << c.name;
}

TEST(DatabaseName, ClientLibraryBesideTheProgramSelectsTheEmbeddedEngine)
{
    QTemporaryDir dir;
    EXPECT_EQ(DatabaseName::serverPrefixFor(dir.path()), QStringLiteral("127.0.0.1:"));
    QFile marker(QDir(dir.path()).filePath(QStringLiteral("libfbclient.so")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(DatabaseName::serverPrefixFor(dir.path()), QString());
    EXPECT_EQ(DatabaseName::serverPrefixFor(QStringLiteral(OGE_PROGRAM_DIR)), QString());
}
