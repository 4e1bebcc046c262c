/*
 * Tests StationIniPath, which resolves the station ini file for a section of local.ini inside a
 * program directory, writes the chosen path through its pointer and returns whether a plain file
 * exists there. Without local.ini, or without an INIFILE key in that section, the path is
 * tables/templates/station.ini below the program directory. A configured value has its backslashes
 * turned into slashes and is placed below the program directory, unless it already equals the full
 * default path. The fixture gives each test a fresh temporary program directory whose path ends in
 * a slash.
 */
#include "base/StationIni.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StationIniLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test early if no temporary directory could be made; every later path depends
        // on it.
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash lets the tests build paths by plain appending.
        m_programDir = m_dir.path() + u'/';
    }
    void writeLocal(const QByteArray& text)
    {
        // local.ini always sits at the top of the program directory.
        ASSERT_TRUE(writeTestFile(m_programDir + QStringLiteral("local.ini"), text));
    }
    void createFile(const QString& relative)
    {
        // The content is a bare section header, since the lookup only needs the file to exist.
        ASSERT_TRUE(writeTestFile(m_programDir + relative, "[GENERAL]\n"));
    }

    // Deleted with everything in it when the fixture ends, so no test sees another's files.
    QTemporaryDir m_dir;
    QString m_programDir;
};

TEST_F(StationIniLookup, WithoutLocalIniTheDefaultIsUsed)
{
    QString path;
    // The path is filled in even when the file is missing, so a caller can still say where it
    // looked.
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/station.ini"));

    createFile(QStringLiteral("tables/templates/station.ini"));
    EXPECT_TRUE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/station.ini"));
}

TEST_F(StationIniLookup, WithoutKeyOrInOtherSectionTheDefaultIsUsed)
{
    writeLocal("[OTHER]\nINIFILE=x.ini\n[EDITOR]\nSOMETHING=1\n");
    createFile(QStringLiteral("tables/templates/station.ini"));
    QString path;
    // The INIFILE under [OTHER] is ignored and [EDITOR] has no such key, so the default applies;
    // the lowercase section name gives the same result here.
    EXPECT_TRUE(StationIniPath(QStringLiteral("editor"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/station.ini"));
}

TEST_F(StationIniLookup, RelativeValueWithBackslashesIsBelowProgramDir)
{
    writeLocal("[EDITOR]\nINIFILE=tables\\templates\\line2.ini\n");
    QString path;
    // Backslashes in the value become slashes, and the relative path is joined to the program
    // directory.
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/line2.ini"));

    createFile(QStringLiteral("tables/templates/line2.ini"));
    EXPECT_TRUE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/line2.ini"));
}

TEST_F(StationIniLookup, SectionNameIsTheCallersChoice)
{
    writeLocal("[EDITOR]\nINIFILE=a.ini\n[RUNTIME]\nINIFILE=b.ini\n");
    createFile(QStringLiteral("b.ini"));
    QString path;
    EXPECT_TRUE(StationIniPath(QStringLiteral("RUNTIME"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("b.ini"));
    // The EDITOR section names a.ini, which does not exist, so this call returns false although
    // RUNTIME's file is there.
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
}

TEST_F(StationIniLookup, AbsoluteValueIsPutBehindProgramDir)
{
    // The file exists at its absolute place, but the lookup looks below the program's directory.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString absolute = other.filePath(QStringLiteral("station.ini"));
    ASSERT_TRUE(writeTestFile(absolute, "[GENERAL]\nLANGUAGE=fr\n"));
    writeLocal("[EDITOR]\nINIFILE=" + absolute.toUtf8() + "\n");

    QString path;
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    // cleanPath collapses the doubled separator where the two paths meet; for example, /tmp/p/
    // plus /tmp/q/station.ini gives /tmp/p/tmp/q/station.ini.
    EXPECT_EQ(path, QDir::cleanPath(m_programDir + absolute));
    EXPECT_TRUE(path.startsWith(m_programDir));
}

TEST_F(StationIniLookup, ValueEqualToDefaultIsTakenAsIs)
{
    // A value equal to the full default path is not prefixed again, unlike the absolute value in
    // the test before.
    writeLocal("[EDITOR]\nINIFILE=" + (m_programDir + QStringLiteral("tables/templates/station.ini")).toUtf8() + "\n");
    createFile(QStringLiteral("tables/templates/station.ini"));
    QString path;
    EXPECT_TRUE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/station.ini"));
}

TEST_F(StationIniLookup, OnlyAPlainFileCounts)
{
    // A directory with the default file's name does not count as the file.
    ASSERT_TRUE(QDir().mkpath(m_programDir + QStringLiteral("tables/templates/station.ini")));
    QString path;
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));

    writeLocal("[EDITOR]\nINIFILE=\n");   // empty value: the program's directory itself
    EXPECT_FALSE(StationIniPath(QStringLiteral("EDITOR"), &path, m_programDir));
}

TEST_F(StationIniLookup, ProgramDirWithoutTrailingSlash)
{
    createFile(QStringLiteral("tables/templates/station.ini"));
    QString dir = m_programDir;
    // Without the slash the result still has exactly one separator, so the lookup adds one when it
    // is missing.
    dir.chop(1);
    QString path;
    EXPECT_TRUE(StationIniPath(QStringLiteral("EDITOR"), &path, dir));
    EXPECT_EQ(path, m_programDir + QStringLiteral("tables/templates/station.ini"));
}

} // namespace
