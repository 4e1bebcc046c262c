// Job sheets: read through the job model, written as PDF and read back as a reader sees them.
#include "JobFixture.h"
#include "JobSheetPdf.h"
#include "ProgramLanguage.h"

#include "base/NumberEntry.h"
#include "jobeditor/JobSheetReading.h"
#include "jobeditor/OperationRow.h"
#include "pictures/ThumbnailCache.h"
#include "station/CommandHistory.h"

#include <QHash>
#include <QSet>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct Language
{
    const char* code;
    const char* stages[3]; // pre-torque, final torque, check torque
    const char* changedLimit; // 23.45 as the language writes it
};

const Language languages[] = {
    {"en", {"pre-torque", "final torque", "check torque"}, "23.45"},
    {"de", {"Voranzug", "Endanzug", "Nachanzug"}, "23,45"},
};

class JobSheetTest : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        openDemo();
    }

    JobSheet sheetOf(int part)
    {
        return JobSheetReading::readJob(*db, settings, part, QDateTime(QDate(2026, 12, 13), QTime(11, 25)));
    }

    // The job's steps as the database holds them, in sequence order, each as the cells the
    // sheet's table shows (tool cell: the tool names, checked by containment).
    QList<QStringList> storedSteps(int part, const Language& language)
    {
        QList<QStringList> steps;
        FbStatement st(db->taGraficInterface(),
                       QStringLiteral("select L.ABLAUF, B.NAME, A.STEP, O.NAME, O.T_MIN, O.T, O.T_MAX, O.A_MIN, O.A, "
                                      "O.A_MAX, A.DESC, A.VAR1 from ABLAUF L join AKTION A on A.AKTION = L.AKTION "
                                      "join BOLT B on B.BOLT = A.BOLT left join AKTION_01 O on O.VAR1 = A.VAR1 "
                                      "where B.PART = ? order by L.ABLAUF, A.AKTION"));
        st.setInt(0, part);
        st.execute();
        while (st.fetch()) {
            QStringList cells{QString::number(st.integer(0)), st.text(1).trimmed(),
                              QString::fromUtf8(language.stages[st.integer(2) + 1]), st.text(3).trimmed()};
            for (int c = 4; c <= 9; ++c)
                cells << (st.isNull(3) ? QString() : NumberEntry::shown(OperationRow::roundedTarget(st.value(c))));
            QByteArray description = st.isNull(10) ? QByteArray() : st.blob(10);
            if (description.startsWith("\xEF\xBB\xBF"))
                description.remove(0, 3);
            QStringList tools, sockets;
            for (const QString& line : rows(QStringLiteral("select T.NAME, X.BIT from AKTION_02 X left join TOOL T on "
                                                           "T.TOOL = X.TOOL where X.VAR2 = ? order by X.SEQ"),
                                            {st.integer(11)})) {
                tools << line.section(QLatin1Char('|'), 0, 0);
                sockets << line.section(QLatin1Char('|'), 1, 1).replace(QStringLiteral("<null>"), QStringLiteral("0"));
            }
            cells << tools.join(QLatin1Char(' ')) << sockets.join(QLatin1Char(' '))
                  << QString::fromUtf8(description).simplified();
            steps << cells;
        }
        return steps;
    }
};

class JobSheetLanguageTest : public JobSheetTest, public ::testing::WithParamInterface<Language>
{
};

// Every demo job's table holds every stored step with its values as the editor shows them
// (a limit with two decimals stays as stored), its tools, socket and description, in
// sequence order, in English and in German.
TEST_P(JobSheetLanguageTest, DemoJobsTableMatchesTheStoredSteps)
{
    const Language& language = GetParam();
    ProgramLanguage programLanguage(QString::fromLatin1(language.code));
    const QList<int> jobs = demoJobs();
    ASSERT_FALSE(jobs.isEmpty());
    // A limit that rounding to whole numbers would change, and a description with umlauts.
    const int changed = scalar(QStringLiteral("select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                              "where B.PART = ?"),
                               {jobs.first()});
    exec(QStringLiteral("update AKTION_01 set T_MIN = 23.45 where VAR1 = ?"), {changed});
    exec(QStringLiteral("update AKTION set DESC = ? where AKTION = (select min(A.AKTION) from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)"),
         {QByteArray("\xEF\xBB\xBF") + text("Über Kreuz anziehen, Mutter prüfen").toUtf8(), jobs.first()});

    for (int part : jobs) {
        SCOPED_TRACE(part);
        const QString path = dirPath(QStringLiteral("sheet%1.pdf").arg(part));
        JobSheetPdf::write(path, {sheetOf(part)});
        const PdfPages pdf(path);
        ASSERT_TRUE(pdf.isValid());
        const QList<JobSheetPdf::TableRow> table = JobSheetPdf::stepRows(pdf);
        const QList<QStringList> stored = storedSteps(part, language);
        ASSERT_EQ(table.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            const QStringList& cells = table[i].cells;
            const QStringList& expected = stored[i];
            SCOPED_TRACE(cells.join(QStringLiteral(" | ")).toStdString());
            for (int c = 0; c < 10; ++c)
                EXPECT_EQ(cells[c], expected[c]) << "column " << c;
            for (const QString& tool : expected[10].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(cells[10].contains(tool)) << tool.toStdString();
            EXPECT_EQ(cells[11], expected[11]);
            EXPECT_EQ(cells[13], expected[12]);
        }
        if (part == jobs.first()) {
            QStringList limits, descriptions;
            for (const JobSheetPdf::TableRow& row : table) {
                limits << row.cells[4];
                descriptions << row.cells[13];
            }
            EXPECT_TRUE(limits.contains(QString::fromUtf8(language.changedLimit)));
            EXPECT_TRUE(descriptions.contains(text("Über Kreuz anziehen, Mutter prüfen")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, JobSheetLanguageTest, ::testing::ValuesIn(languages),
                         [](const auto& info) { return std::string(info.param.code); });

// Reading a job for its sheet leaves the database, the pending flag and the catalog's undo
// as they were: the planner's last catalog command can still be taken back afterwards.
TEST_F(JobSheetTest, ReadingLeavesTheTransactionAndTheUndoAsTheyWere)
{
    const int part = demoJobs().first();
    const QString name = JobSheetReading::entryName(db->taGraficInterface(), part);
    ASSERT_TRUE(db->history().run(QStringLiteral("rename"), [&] {
        exec(QStringLiteral("update PART set SHORT = 'Umbenannt' where PART = ?"), {part});
        return true;
    }));
    ASSERT_TRUE(db->databaseModified());
    const QStringList before = snapshot();

    const JobSheet sheet = sheetOf(part);
    EXPECT_EQ(sheet.name, QStringLiteral("Umbenannt"));
    EXPECT_FALSE(sheet.steps.isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(db->databaseModified());
    ASSERT_TRUE(db->history().canUndo());
    ASSERT_TRUE(db->history().undo());
    EXPECT_EQ(JobSheetReading::entryName(db->taGraficInterface(), part), name);

    // Without pending work the sheet leaves none.
    ASSERT_TRUE(db->SaveChanges());
    prompt.clear();
    sheetOf(part);
    EXPECT_FALSE(db->databaseModified());
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
}

// The header tells the job's catalog paths (every listing), the families whose models select
// it, the save stamp and the date printed.
TEST_F(JobSheetTest, HeaderNamesPathsFamiliesAndStamp)
{
    const int part = demoJobs().first();
    // The stamp of a save made after the database was opened, as the file beside it tells.
    ASSERT_TRUE(db->SaveChanges());
    QFile guid(QFileInfo(db->databaseName()).dir().filePath(QStringLiteral("GUID.txt")));
    ASSERT_TRUE(guid.open(QIODevice::ReadOnly));
    const QString stamp = QString::fromLocal8Bit(guid.readAll()).remove(QChar(0)).trimmed();
    ASSERT_FALSE(stamp.isEmpty());
    const JobSheet sheet = sheetOf(part);
    EXPECT_EQ(sheet.saveStamp, stamp);
    const QString path = dirPath(QStringLiteral("header.pdf"));
    JobSheetPdf::write(path, {sheet});
    const QString page = PdfPages(path).text(0).simplified();
    EXPECT_TRUE(page.contains(sheet.name));
    ASSERT_FALSE(sheet.catalogPaths.isEmpty());
    for (const QString& catalogPath : sheet.catalogPaths)
        EXPECT_TRUE(catalogPath.isEmpty() || page.contains(catalogPath)) << catalogPath.toStdString();
    EXPECT_TRUE(page.contains(stamp));
    EXPECT_TRUE(page.contains(NumberEntry::locale().toString(sheet.printed, QLocale::ShortFormat)));

    // The families from the rows: a family selects its members and what lies below them.
    const QStringList selecting = rows(QStringLiteral(
        "select distinct trim(F.NAME) from FT_FAMILIES F join PARTGROUP G on G.GENERIC = F.GENERIC where G.PART = ? "
        "or G.PART in (select ROOT from SEQPART where PART = ?) or G.PART in (select S2.ROOT from SEQPART S1 join "
        "SEQPART S2 on S2.PART = S1.ROOT where S1.PART = ?)"),
                                       {part, part, part});
    ASSERT_EQ(sheet.families.size(), selecting.size());
    for (const QString& family : selecting)
        EXPECT_TRUE(page.contains(family + QLatin1Char(':'))) << family.toStdString();
}

// The markers on the printed picture sit where the stored positions put them on the
// picture's rectangle on the page, one per placed bolt.
TEST_F(JobSheetTest, MarkersSitAtTheirStoredPositions)
{
    const int part = demoJobs().first();
    // A plain picture, so that the picture's rectangle and the green markers are found.
    QImage plain(800, 600, QImage::Format_RGB32);
    plain.fill(QColor(30, 60, 160));
    db->thumbnailCache().setPicture(part, plain);
    ASSERT_TRUE(db->StoreThumbnail(part, 0));
    const QList<QPointF> positions{{0.2, 0.25}, {0.8, 0.3}, {0.5, 0.5}, {0.3, 0.8}, {0.7, 0.75}, {0.12, 0.55}};
    const QVariantList bolts = column(QStringLiteral("select BOLT from BOLT where PART = ? order by BOLT"), {part});
    ASSERT_GE(bolts.size(), 2);
    QList<QPointF> expected;
    for (int i = 0; i < bolts.size() && i < positions.size(); ++i) {
        exec(QStringLiteral("update BOLTS_POSITION set POS_X = ?, POS_Y = ?, RATIO = 20 where BOLT = ?"),
             {positions[i].x(), positions[i].y(), bolts[i]});
        expected << positions[i];
    }
    for (int i = positions.size(); i < bolts.size(); ++i)
        exec(QStringLiteral("delete from BOLTS_POSITION where BOLT = ?"), {bolts[i]});

    const QString path = dirPath(QStringLiteral("markers.pdf"));
    JobSheetPdf::write(path, {sheetOf(part)});
    const QImage page = PdfPages(path).render(0, 100).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    // The picture: the pixels of its colour.
    QRect picture;
    const auto near = [](QRgb pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) < 12 && std::abs(qGreen(pixel) - g) < 12 && std::abs(qBlue(pixel) - b) < 12;
    };
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (near(page.pixel(x, y), 30, 60, 160))
                picture |= QRect(x, y, 1, 1);
    ASSERT_GT(picture.width(), page.width() / 3);
    EXPECT_NEAR(double(picture.width()) / picture.height(), 4.0 / 3.0, 0.02);

    // The markers: clusters of their bright green.
    QList<QRect> clusters;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qGreen(p) < 200 || qRed(p) > 90 || qBlue(p) > 90)
                continue;
            const QRect dot(x, y, 1, 1);
            bool joined = false;
            for (QRect& c : clusters)
                if (c.adjusted(-4, -4, 4, 4).intersects(dot)) {
                    c |= dot;
                    joined = true;
                    break;
                }
            if (!joined)
                clusters << dot;
        }
    // Parts of one marker met apart on the way down join.
    for (bool merged = true; merged;) {
        merged = false;
        for (int a = 0; a < clusters.size() && !merged; ++a)
            for (int b = a + 1; b < clusters.size() && !merged; ++b)
                if (clusters[a].adjusted(-4, -4, 4, 4).intersects(clusters[b])) {
                    clusters[a] |= clusters.takeAt(b);
                    merged = true;
                }
    }
    ASSERT_EQ(clusters.size(), expected.size());
    const double tolerance = picture.width() * 0.01 + 2;
    for (const QPointF& position : expected) {
        const QPointF centre(picture.left() + position.x() * picture.width(), picture.top() + position.y() * picture.height());
        const auto found = std::find_if(clusters.cbegin(), clusters.cend(), [&](const QRect& c) {
            return std::abs(QRectF(c).center().x() - centre.x()) < tolerance
                   && std::abs(QRectF(c).center().y() - centre.y()) < tolerance;
        });
        EXPECT_NE(found, clusters.cend()) << position.x() << ", " << position.y();
    }
}

// A group's file: the table of contents lists every job of the group and its sub-groups in
// catalog order, each with the page its sheet begins on.
TEST_F(JobSheetTest, GroupFileListsEveryJobWithItsFirstPage)
{
    const int group = 100;
    // The jobs below the group, depth first in catalog order, from the rows.
    QList<int> expected;
    std::function<void(int)> walk = [&](int root) {
        for (const QString& row : rows(QStringLiteral("select S.PART, P.NODE from SEQPART S join PART P on P.PART = S.PART "
                                                      "where S.ROOT = ? order by S.SEQ"),
                                       {root})) {
            const int part = row.section(QLatin1Char('|'), 0, 0).toInt();
            if (row.section(QLatin1Char('|'), 1, 1) == QLatin1String("1")) {
                if (!expected.contains(part))
                    expected << part;
            } else {
                walk(part);
            }
        }
    };
    walk(group);
    ASSERT_GE(expected.size(), 3);
    const QList<int> jobs = JobSheetReading::jobsOf(db->taGraficInterface(), group);
    ASSERT_EQ(jobs, expected);
    EXPECT_EQ(JobSheetReading::jobsOf(db->taGraficInterface(), expected.first()), QList<int>{expected.first()});

    QList<JobSheet> sheets;
    for (int part : jobs)
        sheets << sheetOf(part);
    const QString title = JobSheetReading::entryName(db->taGraficInterface(), group);
    const QString path = dirPath(QStringLiteral("group.pdf"));
    const JobSheetWriter::Result result = JobSheetPdf::write(path, sheets, title);
    const PdfPages pdf(path);
    ASSERT_EQ(pdf.count(), result.pageCount);

    const QStringList contents = pdf.lines(0);
    ASSERT_FALSE(contents.isEmpty());
    EXPECT_EQ(contents.first(), title);
    int previous = 1;
    for (int i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(sheets[i].name.toStdString());
        const auto line = std::find_if(contents.cbegin(), contents.cend(),
                                       [&](const QString& l) { return l.startsWith(sheets[i].name + QLatin1Char(' ')); });
        ASSERT_NE(line, contents.cend());
        const int page = line->section(QLatin1Char(' '), -1).toInt();
        EXPECT_EQ(page, result.firstPages[i]);
        EXPECT_GT(page, previous);
        previous = page;
        // That page begins the job's sheet (its name and header); the page before is another's.
        ASSERT_LE(page, pdf.count());
        EXPECT_TRUE(pdf.text(page - 1).contains(sheets[i].name));
        EXPECT_TRUE(pdf.text(page - 1).contains(QStringLiteral("Catalog:")));
        if (page > 2)
            EXPECT_FALSE(pdf.text(page - 2).contains(sheets[i].name));
    }
    // Every page tells its number out of all.
    EXPECT_TRUE(pdf.text(pdf.count() - 1).contains(QStringLiteral("page %1 of %1").arg(pdf.count())));
}

// A long table goes on over further pages, each with the header row again; every step comes
// once. The editor's changes not saved are what the sheet shows, and it says so.
TEST_F(JobSheetTest, LongTableContinuesWithItsHeaderOnEveryPage)
{
    const int part = demoJobs().first();
    load(part);
    for (int i = 0; i < 60; ++i) {
        tSST* added = model->AddBoltAt(QPointF(0.05 + (i % 10) * 0.09, 0.1 + (i / 10) * 0.13));
        ASSERT_NE(added, nullptr);
        model->SetStageOperation(0, added->bolt, model->operations().row(0).number);
    }
    JobSheet sheet = JobSheetReading::fromModel(*model, QDateTime::currentDateTime());
    sheet.unsaved = true;
    const QString path = dirPath(QStringLiteral("long.pdf"));
    JobSheetPdf::write(path, {sheet});
    const PdfPages pdf(path);
    ASSERT_GE(pdf.count(), 3);
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Changes not saved")));

    const QList<JobSheetPdf::TableRow> table = JobSheetPdf::stepRows(pdf);
    ASSERT_EQ(table.size(), left().recordCount());
    QSet<int> pages;
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].cells[0], QString::number(sheet.steps[i].step));
        EXPECT_EQ(table[i].cells[1], sheet.steps[i].bolt);
        pages.insert(table[i].page);
    }
    // stepRows reads rows only below a header row: each page with rows has its own.
    EXPECT_GE(pages.size(), 2);
    model->CloseJob(2);
}

// Letter where the locale's paper is Letter, A4 elsewhere.
TEST(JobSheetPage, SizeFollowsTheLocale)
{
    const struct
    {
        QLocale locale;
        QPageSize::PageSizeId size;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QPageSize::Letter},
        {QLocale(QLocale::French, QLocale::Canada), QPageSize::Letter},
        {QLocale(QLocale::Spanish, QLocale::Mexico), QPageSize::Letter},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QPageSize::A4},
        {QLocale(QLocale::German, QLocale::Germany), QPageSize::A4},
        {QLocale::c(), QPageSize::A4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobSheetWriter::pageSizeFor(c.locale), c.size) << c.locale.name().toStdString();
        EXPECT_EQ(JobSheetWriter::pageLayout(c.locale).orientation(), QPageLayout::Landscape);
    }
}

} // namespace
