#include "EditorTestFixture.h"

#include "catalog/ui/BarcodeGrid.h"
#include "catalog/ui/BarcodeTester.h"
#include "catalog/ui/CatalogListView.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/FamilyContentView.h"
#include "catalog/ui/FamilyListView.h"
#include "catalog/ui/HintTableView.h"
#include "catalog/ui/ModelGrid.h"
#include "firebird/FbStatement.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <ostream>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The barcode test on the Families tab of the demo station (models of family 1
// "Achsmodul AM-200": AM-200 Standard AM200-____-S, AM-200 Verstärkt AM200-____-V,
// AM-200 Export AM200-9___-S; content 1 group Achsmodul AM-200 with 2 Radnaben,
// 3 Halter links, 4 Halter rechts, 5 Lagerbock, then 6 Abdeckplatte).
class BarcodeTesterTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        start();
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
        page = main().findChild<FamiliesPage*>(QStringLiteral("tabFamilies"));
        ASSERT_NE(page, nullptr);
        tester = page->findChild<BarcodeTester*>(QStringLiteral("barcodeTester"));
        ASSERT_NE(tester, nullptr);
        field = tester->findChild<QLineEdit*>(QStringLiteral("barcodeTestCode"));
        status = tester->findChild<QLabel*>(QStringLiteral("barcodeTestStatus"));
        list = tester->findChild<QTreeWidget*>(QStringLiteral("barcodeTestResult"));
        ASSERT_TRUE(field && status && list);
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        prompt.clear();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        FbStatement st(db().taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
    }
    // Replaces the code as a scanner does: its characters, then Return.
    void scan(const QString& code)
    {
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The list as lines "kind: mask | text".
    QStringList rows() const
    {
        static const char* const kinds[] = {"code", "model", "section", "entry", "nothing"};
        QStringList lines;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            const int kind = item->data(0, BarcodeTester::KindRole).toInt();
            QString line = QString::fromLatin1(kinds[kind]) + QStringLiteral(": ") + item->text(0);
            if (!item->text(1).isEmpty())
                line += QStringLiteral(" | ") + item->text(1);
            lines << line;
        }
        return lines;
    }
    // Edits a cell of a grid as a planner does: the in-place editor, Return.
    void editCell(QAbstractItemView* view, const QModelIndex& index, const QString& text)
    {
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    QModelIndex modelRow(const QString& name) const
    {
        QAbstractItemModel* models = page->modelGrid()->view()->model();
        for (int row = 0; row < models->rowCount(); ++row)
            if (models->index(row, 0).data().toString() == name)
                return models->index(row, 0);
        return {};
    }
    // Queued work (a post of the grids, the test after it) runs.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    FamiliesPage* page = nullptr;
    BarcodeTester* tester = nullptr;
    QLineEdit* field = nullptr;
    QLabel* status = nullptr;
    QTreeWidget* list = nullptr;
};

TEST_F(BarcodeTesterTest, EachKeystrokeTestsTheCodeAndTheMasksStandUnderIt)
{
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (1003, 1, 'AM200-1___-S', 1)"));
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (1012, 3, 'AM200-12?\?-?', 1)"));
    QAbstractItemModelTester modelTester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(status->text().isEmpty());

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("AM200-1234-"));
    EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    QTest::keyClick(field, 'S');
    EXPECT_EQ(status->text(), QStringLiteral("selects model AM-200 Standard of family Achsmodul AM-200"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("code: AM200-1234-S | tested barcode"),
                                   QStringLiteral("model: AM200-____-S | Achsmodul AM-200 / AM-200 Standard"),
                                   QStringLiteral("section: entries of family Achsmodul AM-200"),
                                   QStringLiteral("entry: AM200-1___-S | 3  Halter links"),
                                   QStringLiteral("entry: AM200-12?\?-? | 6  Abdeckplatte")}));
    EXPECT_TRUE(list->topLevelItem(2)->isFirstColumnSpanned());

    // one column of masks, all starting where the code starts and wide enough for it
    const int left = list->visualItemRect(list->topLevelItem(0)).left();
    for (int i : {1, 3, 4})
        EXPECT_EQ(list->visualItemRect(list->topLevelItem(i)).left(), left);
    const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    EXPECT_GE(list->columnWidth(0), fixed.horizontalAdvance(QStringLiteral("AM200-1234-S")));

    // Backspace: one character short selects nothing
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode"));
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // a scanner's Return leaves the code selected: the next scan replaces it
    scan(QStringLiteral("S"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("AM200-1234-S"));
    scan(QStringLiteral("GT40R000001"));
    EXPECT_EQ(field->text(), QStringLiteral("GT40R000001"));
    EXPECT_EQ(status->text(), QStringLiteral("selects model GT-40 rechts of family Getriebe GT-40"));
    EXPECT_EQ(rows().mid(1), (QStringList{QStringLiteral("model: GT40R?????? | Getriebe GT-40 / GT-40 rechts"),
                                          QStringLiteral("nothing: no entry mask of family Getriebe GT-40 matches")}));
    // the code's own '?' is a plain character, and case counts
    for (const char* code : {"GT4?R000001", "GT4_R000001", "gt40r000001"}) {
        scan(QString::fromLatin1(code));
        EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode")) << code;
    }
    field->clear();
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(BarcodeTesterTest, ACodeOfTwoModelsIsAmbiguousAndACopiedFamilyMakesItSo)
{
    scan(QStringLiteral("AM200-9000-S"));
    EXPECT_EQ(status->text(), QStringLiteral("ambiguous: 2 models match this barcode, the station cannot decide"));
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(rows().mid(1, 2), (QStringList{QStringLiteral("model: AM200-9___-S | Achsmodul AM-200 / AM-200 Export"),
                                             QStringLiteral("model: AM200-____-S | Achsmodul AM-200 / AM-200 Standard")}));
    EXPECT_NE(list->topLevelItem(1)->foreground(1).color(), list->palette().color(QPalette::Text));

    scan(QStringLiteral("PT7-2024-01"));
    EXPECT_EQ(status->text(), QStringLiteral("selects model PT-7 Serie of family Pumpenträger PT-7"));
    ASSERT_TRUE(page->familyList()->focusFamily(3));
    page->familyList()->CopyFamilyWithName();
    settle();
    EXPECT_EQ(status->text(), QStringLiteral("ambiguous: 2 models match this barcode, the station cannot decide"));
    EXPECT_TRUE(rows().contains(QStringLiteral("model: PT7-2024-?? | Copy(1) Pumpenträger PT-7 / PT-7 Serie")))
        << rows().join(QLatin1Char('\n')).toStdString();
    prompt.answerOk();
    page->familyList()->DeleteFamily();
    settle();
    EXPECT_EQ(status->text(), QStringLiteral("selects model PT-7 Serie of family Pumpenträger PT-7"));
}

// The result follows the family focused on the tab: the model row of that family is the
// current one of the list, and none is while the family has no model that selects the code.
TEST_F(BarcodeTesterTest, TheResultFollowsTheFocusedFamily)
{
    ASSERT_TRUE(page->familyList()->focusFamily(3));
    page->familyList()->CopyFamilyWithName(); // the copy's models select the same codes
    settle();
    scan(QStringLiteral("PT7-2024-01"));
    ASSERT_EQ(status->text(), QStringLiteral("ambiguous: 2 models match this barcode, the station cannot decide"));
    const auto current = [this]() -> QString {
        const QTreeWidgetItem* item = list->currentItem();
        return item ? item->text(1) : QString();
    };
    const int copy = page->familyList()->currentFamily();
    ASSERT_NE(copy, 3);
    EXPECT_EQ(current(), QStringLiteral("Copy(1) Pumpenträger PT-7 / PT-7 Serie"));
    ASSERT_TRUE(page->familyList()->focusFamily(3));
    settle();
    EXPECT_EQ(current(), QStringLiteral("Pumpenträger PT-7 / PT-7 Serie"));
    ASSERT_TRUE(page->familyList()->focusFamily(1));
    settle();
    EXPECT_EQ(current(), QString());
    // a new code keeps following the family focused
    ASSERT_TRUE(page->familyList()->focusFamily(copy));
    scan(QStringLiteral("PT7-2024-02"));
    EXPECT_EQ(current(), QStringLiteral("Copy(1) Pumpenträger PT-7 / PT-7 Serie"));
}

TEST_F(BarcodeTesterTest, EditsOfTheGridsTheContentAndTheFamilyNameShowAtOnce)
{
    scan(QStringLiteral("AM200-1234-S"));
    ASSERT_EQ(status->text(), QStringLiteral("selects model AM-200 Standard of family Achsmodul AM-200"));
    QAbstractItemView* models = page->modelGrid()->view();

    // the model's mask changed in the model grid
    editCell(models, modelRow(QStringLiteral("AM-200 Standard")).siblingAtColumn(1), QStringLiteral("AM200-____-X"));
    EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode"));
    editCell(models, modelRow(QStringLiteral("AM-200 Standard")).siblingAtColumn(1), QStringLiteral("AM200-12__-S"));
    EXPECT_EQ(rows().value(1), QStringLiteral("model: AM200-12__-S | Achsmodul AM-200 / AM-200 Standard"));

    // a mask added to an entry in the barcode grid
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0)); // Abdeckplatte
    page->barcodeGrid()->AddBarcode();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("AM200-1234-?"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(rows().mid(2), (QStringList{QStringLiteral("section: entries of family Achsmodul AM-200"),
                                          QStringLiteral("entry: AM200-1234-? | 6  Abdeckplatte")}));

    // the family renamed in the family list
    QAbstractItemView* families = page->familyList()->view();
    editCell(families, families->currentIndex(), QStringLiteral("Achsmodul AM-210"));
    EXPECT_EQ(rows().value(1), QStringLiteral("model: AM200-12__-S | Achsmodul AM-210 / AM-200 Standard"));
    EXPECT_EQ(status->text(), QStringLiteral("selects model AM-200 Standard of family Achsmodul AM-210"));

    // the entry taken out of the family and added again (now behind the group, still 6)
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0));
    prompt.answerOk();
    page->RemoveFromFamily();
    settle();
    EXPECT_EQ(rows().value(2), QStringLiteral("nothing: no entry mask of family Achsmodul AM-210 matches"));
    page->catalogList()->focusPart(1012);
    page->AddToFamily();
    settle();
    EXPECT_EQ(rows().value(3), QStringLiteral("entry: AM200-1234-? | 6  Abdeckplatte"));

    // the mask deleted in the barcode grid
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0));
    QAbstractItemView* codes = page->barcodeGrid()->view();
    codes->setCurrentIndex(codes->model()->index(codes->model()->rowCount() - 1, 0));
    prompt.answerOk();
    page->barcodeGrid()->DeleteBarcode();
    settle();
    EXPECT_EQ(rows().value(2), QStringLiteral("nothing: no entry mask of family Achsmodul AM-210 matches"));

    // the model deleted
    models->setCurrentIndex(modelRow(QStringLiteral("AM-200 Standard")));
    prompt.answerOk();
    page->modelGrid()->DeleteModel();
    settle();
    EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode"));
}

TEST_F(BarcodeTesterTest, BackOnTheTabEntriesRenamedElsewhereAreShownWithTheirNewName)
{
    exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (1003, 1, 'AM200-1___-S', 1)"));
    scan(QStringLiteral("AM200-1234-S"));
    ASSERT_EQ(rows().value(3), QStringLiteral("entry: AM200-1___-S | 3  Halter links"));
    QTabWidget* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(1);
    exec(QStringLiteral("update PART set SHORT = 'Halter L' where PART = 1003"));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(rows().value(3), QStringLiteral("entry: AM200-1___-S | 3  Halter L"));
}

TEST_F(BarcodeTesterTest, ADatabaseOpenedAgainIsReadAnewAndWithoutOneTheFieldRests)
{
    const QString path = db().databaseName();
    scan(QStringLiteral("GT40L123456"));
    ASSERT_EQ(status->text(), QStringLiteral("selects model GT-40 links of family Getriebe GT-40"));
    // changed behind the grids (as a script would) and committed; the same families come
    // back, and the first family is focused, not this one
    exec(QStringLiteral("update TOTALTYP set BARCODE = 'GT40X?????\?' where TOTALTYP = 20"));
    db().taGraficInterface().commitRetaining();
    main().OpenChosenDatabase(path, false);
    settle();
    ASSERT_TRUE(db().isConnected());
    EXPECT_EQ(status->text(), QStringLiteral("no model matches this barcode"));

    main().OpenChosenDatabase(m_dir.filePath(QStringLiteral("missing.fdb")), false);
    settle();
    ASSERT_FALSE(db().isConnected());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(status->text().isEmpty());

    main().OpenChosenDatabase(path, false);
    settle();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(field->text(), QStringLiteral("GT40L123456"));
    field->clear();
    scan(QStringLiteral("GT40X123456"));
    EXPECT_EQ(status->text(), QStringLiteral("selects model GT-40 links of family Getriebe GT-40"));
}

// A code is typed key by key and each key paints only the field and the list: the field
// draws every pixel of itself (what the window shows of it is what it draws, also after
// characters were taken away), inside a plain one-pixel frame.
TEST_F(BarcodeTesterTest, TheFieldDrawsItselfWholeInAPlainFrameOnEveryKey)
{
    // a steady cursor, and the clear button's fading finished: both pictures are of one moment
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    field->setFocus();
    QWidget* window = field->window();
    const auto shown = [&] {
        QTest::qWait(300);
        QCoreApplication::processEvents(); // the window paints what is due
        const QRect at(field->mapTo(window, QPoint(0, 0)), field->size());
        return window->screen()->grabWindow(window->winId(), at.x(), at.y(), at.width(), at.height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const struct
    {
        const char* keys;
        int backspaces;
    } steps[] = {{"AM200-1234-S", 0}, {"", 5}, {"GT40", 0}, {"", 20}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        QTest::keyClicks(field, QString::fromLatin1(step.keys));
        for (int i = 0; i < step.backspaces; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        const QImage screen = shown();
        const QImage drawn = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), drawn.size());
        EXPECT_EQ(screen, drawn) << "the window shows pixels the field did not draw";
        // the frame: one line of one colour all round, the field's ground just inside it
        const QRgb line = drawn.pixel(0, 0);
        const QRgb ground = field->palette().color(QPalette::Base).rgb();
        for (int y = 0; y < drawn.height(); ++y) {
            EXPECT_EQ(drawn.pixel(0, y), line) << y;
            EXPECT_EQ(drawn.pixel(drawn.width() - 1, y), line) << y;
        }
        for (int x = 0; x < drawn.width(); ++x) {
            EXPECT_EQ(drawn.pixel(x, 0), line) << x;
            EXPECT_EQ(drawn.pixel(x, drawn.height() - 1), line) << x;
        }
        EXPECT_EQ(drawn.pixel(1, drawn.height() / 2), ground);
        EXPECT_NE(line, ground);
    }
    EXPECT_TRUE(field->text().isEmpty());
}

// The status line changes with the keys without laying out the tab, but a text that needs
// more lines at the column's width gets them, and one that needs fewer gives them back: the
// line never cuts its text and the list always starts below it.
TEST_F(BarcodeTesterTest, TheStatusLineHasTheLinesItsTextNeedsAndTheListStartsBelowIt)
{
    auto* columns = page->findChild<QSplitter*>(QStringLiteral("familiesSplitter"));
    ASSERT_NE(columns, nullptr);
    const QList<int> sizes = columns->sizes();
    ASSERT_EQ(sizes.size(), 3);
    const int all = sizes.at(0) + sizes.at(1) + sizes.at(2);
    QSet<int> heights;
    // a narrow and a wide middle column, each with texts of one and of more lines
    for (const int middle : {tester->minimumSizeHint().width() + 10, all / 2}) {
        columns->setSizes({(all - middle) / 2, middle, all - middle - (all - middle) / 2});
        settle();
        for (const char* code : {"AM200-1234-S", "AM200-1234-", "GT40R000001", "", "GT40X123456", "AM200-9234-S"}) {
            SCOPED_TRACE(std::string(code) + " in a column of " + std::to_string(middle));
            field->clear();
            scan(QString::fromLatin1(code));
            settle();
            const QRect line(status->mapTo(tester, QPoint(0, 0)), status->size());
            EXPECT_GE(status->height(), status->heightForWidth(status->width())) << status->text().toStdString();
            EXPECT_EQ(status->width(), list->width());
            EXPECT_GE(list->geometry().top(), line.bottom() + 1);
            heights << status->height();
        }
    }
    EXPECT_GE(heights.size(), 2) << "texts of one and of more lines were shown";
}
