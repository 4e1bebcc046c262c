// The per-user folders of an installed program: made on the first start, never overwriting
// what the user changed, never writing into the installation.
#include "base/InstalledLayout.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Returns the file's bytes, or an empty array when the file cannot be opened. A missing file
// therefore never equals an expected non-empty text.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a small installation under a temporary root: programs and engine files in lib, shared
// data in share, and a marker file in the program folder. Then every installed entry is made
// read-only, so any write into the installation by prepare() fails.
class InstalledLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("usr"));
        m_programFiles = m_prefix + QStringLiteral("/lib/operation-guide-editor");
        m_share = m_prefix + QStringLiteral("/share/operation-guide-editor");
        m_home = m_root.filePath(QStringLiteral("home/planner"));
        // The marker makes detect() recognise an installation. Its SHARE value is relative to the
        // program folder: from usr/lib/operation-guide-editor, two levels up and then into share,
        // it reaches usr/share/operation-guide-editor.
        ASSERT_TRUE(writeTestFile(m_programFiles + QStringLiteral("/installed-layout.ini"),
                                  "[LAYOUT]\nSHARE=../../share/operation-guide-editor\n"));
        ASSERT_TRUE(writeTestFile(m_programFiles + QStringLiteral("/ZarnImp"), "import program"));
        ASSERT_TRUE(writeTestFile(m_programFiles + QStringLiteral("/libfbclient.so"), "client"));
        ASSERT_TRUE(writeTestFile(m_programFiles + QStringLiteral("/firebird/firebird.conf"), "ServerMode = Classic\n"));
        ASSERT_TRUE(writeTestFile(m_share + QStringLiteral("/operation_guide_editor.ini"), "[GLOBAL]\nLEVEL=0\n"));
        ASSERT_TRUE(writeTestFile(m_share + QStringLiteral("/ZarnImp.ini"), "[DISTRIBUTE]\n"));
        ASSERT_TRUE(writeTestFile(m_share + QStringLiteral("/tables/templates/operation_guide_de.mo"), "mo"));
        ASSERT_TRUE(writeTestFile(m_share + QStringLiteral("/demo.fdb"), "demo station"));
        ASSERT_TRUE(writeTestFile(m_share + QStringLiteral("/basic.fdb"), "empty station"));
        // The installation is read-only for its users, as under /usr.
        for (const QString& file : treeListing(m_prefix))
            ::chmod(QFile::encodeName(file.section(u' ', 0, 0)).constData(), 0555);
        // The home lies outside the prefix, so it keeps write permission. It starts empty, with
        // none of the user's folders made yet.
        ASSERT_TRUE(QDir().mkpath(m_home));
    }

    // Write permission must be given back, because QTemporaryDir cannot delete entries inside
    // folders of mode 0555.
    void TearDown() override
    {
        // Let the temporary folder go again.
        for (const QString& file : treeListing(m_prefix))
            ::chmod(QFile::encodeName(file.section(u' ', 0, 0)).constData(), 0755);
    }

    // Detects the layout from the program folder. A failed detect() is recorded, but the test goes
    // on with whatever the returned Folders hold.
    InstalledLayout::Folders folders(const QProcessEnvironment& environment)
    {
        InstalledLayout::Folders found;
        EXPECT_TRUE(InstalledLayout::detect(m_programFiles, environment, &found));
        return found;
    }

    // Only HOME is set, so XDG variables from the runner's own environment cannot change the
    // folders that are found.
    QProcessEnvironment homeOnly() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), m_home);
        return environment;
    }

    QTemporaryDir m_root;
    QString m_prefix, m_programFiles, m_share, m_home;
};

TEST_F(InstalledLayoutTest, ABuildFolderWithoutMarkerIsNoInstallation)
{
    QTemporaryDir build;
    InstalledLayout::Folders found;
    // A fresh empty folder has no installed-layout.ini, so detect() must answer false.
    EXPECT_FALSE(InstalledLayout::detect(build.path(), homeOnly(), &found));
}

TEST_F(InstalledLayoutTest, FoldersFollowTheXdgVariablesAndIgnoreRelativeOnes)
{
    // An empty text leaves the variable unset. "DATA" and "CONFIG" are turned by value() into
    // absolute folders under the test root, and any other text is inserted as it stands.
    struct Case {
        const char* dataHome;
        const char* configHome;
        QString userProgram;
        QString userConfig;
    };
    const QString data = m_root.filePath(QStringLiteral("data"));
    const QString config = m_root.filePath(QStringLiteral("config"));
    // Unset variables fall back to HOME/.local/share and HOME/.config. Absolute values get the
    // program's folder name appended. Relative values are ignored, and the result is the same as
    // when the variable is unset.
    const Case cases[] = {
        {"", "", m_home + QStringLiteral("/.local/share/operation-guide-editor"),
         m_home + QStringLiteral("/.config/operation-guide-editor")},
        {"DATA", "CONFIG", data + QStringLiteral("/operation-guide-editor"), config + QStringLiteral("/operation-guide-editor")},
        {"relative/data", "relative/config", m_home + QStringLiteral("/.local/share/operation-guide-editor"),
         m_home + QStringLiteral("/.config/operation-guide-editor")},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment = homeOnly();
        const auto value = [&](const char* text, const QString& absolute) {
            const QString t = QString::fromLatin1(text);
            return t == QLatin1String("DATA") || t == QLatin1String("CONFIG") ? absolute : t;
        };
        // Unsetting the variable differs from setting it to an empty value, so an empty case
        // inserts nothing at all.
        if (*c.dataHome)
            environment.insert(QStringLiteral("XDG_DATA_HOME"), value(c.dataHome, data));
        if (*c.configHome)
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), value(c.configHome, config));
        const InstalledLayout::Folders found = folders(environment);
        EXPECT_EQ(found.userProgram, c.userProgram) << c.dataHome;
        EXPECT_EQ(found.userConfig, c.userConfig) << c.configHome;
        // The share folder is reached through the marker and cleaned. For example,
        // usr/lib/operation-guide-editor/../../share/operation-guide-editor comes back as
        // usr/share/operation-guide-editor, whatever the XDG variables say.
        EXPECT_EQ(found.share, QDir::cleanPath(m_share));
        EXPECT_EQ(found.programFiles, QDir::cleanPath(m_programFiles));
    }
}

TEST_F(InstalledLayoutTest, TheFirstStartGivesTheUserLinksAndWritableCopies)
{
    const QStringList installation = treeListing(m_prefix);
    const InstalledLayout::Folders found = folders(homeOnly());
    // prepare() returns the problems it met as texts. An empty list means every folder, link and
    // copy was made.
    EXPECT_EQ(InstalledLayout::prepare(found), QStringList());

    const QDir user(found.userProgram);
    // Programs and engine files are symbolic links into the installation's program folder, so they
    // are never copied.
    for (const char* name : {"ZarnImp", "firebird", "libfbclient.so"}) {
        const QFileInfo link(user.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(link.isSymLink()) << name;
        EXPECT_EQ(link.symLinkTarget(), QDir(m_programFiles).filePath(QString::fromLatin1(name))) << name;
    }
    // The tables folder is linked from share, and a file beneath it reads through the link.
    EXPECT_EQ(QFileInfo(user.filePath(QStringLiteral("tables"))).symLinkTarget(),
              QDir(m_share).filePath(QStringLiteral("tables")));
    EXPECT_EQ(readAll(user.filePath(QStringLiteral("tables/templates/operation_guide_de.mo"))), "mo");
    // Each settings file is a writable real file in the user's config folder, and the program
    // folder links to it.
    for (const char* name : {"operation_guide_editor.ini", "ZarnImp.ini"}) {
        const QString own = QDir(found.userConfig).filePath(QString::fromLatin1(name));
        EXPECT_FALSE(QFileInfo(own).isSymLink()) << name;
        EXPECT_TRUE(QFileInfo(own).isWritable()) << name;
        EXPECT_EQ(QFileInfo(user.filePath(QString::fromLatin1(name))).symLinkTarget(), own) << name;
    }
    // The station databases are real writable copies, because their originals in the installation
    // are read-only.
    for (const char* name : {"demo.fdb", "basic.fdb"}) {
        const QFileInfo copy(user.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(copy.isFile() && !copy.isSymLink()) << name;
        EXPECT_TRUE(copy.isWritable()) << name;
    }
    EXPECT_EQ(readAll(user.filePath(QStringLiteral("demo.fdb"))), "demo station");
    EXPECT_EQ(treeListing(m_prefix), installation) << "nothing is written into the installation";
    // No half copies are left beside the user's files.
    EXPECT_TRUE(user.entryList({QStringLiteral("*.part-*")}, QDir::Files).isEmpty());
}

TEST_F(InstalledLayoutTest, ALaterStartKeepsTheUsersFilesAndMendsLinks)
{
    const InstalledLayout::Folders found = folders(homeOnly());
    ASSERT_EQ(InstalledLayout::prepare(found), QStringList());
    const QDir user(found.userProgram);
    const QString ownIni = QDir(found.userConfig).filePath(QStringLiteral("operation_guide_editor.ini"));
    ASSERT_TRUE(writeTestFile(ownIni, "[GLOBAL]\nLEVEL=1\n"));
    ASSERT_TRUE(writeTestFile(user.filePath(QStringLiteral("demo.fdb")), "the planner's work"));
    // A link left by an older installation elsewhere, a removed link, a file of the user's.
    ASSERT_TRUE(QFile::remove(user.filePath(QStringLiteral("ZarnImp"))));
    // The new link points into a folder that does not exist. prepare() must point it back at the
    // current program folder.
    ASSERT_TRUE(QFile::link(m_root.filePath(QStringLiteral("old/ZarnImp")), user.filePath(QStringLiteral("ZarnImp"))));
    ASSERT_TRUE(QFile::remove(user.filePath(QStringLiteral("firebird"))));
    ASSERT_TRUE(QFile::remove(user.filePath(QStringLiteral("libfbclient.so"))));
    ASSERT_TRUE(writeTestFile(user.filePath(QStringLiteral("libfbclient.so")), "the user's own"));

    // The second prepare() must also report nothing, even though links were changed and a real
    // file stands where a link would be.
    EXPECT_EQ(InstalledLayout::prepare(found), QStringList());
    EXPECT_EQ(readAll(ownIni), "[GLOBAL]\nLEVEL=1\n");
    EXPECT_EQ(readAll(user.filePath(QStringLiteral("demo.fdb"))), "the planner's work");
    EXPECT_EQ(QFileInfo(user.filePath(QStringLiteral("ZarnImp"))).symLinkTarget(),
              QDir(m_programFiles).filePath(QStringLiteral("ZarnImp")));
    EXPECT_TRUE(QFileInfo(user.filePath(QStringLiteral("firebird"))).isSymLink());
    // A regular file where a link belongs is left as the user made it.
    EXPECT_EQ(readAll(user.filePath(QStringLiteral("libfbclient.so"))), "the user's own");
}

TEST_F(InstalledLayoutTest, WhatCannotBePreparedIsSaid)
{
    // A user folder under a plain file cannot be made.
    QProcessEnvironment blocked = homeOnly();
    ASSERT_TRUE(writeTestFile(m_root.filePath(QStringLiteral("file")), "x"));
    // XDG_DATA_HOME names a plain file, so no program folder can be made beneath it. Exactly one
    // problem, about the folder, is expected.
    blocked.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("file")));
    const QStringList problems = InstalledLayout::prepare(folders(blocked));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().startsWith(QStringLiteral("cannot create the folder"))) << problems.first().toStdString();

    // Without HOME there is no folder of the user's.
    EXPECT_FALSE(InstalledLayout::prepare(folders(QProcessEnvironment())).isEmpty());

    // An installation that lacks a station says which.
    for (const QString& file : treeListing(m_prefix))
        ::chmod(QFile::encodeName(file.section(u' ', 0, 0)).constData(), 0755);
    // The share folder was made 0555 in SetUp, so write permission must be given back before
    // basic.fdb can be removed.
    ASSERT_TRUE(QFile::remove(QDir(m_share).filePath(QStringLiteral("basic.fdb"))));
    const QStringList lacking = InstalledLayout::prepare(folders(homeOnly()));
    ASSERT_EQ(lacking.size(), 1);
    // The single problem names the station that is missing from the installation.
    EXPECT_TRUE(lacking.first().contains(QStringLiteral("basic.fdb"))) << lacking.first().toStdString();
}

} // namespace
