// Room in the editor's windows, in English and German: at the standard size and at the least
// size a window allows, every caption of a button, label and column is whole, a text field
// has room for a name, every column can be reached, a grid scrolls sideways only when its
// columns need it and its scroll bar does not lie over its rows, and every text of the job
// editor's tool rows is shown whole.
#include "EditorTestFixture.h"

#include "base/Translation.h"
#include "base/ui/MessageBoxPrompt.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "jobeditor/ui/ToolRowsView.h"
#include "script/ui/TfrmBrowser.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/WhereUsedWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace {

void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

QString nameOf(const QWidget* w)
{
    for (const QWidget* named = w; named; named = named->parentWidget())
        if (!named->objectName().isEmpty() && !named->objectName().startsWith(QLatin1String("qt_")))
            return named == w ? named->objectName()
                              : named->objectName() + QStringLiteral("/") + QString::fromLatin1(w->metaObject()->className());
    return QString::fromLatin1(w->metaObject()->className());
}

bool insideCell(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// What is cut or out of reach in `window` as it is now; with `sideways`, also grids that
// scroll sideways though their columns would fit.
QStringList roomProblems(QWidget* window, bool sideways)
{
    QStringList problems;
    const auto say = [&](const QWidget* w, const QString& what) { problems << nameOf(w) + QStringLiteral(": ") + what; };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget()) || insideCell(button))
                continue;
            // a button narrower than its caption and the style's margins needs cuts its caption
            if (button->width() < button->minimumSizeHint().width())
                say(button, QStringLiteral("caption \"%1\" cut (%2 of %3 px)")
                                .arg(button->text())
                                .arg(button->width())
                                .arg(button->minimumSizeHint().width()));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull() || insideCell(label)
                || label->textFormat() == Qt::RichText)
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left()
                + label->contentsMargins().right() + 2 * label->margin();
            if (label->width() < needed)
                say(label, QStringLiteral("text \"%1\" cut (%2 of %3 px)").arg(label->text()).arg(label->width()).arg(needed));
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (insideCell(line) || !line->isEnabled())
                continue;
            // room for a name of a dozen characters
            const int needed = line->fontMetrics().averageCharWidth() * 12;
            if (line->width() < needed)
                say(line, QStringLiteral("text field %1 px wide, a name needs %2").arg(line->width()).arg(needed));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QHeaderView* header = nullptr;
            if (auto* table = qobject_cast<QTableView*>(view))
                header = table->horizontalHeader();
            else if (auto* tree = qobject_cast<QTreeView*>(view))
                header = tree->header();
            if (!header || header->isHidden() || !view->model() || qobject_cast<QHeaderView*>(view))
                continue;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const QFontMetrics metrics(header->font());
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const QString caption = view->model()->headerData(section, Qt::Horizontal).toString();
                const int needed = metrics.horizontalAdvance(caption) + margin;
                if (!caption.isEmpty() && header->sectionSize(section) < needed)
                    say(view, QStringLiteral("column \"%1\" cut (%2 of %3 px)")
                                  .arg(caption)
                                  .arg(header->sectionSize(section))
                                  .arg(needed));
            }
            if (header->length() > view->viewport()->width() + 1
                && view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && header->sectionResizeMode(header->logicalIndex(header->count() - 1)) != QHeaderView::Stretch)
                say(view, QStringLiteral("columns out of reach (%1 px of columns in %2 px, no scroll bar)")
                              .arg(header->length())
                              .arg(view->viewport()->width()));
            // sideways scrolling only where the columns need more than the view's width
            if (sideways && view->horizontalScrollBar()->isVisible()) {
                int columns = 0;
                for (int section = 0; section < header->count(); ++section) {
                    if (header->isSectionHidden(section))
                        continue;
                    const QString caption = view->model()->headerData(section, Qt::Horizontal).toString();
                    columns += qMax(metrics.horizontalAdvance(caption) + margin, view->sizeHintForColumn(section));
                }
                if (columns <= view->viewport()->width())
                    say(view, QStringLiteral("scrolls sideways though its columns need %1 of its %2 px")
                                  .arg(columns)
                                  .arg(view->viewport()->width()));
            }
            // every cell of a tool row shows its whole text, on more lines where it wraps
            if (auto* tools = qobject_cast<ToolRowsView*>(view)) {
                const int textMargin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
                for (int row = 0; row < view->model()->rowCount(); ++row)
                    for (int column = 0; column < view->model()->columnCount(); ++column) {
                        if (tools->isColumnHidden(column))
                            continue;
                        const QString text = tools->cellText(view->model()->index(row, column));
                        const int room = tools->columnWidth(column) - textMargin;
                        const QRect needed = view->fontMetrics().boundingRect(QRect(0, 0, qMax(room, 1), 10000),
                                                                              Qt::TextWordWrap, text);
                        if (needed.width() > room || needed.height() > tools->QTableView::rowHeight(row))
                            say(view, QStringLiteral("cell \"%1\" cut (%2x%3 px for %4x%5)")
                                          .arg(text)
                                          .arg(room)
                                          .arg(tools->QTableView::rowHeight(row))
                                          .arg(needed.width())
                                          .arg(needed.height()));
                    }
                if (tools->height() < tools->heightFor(view->model()->rowCount()))
                    say(view, QStringLiteral("tool rows cut (%1 of %2 px high)")
                                  .arg(tools->height())
                                  .arg(tools->heightFor(view->model()->rowCount())));
            }
            // a shown scroll bar lies inside the view, not over its last row
            if (view->horizontalScrollBar()->isVisible() && qobject_cast<QTableView*>(view)
                && view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && view->model()->rowCount() > 0) {
                const auto* table = static_cast<QTableView*>(view);
                const int rowsBottom = table->rowViewportPosition(view->model()->rowCount() - 1)
                    + table->rowHeight(view->model()->rowCount() - 1);
                if (rowsBottom > view->viewport()->height())
                    say(view, QStringLiteral("rows hidden under the scroll bar (%1 of %2 px)")
                                  .arg(view->viewport()->height())
                                  .arg(rowsBottom));
            }
        }
    }
    problems.removeDuplicates();
    return problems;
}

} // namespace

class WindowRoom : public EditorTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_lcAll = qgetenv("LC_ALL");
        m_hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
        if (QByteArray(GetParam()) == "de") {
            // the language of a German planner's session
            qputenv("LC_ALL", "de_DE.UTF-8");
            qputenv("LANGUAGE", "de");
        }
        writeIni(QStringLiteral("NACHANZUG=1\nSOCKETS_IN_USE=1\nMULTIPLE_STATIONS=1\nPOSITION_ENCODER_IN_USE=1\n"));
        start({QStringLiteral("editor"), QStringLiteral("-ferox")});
        ASSERT_EQ(Translation::language(), QString::fromLatin1(GetParam()));
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        if (m_hadLcAll)
            qputenv("LC_ALL", m_lcAll);
        else
            qunsetenv("LC_ALL");
        qputenv("LANGUAGE", "en");
        Translation::clear();
    }

    // `window` at the size given and at its least size: the problems of each, named. With
    // `sideways`, a grid that scrolls sideways at the size given though its columns would
    // fit is one.
    void lookAt(QWidget& window, const QString& what, QSize standard, bool sideways = false)
    {
        for (const bool least : {false, true}) {
            window.resize(least ? QSize(1, 1) : standard);
            settle();
            for (const QString& problem : roomProblems(&window, sideways && !least))
                m_problems << QStringLiteral("%1 at %2x%3: %4").arg(what).arg(window.width()).arg(window.height()).arg(problem);
        }
        window.resize(standard);
        settle();
    }

    QStringList m_problems;

private:
    QByteArray m_lcAll;
    bool m_hadLcAll = false;
};

TEST_P(WindowRoom, EveryWindowShowsItsCaptionsWholeAndItsColumnsInReach)
{
    const QSize screen(1280, 1024);
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    for (int tab : {0, 1, 2}) {
        tabs->setCurrentIndex(tab);
        lookAt(main(), tabs->tabText(tab), screen);
    }
    // inside a group, with the picture panel open
    tabs->setCurrentIndex(1);
    auto* jobs = main().findChild<JobsPage*>();
    ASSERT_NE(jobs, nullptr);
    jobs->FocusBySequence(1);
    jobs->OpenCatalogEntry();
    action("mnuImages")->trigger();
    lookAt(main(), QStringLiteral("group with images"), screen);

    // the windows opened from the main window
    tabs->setCurrentIndex(2);
    settle();
    TToolsForm& tools = m_app->toolsForm();
    ASSERT_TRUE(tools.FocusTool(1));
    tools.findChild<QAction*>(QStringLiteral("actToolWhereUsed"))->trigger();
    ASSERT_NE(tools.whereUsedWindow(), nullptr);
    lookAt(*tools.whereUsedWindow(), QStringLiteral("where used"), tools.whereUsedWindow()->size());
    tools.whereUsedWindow()->close();
    action("mnuStationCheck")->trigger();
    settle();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("StationCheckWindow")) {
            lookAt(*window, QStringLiteral("station check"), window->size());
            window->close();
        }
    TfrmBrowser& browser = m_app->browser();
    browser.show();
    lookAt(browser, QStringLiteral("SQL window"), browser.size());
    browser.close();

    // the job editor with every operation's tool rows open, at its standard size
    TEditForm& editor = m_app->editForm();
    ASSERT_TRUE(editor.PrepareJob(1006, QStringLiteral("Getriebegehäuse")));
    editor.show();
    OperationList& operations = editor.model().operations();
    for (int row = 0; row < operations.count(); ++row)
        operations.setExpanded(row, true);
    lookAt(editor, QStringLiteral("job editor"), QSize(1280, 1024), true);
    lookAt(editor, QStringLiteral("job editor"), QSize(1046, 712), true);

    // the tool picker as it opens for a tool and for an operation; for a tool, its tool
    // list and program grid show every column without scrolling sideways
    TToolPrgForm& picker = m_app->toolPrgForm();
    auto* toolRows = qobject_cast<QTableView*>(editor.operationsGrid()->toolView(1));
    ASSERT_NE(toolRows, nullptr);
    const QRect cell(toolRows->viewport()->mapToGlobal(QPoint(0, 0)), QSize(120, 20));
    for (const bool tool : {true, false}) {
        const QString what = tool ? QStringLiteral("tool picker") : QStringLiteral("operation picker");
        whenShown(&picker, [&] {
            // at its opening size (this screen may be smaller than a planner's)
            picker.resize(picker.openingSize());
            settle();
            for (auto* list : picker.findChildren<QAbstractScrollArea*>())
                if (tool && list->isVisible() && list->horizontalScrollBar()->isVisible()
                    && list->objectName() != QLatin1String("toolRows") && list->window() == &picker)
                    m_problems << QStringLiteral("%1 at %2x%3: %4 scrolls sideways")
                                      .arg(what)
                                      .arg(picker.width())
                                      .arg(picker.height())
                                      .arg(nameOf(list));
            lookAt(picker, what, picker.openingSize());
            picker.cancelButton()->click();
        });
        if (tool)
            editor.pickToolClick(1, 0, cell);
        else
            editor.pickOperationClick(2, cell);
    }
    editor.done(2);

    // the group copy dialog
    whenShown(&m_app->copyGroupForm(), [&] {
        lookAt(m_app->copyGroupForm(), QStringLiteral("group copy"), m_app->copyGroupForm().size());
        m_app->copyGroupForm().reject();
    });
    m_app->copyGroupForm().CopyGroupWithDialog(100, QStringLiteral("Achsmodul AM-200"), QStringLiteral("Achsmodul AM-200 2"));

    EXPECT_TRUE(m_problems.isEmpty()) << m_problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowRoom, ::testing::Values("en", "de"));
