#include "base/ui/MessageBoxPrompt.h"
#include "base/ToolkitTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QTreeView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>


TEST(ToolkitTextsInDialogs, ButtonTextsComeFromTheLanguageFileWhereItHasThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devex_language_de.ini"));
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Deutsch]\nButtonYes=Jawohl\nButtonNo=Nein danke\n");
    ini.close();
    ASSERT_TRUE(ToolkitTexts::instance().load(path));

    MessageBoxPrompt prompt;
    QStringList seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(prompt.confirmYesNo(QStringLiteral("Save changes?")));
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Jawohl"), QStringLiteral("Nein danke")}));

    // Texts the file does not have keep the toolkit's own wording.
    seen.clear();
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            seen << b->text();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(prompt.confirmOkCancel(QStringLiteral("Delete record?")));
    EXPECT_FALSE(seen.contains(QString()));
    EXPECT_FALSE(seen.contains(QStringLiteral("Jawohl")));
    EXPECT_EQ(seen.size(), 2);

    ToolkitTexts::instance().clear();
}

// Enter on a question whose Yes throws work away ("Discard the changes to this job?") answers
// No; on the other Yes/No questions Enter stays Yes.
TEST(ToolkitTextsInDialogs, EnterOnAQuestionThatThrowsWorkAwayKeepsTheWork)
{
    MessageBoxPrompt prompt;
    const auto pressEnter = [] {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    EXPECT_FALSE(prompt.confirmDiscard(QStringLiteral("Discard the changes to this job?")));
    pressEnter();
    EXPECT_TRUE(prompt.confirmYesNo(QStringLiteral("Check the station before it is exported?")));
}

// Where the desktop offers no file dialog of its own, Qt's dialog shows whole file sizes and
// dates, and its list needs no sideways scrolling to show them: also the second time, when it
// restores the columns of its last use.
TEST(FileDialogRoom, SizesAndDatesOfTheListedFilesAreShownWhole)
{
    // Qt keeps the dialog's columns in the person's settings: the test leaves them as it found them.
    QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    qtSettings.beginGroup(QStringLiteral("FileDialog"));
    QVariantMap kept;
    for (const QString& key : qtSettings.allKeys())
        kept.insert(key, qtSettings.value(key));
    const auto restore = qScopeGuard([&] {
        qtSettings.remove(QString());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            qtSettings.setValue(it.key(), it.value());
        qtSettings.sync();
    });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("line 1 station with a long name.fdb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(21) * 1024 * 1024 + 654321));
    file.close();
    MessageBoxPrompt prompt;
    for (int time = 1; time <= 2; ++time) {
        bool looked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* tree = dialog->findChild<QTreeView*>();
            ASSERT_NE(tree, nullptr);
            // The list fills from a thread of its own.
            QTRY_COMPARE_WITH_TIMEOUT(tree->model()->rowCount(tree->rootIndex()), 1, 5000);
            QApplication::processEvents();
            const QModelIndex row = tree->model()->index(0, 0, tree->rootIndex());
            for (const int column : {1, 3}) {
                const QString text = row.siblingAtColumn(column).data().toString();
                ASSERT_FALSE(text.isEmpty()) << column;
                EXPECT_GE(tree->header()->sectionSize(column), tree->fontMetrics().horizontalAdvance(text) + 8)
                    << "time " << time << " column " << column << " \"" << qPrintable(text) << "\" in "
                    << tree->header()->sectionSize(column);
            }
            EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "time " << time << ": the list scrolls sideways";
            EXPECT_LE(dialog->width(), dialog->screen()->availableGeometry().width());
            looked = true;
            dialog->reject();
        });
        EXPECT_TRUE(prompt.chooseSaveFile(QStringLiteral("save as"), dir.path(), {QStringLiteral("Database (*.fdb)")}, 0)
                        .isEmpty());
        EXPECT_TRUE(looked);
    }
}

// A box of details that only informs carries the information icon; a warning the warning's.
TEST(ToolkitTextsInDialogs, DetailsThatOnlyInformCarryTheInformationIcon)
{
    MessageBoxPrompt prompt;
    const auto iconShown = [&](const std::function<void()>& show) {
        QImage shown;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            for (auto* label : box->findChildren<QLabel*>())
                if (!label->pixmap().isNull())
                    shown = label->pixmap().toImage();
            box->close();
        });
        show();
        return shown;
    };
    const auto iconOf = [](QStyle::StandardPixmap kind) {
        const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        return QApplication::style()->standardIcon(kind).pixmap(size, size).toImage();
    };
    EXPECT_EQ(iconShown([&] { prompt.showDetails(QStringLiteral("What changed since the last export:"), QStringLiteral("x")); }),
              iconOf(QStyle::SP_MessageBoxInformation));
    EXPECT_EQ(iconShown([&] { prompt.showWarningDetails(QStringLiteral("identical barcodes:"), QStringLiteral("x")); }),
              iconOf(QStyle::SP_MessageBoxWarning));
}

// Details whose lines are long (a job's sequence before and after, an error with its
// statement) are read without scrolling sideways: the box widens to its longest line where
// the screen allows and wraps a line beyond that at its words; a list of moderate lines keeps
// one item a line.
TEST(ToolkitTextsInDialogs, LongLinesOfDetailsWrapInsteadOfScrollingSideways)
{
    struct Case
    {
        const char* name;
        QString details;
        bool wraps;
    };
    QString words;
    for (int i = 0; words.size() < 2000; ++i)
        words += QStringLiteral("step%1 B%1 final operation %1, ").arg(i);
    const QString moderate = QStringLiteral("  job \"Abdeckplatte\" (1012) / operation \"M6 final\" (3): added");
    const Case cases[] = {
        {"one very long line", QStringLiteral("changes: 1\n  ") + words, true},
        {"lines of moderate length", QStringList(6, moderate).join(QLatin1Char('\n')), false},
        {"a long unbroken text", QStringLiteral("x").repeated(3000), true},
    };
    MessageBoxPrompt prompt;
    for (const Case& c : cases) {
        bool looked = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << c.name;
            auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("warningDetails"));
            ASSERT_NE(text, nullptr) << c.name;
            QCoreApplication::processEvents();
            EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << c.name << ": the details scroll sideways";
            EXPECT_LE(box->frameGeometry().width(), box->screen()->availableGeometry().width()) << c.name;
            int shownLines = 0;
            for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
                shownLines += block.layout()->lineCount();
            if (c.wraps)
                EXPECT_GT(shownLines, text->document()->blockCount()) << c.name;
            else
                EXPECT_EQ(shownLines, text->document()->blockCount()) << c.name << ": an item is broken over two lines";
            looked = true;
            box->close();
        });
        prompt.showDetails(QStringLiteral("What changed since the last export:"), c.details);
        EXPECT_TRUE(looked) << c.name;
    }
}
