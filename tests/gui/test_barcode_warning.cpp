// Overlapping model masks: one warning that lists every pair, once per open or save, in a
// box whose list scrolls and can be copied.
#include "JobsPageFixture.h"

#include "base/ui/MessageBoxPrompt.h"
#include "station/BarcodeOverlaps.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>

namespace {

// 20 masks of 21 characters, each a literal at its own place and wildcards elsewhere: every
// two of them overlap, 190 pairs.
QStringList pairwiseOverlappingModels()
{
    QStringList statements;
    for (int i = 0; i < 20; ++i) {
        QString mask = QStringLiteral("W") + QString(20, QLatin1Char(i % 2 ? '_' : '?'));
        mask[i + 1] = QLatin1Char('A' + i);
        statements << QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (%1, 3, 'W%2', '%3')")
                          .arg(500 + i)
                          .arg(i)
                          .arg(mask);
    }
    return statements;
}

int warningsOf(const ScriptedPrompt& prompt)
{
    return int(prompt.texts(ScriptedPrompt::Kind::Warning).size());
}

} // namespace

class BarcodeWarningTest : public JobsPageTest {};

// The demo's own pair and the 190 pairs of the added models, at the open, at "save changes",
// not again around a job's editing (cancelled or saved), but again once a mask changed.
TEST_F(BarcodeWarningTest, OneWarningWithEveryPairOncePerOpenOrSave)
{
    prepare(pairwiseOverlappingModels());
    prompt.answerOpenFile(m_path);
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    ASSERT_EQ(warningsOf(prompt), 1) << prompt.texts().join('|').toStdString();
    for (ScriptedPrompt::Kind kind : {ScriptedPrompt::Kind::Message, ScriptedPrompt::Kind::Error})
        EXPECT_FALSE(prompt.texts(kind).join('|').contains(QStringLiteral("identical barcodes")));
    const QString warning = prompt.texts(ScriptedPrompt::Kind::Warning).first();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("identical barcodes:\n  Achsmodul AM-200/AM-200 Standard: 'AM200-____-S'\n"
                                                  "  Achsmodul AM-200/AM-200 Export: 'AM200-9___-S'")))
        << warning.toStdString();
    EXPECT_EQ(warning.count(QStringLiteral("Pumpenträger PT-7/W")), 2 * 190);
    EXPECT_EQ(warning.count(QStringLiteral("\n\n")), 190); // 191 pairs apart by empty lines
    for (int a = 0; a < 20; ++a) {
        for (int b = a + 1; b < 20; ++b) {
            const QString first = QStringLiteral("/W%1: '").arg(a);
            const QString second = QStringLiteral("/W%1: '").arg(b);
            // each pair once, in one of its two orders
            const QRegularExpression pair(QStringLiteral("(%1[^\n]*\n[^\n]*%2|%2[^\n]*\n[^\n]*%1)")
                                              .arg(QRegularExpression::escape(first), QRegularExpression::escape(second)));
            EXPECT_EQ(warning.count(pair), 1) << a << "/" << b;
        }
    }

    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    page = main().findChild<JobsPage*>();
    settle();
    prompt.clear();
    action("mnuSaveChanges")->trigger();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Warning), QStringList{warning});

    // A job opened and cancelled, then opened and saved: nothing changed in the masks.
    prompt.clear();
    closeEditorWhenShown();
    open(QStringLiteral("Abdeckplatte"));
    TEditForm* editor = &m_app->editForm();
    bool saved = false;
    QTimer::singleShot(0, editor, [editor, &saved] {
        editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        saved = !editor->isVisible();
        if (!saved)
            editor->reject();
    });
    open(QStringLiteral("Abdeckplatte"));
    EXPECT_TRUE(saved) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(warningsOf(prompt), 0) << prompt.texts().join('|').toStdString();

    // A mask changed since the last warning: the next commit, also a job's, shows it anew.
    exec(QStringLiteral("update TOTALTYP set BARCODE = 'PT7-202?-S?' where TOTALTYP = 30"));
    closeEditorWhenShown();
    open(QStringLiteral("Abdeckplatte"));
    ASSERT_EQ(warningsOf(prompt), 1);
    const QString changed = prompt.texts(ScriptedPrompt::Kind::Warning).first();
    EXPECT_TRUE(changed.contains(QStringLiteral("Pumpenträger PT-7/PT-7 Serie: 'PT7-202?-S?'"))) << changed.toStdString();
    EXPECT_EQ(changed.count(QStringLiteral("\n\n")), 191);
}

// The real box: the list scrolls within the screen, its text can be selected and copied,
// "copy" puts heading and list on the clipboard, OK closes it.
TEST_F(BarcodeWarningTest, TheBoxScrollsAndCopiesTheWholeList)
{
    BarcodeOverlaps overlaps;
    for (int i = 0; i < 20; ++i) {
        QString mask = QString(20, QLatin1Char('?'));
        mask[i] = QLatin1Char('A' + i);
        overlaps.add(QStringLiteral("Familie"), QStringLiteral("Modell %1").arg(i), mask);
    }
    ASSERT_EQ(overlaps.pairs().size(), 190u);
    const QString details = BarcodeOverlaps::describe(overlaps.pairs());

    QGuiApplication::clipboard()->clear();
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QStringLiteral("warningDetailsBox"));
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("warningHeading"))->text(), QStringLiteral("identical barcodes:"));
        auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("warningDetails"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->toPlainText(), details);
        EXPECT_TRUE(list->isReadOnly());
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        EXPECT_GT(list->height(), 100);

        // Selected with the keyboard and copied.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), details);

        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCopyDetails")), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("identical barcodes:\n") + details);
        EXPECT_TRUE(box->isVisible());
        inspected = true;
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    MessageBoxPrompt real(&main());
    real.showWarningDetails(QStringLiteral("identical barcodes:"), details);
    EXPECT_TRUE(inspected);
}

// A short list (as a station's first open usually shows): every line shown without scrolling
// and no tall empty area below them; the planner can still make the box larger.
TEST_F(BarcodeWarningTest, AShortListOpensAsHighAsItsLines)
{
    const QString details = QStringLiteral("Achsmodul AM-200/AM-200 Standard: 'AM200-____-S'\n"
                                           "Achsmodul AM-200/AM-200 Export: 'AM200-9___-S'");
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("warningDetails"));
        ASSERT_NE(list, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "both lines are shown";
        const int lineSpacing = list->fontMetrics().lineSpacing();
        EXPECT_LE(list->height(), lineSpacing * 5 + 2 * list->frameWidth() + 8) << "empty lines below the list";
        const int listOpened = list->height();
        box->resize(box->size() + QSize(100, 200));
        QCoreApplication::processEvents();
        EXPECT_GT(list->height(), listOpened) << "the box cannot be made larger";
        inspected = true;
        box->accept();
    });
    MessageBoxPrompt real(&main());
    real.showWarningDetails(QStringLiteral("identical barcodes:"), details);
    EXPECT_TRUE(inspected);
}
