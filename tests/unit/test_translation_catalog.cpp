/*
 * Checks a .po reader and that the German catalog translates every text the sources pass to _().
 * The first test gives PoFile::parse a literal catalog and checks line joining, escapes, fuzzy
 * flags, context and plural forms. The second runs xgettext over every .cpp and .h file under src
 * into a temporary .pot. It then reads that file and the German .po with PoFile::read and lists
 * each source msgid that has no usable German entry.
 */
#include "support/PoFile.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every text the sources pass to _() must have a German translation.
namespace {

QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(OGE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // Sorting keeps the xgettext input, and so the order of reported texts, the same from run to
    // run.
    files.sort();
    return files;
}

TEST(PoFileReader, JoinsLinesAndResolvesEscapes)
{
    // The literal holds four entries: the header, a fuzzy entry with a tab escape, a msgid split
    // over quoted lines, and an entry with context and plural forms.
    const PoFile po = PoFile::parse(QStringLiteral(
        "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n"
        "#, fuzzy\nmsgid \"a\\tb\"\nmsgstr \"x\"\n\n"
        "msgid \"\"\n\"first\\n\"\n\"second \\\"q\\\" \\\\ \\101\"\nmsgstr \"\"\n\"y\"\n\n"
        "msgctxt \"c\"\nmsgid \"m\"\nmsgid_plural \"ms\"\nmsgstr[0] \"z0\"\nmsgstr[1] \"z1\"\n"));
    ASSERT_TRUE(po.error.isEmpty()) << po.error.toStdString();
    ASSERT_EQ(po.entries.size(), 4);
    EXPECT_EQ(po.entries[0].msgid, QString());
    EXPECT_EQ(po.entries[1].msgid, QStringLiteral("a\tb"));
    EXPECT_TRUE(po.entries[1].fuzzy);
    // The split lines are joined, and the octal escape 101 becomes A.
    EXPECT_EQ(po.entries[2].msgid, QStringLiteral("first\nsecond \"q\" \\ A"));
    EXPECT_EQ(po.entries[2].msgstr, QStringList{QStringLiteral("y")});
    EXPECT_FALSE(po.entries[2].fuzzy);
    EXPECT_TRUE(po.entries[3].hasContext);
    EXPECT_EQ(po.entries[3].msgid, QStringLiteral("m"));
    EXPECT_EQ(po.entries[3].msgstr, (QStringList{QStringLiteral("z0"), QStringLiteral("z1")}));
}

TEST(TranslationCatalog, GermanCatalogHasEveryTextOfTheSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList files = sourceFiles();
    ASSERT_FALSE(files.isEmpty());
    const QString pot = dir.filePath(QStringLiteral("sources.pot"));

    QProcess xgettext;
    xgettext.start(QStringLiteral(XGETTEXT),
                   QStringList{QStringLiteral("--keyword=_"), QStringLiteral("--from-code=UTF-8"), QStringLiteral("-C"),
                               QStringLiteral("--force-po"), QStringLiteral("-o"), pot}
                       + files);
    // The wait is limited to 120000 ms, two minutes; it returns false on timeout or if the process
    // never started.
    ASSERT_TRUE(xgettext.waitForFinished(120000));
    ASSERT_EQ(xgettext.exitCode(), 0) << xgettext.readAllStandardError().toStdString();

    const PoFile sources = PoFile::read(pot);
    ASSERT_TRUE(sources.error.isEmpty()) << sources.error.toStdString();
    const PoFile german = PoFile::read(QStringLiteral(OGE_SOURCE_DIR "/translations/operation_guide_de.po"));
    ASSERT_TRUE(german.error.isEmpty()) << german.error.toStdString();

    QSet<QString> translated;
    for (const PoEntry& e : german.entries) {
        // An entry counts only without context, without a fuzzy flag and with a non-empty first
        // msgstr, so a text whose only German entries fail this is reported.
        if (!e.hasContext && !e.fuzzy && !e.msgstr.isEmpty() && !e.msgstr.first().isEmpty())
            translated.insert(e.msgid);
    }

    QStringList lacking;
    for (const PoEntry& e : sources.entries) {
        if (e.msgid.isEmpty())
            continue;   // the header
        if (!translated.contains(e.msgid))
            lacking.append(QStringLiteral("\"") + e.msgid + QStringLiteral("\""));
    }
    EXPECT_TRUE(lacking.isEmpty()) << "texts without German translation:\n"
                                   << lacking.join(u'\n').toStdString();
}

} // namespace
