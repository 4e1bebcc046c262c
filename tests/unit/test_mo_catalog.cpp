/*
 * Checks that MoCatalog reads binary gettext catalogs that msgfmt compiles from the sample PO
 * text, once for each byte order. The fixture compiles the catalog into a temporary directory and
 * keeps its raw bytes. Its word and withWord helpers read and patch 32-bit words in that byte
 * order, so damaged copies can be fed to fromData. Translation's global catalog is set by some
 * tests and cleared after each one. A separate test shows that catalogs in Latin-1 charsets are
 * converted to Unicode on lookup.
 */
#include "base/MoCatalog.h"
#include "base/Translation.h"

#include "support/PoFile.h"
#include "support/SampleCatalog.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// An unreadable file yields an empty array, so the size assertion in SetUp fails instead of later
// reads running off the data.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MoCatalogFiles : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // The endianness option is passed to msgfmt from the test parameter. More than 28 bytes
        // are required because the MO header is seven 32-bit words, and word() reads up to offset
        // 20.
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_mo = compilePo(m_dir.path(), QStringLiteral("sample"), samplePoText(),
                         {QStringLiteral("--endianness=") + QString::fromLatin1(GetParam())}, &error);
        ASSERT_FALSE(m_mo.isEmpty()) << error.toStdString();
        m_bytes = readAll(m_mo);
        ASSERT_GT(m_bytes.size(), 28);
    }
    // Clearing is needed because setCatalog changes process-wide state that would otherwise leak
    // into the next test.
    void TearDown() override { Translation::clear(); }

    // pos must leave four bytes in m_bytes; the byte order matches the one the file was compiled
    // with.
    quint32 word(qsizetype pos) const
    {
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + pos;
        return qstrcmp(GetParam(), "big") == 0 ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    // Works on a copy, so every damaged case starts from the intact file and only one word
    // differs.
    QByteArray withWord(qsizetype pos, quint32 value) const
    {
        QByteArray copy = m_bytes;
        auto* p = reinterpret_cast<uchar*>(copy.data()) + pos;
        if (qstrcmp(GetParam(), "big") == 0)
            qToBigEndian(value, p);
        else
            qToLittleEndian(value, p);
        return copy;
    }

    QTemporaryDir m_dir;
    QString m_mo;
    QByteArray m_bytes;
};

TEST_P(MoCatalogFiles, ReadsEntriesOfMsgfmtCatalog)
{
    const MoCatalog catalog = MoCatalog::fromFile(m_mo);
    ASSERT_TRUE(catalog.isValid());
    EXPECT_EQ(catalog.charset(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(catalog.header().contains(QStringLiteral("Plural-Forms: nplurals=2")));
    EXPECT_EQ(catalog.lookup(QStringLiteral("Tools")), QStringLiteral("Werkzeuge"));
    EXPECT_EQ(catalog.lookup(QStringLiteral("close")), QString::fromUtf8("schlie\xC3\x9F" "en"));
    // Plural entry: the key is the singular, the translation its first form.
    EXPECT_EQ(catalog.lookup(QStringLiteral("%d bolt")), QStringLiteral("%d Schraube"));
    // Only the singular is a key, so the plural msgid finds nothing.
    EXPECT_TRUE(catalog.lookup(QStringLiteral("%d bolts")).isNull());
    // Context entries do not answer plain lookups; the plain entry of the same text does.
    EXPECT_TRUE(catalog.lookup(QStringLiteral("open")).isNull());
    EXPECT_EQ(catalog.lookup(QStringLiteral("Jobs")), QStringLiteral("Jobs-DE"));
    EXPECT_EQ(catalog.lookup(QStringLiteral("Operator guidance editor is already running.\nA second instance is not allowed!")),
              QString::fromUtf8("Der Editor l\xC3\xA4uft bereits.\nEin zweiter Start ist nicht erlaubt!"));
    // The header entry is never an answer.
    EXPECT_TRUE(catalog.lookup(QString()).isNull());
    EXPECT_TRUE(catalog.lookup(QStringLiteral("untranslated")).isNull());
    EXPECT_TRUE(catalog.lookup(QStringLiteral("tools")).isNull());
}

TEST_P(MoCatalogFiles, TranslationFunctionUsesCatalog)
{
    // _ falls back to its own argument whenever lookup gives a null string: for context-only,
    // unknown and untranslated entries alike.
    Translation::setCatalog(MoCatalog::fromFile(m_mo), QStringLiteral("de"));
    EXPECT_EQ(_("Tools"), QStringLiteral("Werkzeuge"));
    EXPECT_EQ(_(QStringLiteral("Tools")), QStringLiteral("Werkzeuge"));
    EXPECT_EQ(_("%d bolt"), QStringLiteral("%d Schraube"));
    EXPECT_EQ(_("open"), QStringLiteral("open"));
    EXPECT_EQ(_("not in catalog"), QStringLiteral("not in catalog"));
    EXPECT_EQ(_("untranslated"), QStringLiteral("untranslated"));
    // Empty and null input stay empty, since the header entry keyed by the empty string never
    // answers.
    EXPECT_TRUE(_("").isEmpty());
    EXPECT_TRUE(_(QString()).isEmpty());
    EXPECT_TRUE(_(static_cast<const char*>(nullptr)).isEmpty());
}

TEST_P(MoCatalogFiles, EveryTruncationIsNoCatalog)
{
    // Starts at length 0, so the empty array and every prefix, including those cut inside the
    // header or a string, must be rejected.
    for (qsizetype n = 0; n < m_bytes.size(); ++n)
        ASSERT_FALSE(MoCatalog::fromData(m_bytes.left(n)).isValid()) << "length " << n;
    EXPECT_TRUE(MoCatalog::fromData(m_bytes).isValid());
}

TEST_P(MoCatalogFiles, BrokenHeaderOrTablesAreNoCatalog)
{
    // Words 8, 12 and 16 hold the string count and the offsets of the originals and translations
    // tables; each table entry is 8 bytes, length first and offset second.
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    const quint32 size = quint32(m_bytes.size());
    const struct
    {
        const char* what;
        qsizetype pos;
        quint32 value;
    } cases[] = {
        {"wrong magic", 0, 0x12345678},
        {"revision 2", 4, 0x00020000},
        {"huge count", 8, 0xFFFFFFFF},
        {"count one too many", 8, count + 1},
        {"count reaching past the end", 8, size / 8},
        {"originals outside", 12, size},
        {"originals near 4 GiB", 12, 0xFFFFFFF8},
        {"originals overlapping end", 12, size - 8},
        {"translations outside", 16, 0xFFFFFFFF},
        {"originals inside the header", 12, 0},
        {"tables overlapping", 16, originals + 8},
        {"tables the same", 16, originals},
        {"first key offset outside", originals + 4, size},
        {"first key offset huge", originals + 4, 0xFFFFFFFF},
        {"first key length huge", originals, 0xFFFFFFFF},
        {"first key length to the end", originals, size - word(originals + 4)},
        {"last translation length huge", translations + (count - 1) * 8, 0x7FFFFFFF},
        {"last translation offset at end", translations + (count - 1) * 8 + 4, size},
    };
    // The count size/8 makes a table of 8-byte entries about as long as the whole file, so it
    // overruns the end from any nonzero start. A key length of size minus its offset leaves no
    // room for the NUL that follows each string.
    for (const auto& c : cases)
        EXPECT_FALSE(MoCatalog::fromData(withWord(c.pos, c.value)).isValid()) << c.what;

    // A zero count is a valid, empty catalog.
    const MoCatalog empty = MoCatalog::fromData(withWord(8, 0));
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.size(), 0);
}

// A missing file, a directory, an empty path and a plain text file must all give an invalid
// catalog.
TEST_P(MoCatalogFiles, MissingOrDirectoryIsNoCatalog)
{
    EXPECT_FALSE(MoCatalog::fromFile(m_dir.filePath(QStringLiteral("none.mo"))).isValid());
    EXPECT_FALSE(MoCatalog::fromFile(m_dir.path()).isValid());
    EXPECT_FALSE(MoCatalog::fromFile(QString()).isValid());
    const QString text = m_dir.filePath(QStringLiteral("text.mo"));
    ASSERT_TRUE(writeTestFile(text, "this is not a catalog, only some text"));
    EXPECT_FALSE(MoCatalog::fromFile(text).isValid());

    // Installing an invalid catalog leaves _ returning keys unchanged rather than failing.
    Translation::setCatalog(MoCatalog::fromFile(text), QStringLiteral("de"));
    EXPECT_EQ(_("Tools"), QStringLiteral("Tools"));
}

// Each TEST_P runs twice; GetParam supplies the name used both for msgfmt and for the helpers'
// byte order.
INSTANTIATE_TEST_SUITE_P(Endianness, MoCatalogFiles, ::testing::Values("little", "big"));

TEST(MoCatalogCharset, Latin1CatalogIsConverted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The PO text is raw bytes in the named charset. Lookups with UTF-8 queries show that both
    // keys and translations are decoded by the catalog's declared charset.
    for (const char* charset : {"ISO-8859-1", "windows-1252", "CP1252"}) {
        const QByteArray po = QByteArray("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=") + charset
                              + "\\n\"\n\nmsgid \"close\"\nmsgstr \"schlie\xDF" "en\"\n"
                                "\nmsgid \"Gr\xF6\xDF" "e\"\nmsgstr \"size\"\n";
        QString error;
        const QString mo = compilePo(dir.path(), QStringLiteral("latin1"), po, {}, &error);
        ASSERT_FALSE(mo.isEmpty()) << charset << error.toStdString();
        // msgfmt keeps the catalog's charset: the bytes stay Latin-1.
        ASSERT_TRUE(readAll(mo).contains("schlie\xDF" "en"));
        const MoCatalog catalog = MoCatalog::fromFile(mo);
        ASSERT_TRUE(catalog.isValid()) << charset;
        EXPECT_EQ(catalog.lookup(QStringLiteral("close")), QString::fromUtf8("schlie\xC3\x9F" "en")) << charset;
        EXPECT_EQ(catalog.lookup(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e")), QStringLiteral("size")) << charset;
    }
}

} // namespace
