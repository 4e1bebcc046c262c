// The words of the editor's windows. In German every text its windows show (menus, buttons, tooltips, labels,
// tab and column captions, window titles) is German. A text counts as German when it is a
// translation of the German catalog (its placeholders standing for anything), or one of the
// few texts the program shows as written in every language.
#include "EditorTestFixture.h"
#include "SqlRows.h"
#include "support/PoFile.h"

#include "app/ui/EditorApp.h"
#include "base/Multilanguagesupport.h"
#include "base/Translation.h"
#include "base/ui/MessageBoxPrompt.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ui/TToolsForm.h"
#include "script/ui/TfrmBrowser.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QToolButton>

namespace {

// Shown as written in every language: codes, units, column names of the database and the
// error codes and fixed messages whose wording the stations' people know by heart.
const QSet<QString>& verbatim()
{
    static const QSet<QString> texts{
        QStringLiteral("ID"),      QStringLiteral("VAR1"),   QStringLiteral("Nm"),
        QStringLiteral("PRG"),     QStringLiteral("GWK"),    QStringLiteral("..."),
        QStringLiteral("process"), QStringLiteral("rework"), QStringLiteral("Operator guidance editor V"),
        QStringLiteral("MODUS"),   QStringLiteral("SEQ"),    QStringLiteral("SUBSET"),
    };
    return texts;
}

class GermanCatalog
{
public:
    GermanCatalog()
    {
        const PoFile po = PoFile::read(QStringLiteral(OGE_SOURCE_DIR "/translations/operation_guide_de.po"));
        EXPECT_TRUE(po.error.isEmpty()) << po.error.toStdString();
        for (const PoEntry& e : po.entries) {
            if (e.msgid.isEmpty() || e.fuzzy || e.msgstr.isEmpty() || e.msgstr.first().isEmpty())
                continue;
            const QString german = e.msgstr.first().trimmed();
            if (german.contains(QRegularExpression(QStringLiteral("%\\d")))) {
                // "%1" stands for any text (a name, a number, a path).
                QString pattern = QRegularExpression::escape(german);
                pattern.replace(QRegularExpression(QStringLiteral("\\\\%\\d")), QStringLiteral(".*")); // escaped "%1"
                m_patterns.append(QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                                     QRegularExpression::DotMatchesEverythingOption));
            }
            m_texts.insert(german);
        }
    }

    bool isGerman(const QString& text) const
    {
        if (m_texts.contains(text) || verbatim().contains(text))
            return true;
        for (const QRegularExpression& pattern : m_patterns)
            if (pattern.match(text).hasMatch())
                return true;
        return false;
    }

    const QSet<QString>& texts() const { return m_texts; }

private:
    QSet<QString> m_texts;
    QList<QRegularExpression> m_patterns;
};

// Accelerator marks and the blanks around a text are not part of its wording.
QString wording(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text.trimmed();
}

bool hasLetters(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// A text put together by the program from pieces: German catalog texts, the planner's own
// stored data (names, captions of stored parameters, the database's path) and the names of
// keys (as the toolkit writes them in the language). Each piece counts only as a whole
// word run; what is left after taking them out must hold no letters.
class Pieces
{
public:
    void add(const QString& piece)
    {
        const QString trimmed = piece.trimmed();
        if (trimmed.size() >= 2 && hasLetters(trimmed))
            m_pieces.insert(trimmed);
    }

    bool composes(const QString& text) const
    {
        QList<QString> pieces(m_pieces.begin(), m_pieces.end());
        std::sort(pieces.begin(), pieces.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QString rest = text;
        for (const QString& piece : std::as_const(pieces)) {
            if (!rest.contains(piece))
                continue;
            rest.replace(QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(piece)
                                            + QStringLiteral("(?!\\w)")),
                         QStringLiteral(" "));
            if (!hasLetters(rest))
                return true;
        }
        if (!hasLetters(rest))
            return true;
        // a text cut short for its room ("Modbus-Mutternd…") is the start of a whole piece
        if (text.endsWith(QChar(0x2026))) {
            const QString start = text.chopped(1);
            for (const QString& piece : std::as_const(pieces))
                if (piece.startsWith(start))
                    return true;
        }
        return false;
    }

private:
    QSet<QString> m_pieces;
};

class ShownTexts
{
public:
    ShownTexts(const GermanCatalog& german, const Pieces& pieces) : m_german(german), m_pieces(pieces) {}

    void check(const QString& where, const QString& raw)
    {
        const QString text = wording(raw);
        if (!hasLetters(text) || m_german.isGerman(text) || m_pieces.composes(text))
            return;
        m_lacking.insert(where + QStringLiteral(": \"") + text + QStringLiteral("\""));
    }

    void checkAction(const QAction* action)
    {
        const QString where = action->objectName().isEmpty() ? QStringLiteral("action") : action->objectName();
        check(where, action->text());
        if (action->toolTip() != wording(action->text()))
            check(where + QStringLiteral(" tooltip"), action->toolTip());
        if (QMenu* menu = action->menu())
            checkWidget(menu);
    }

    // `widget` and everything in it.
    void checkWidget(QWidget* widget)
    {
        QList<QWidget*> widgets = widget->findChildren<QWidget*>();
        widgets.prepend(widget);
        for (QWidget* w : std::as_const(widgets)) {
            const QString where = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                            : w->objectName();
            if (w->isWindow() && w->objectName() != QLatin1String("MainForm")) // the title holds the path
                check(where + QStringLiteral(" title"), w->windowTitle().remove(QStringLiteral("[*]")));
            check(where + QStringLiteral(" tooltip"), w->toolTip());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                check(where, button->text());
            else if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() != QLatin1String("statusDatabase"))
                check(where, label->text());
            else if (auto* group = qobject_cast<QGroupBox*>(w))
                check(where, group->title());
            else if (auto* line = qobject_cast<QLineEdit*>(w))
                check(where + QStringLiteral(" placeholder"), line->placeholderText());
            else if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    check(where + QStringLiteral(" tab"), tabs->tabText(i));
            else if (auto* view = qobject_cast<QAbstractItemView*>(w))
                checkHeaders(where, view);
            for (const QAction* action : w->actions())
                checkAction(action);
        }
    }

    QStringList lacking() const
    {
        QStringList list(m_lacking.begin(), m_lacking.end());
        list.sort();
        return list;
    }

private:
    void checkHeaders(const QString& where, QAbstractItemView* view)
    {
        const QAbstractItemModel* model = view->model();
        // a header is the view's own part and is read with it; a view without a visible
        // header shows no captions
        if (!model || qobject_cast<QHeaderView*>(view))
            return;
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (!header || header->isHidden())
            return;
        for (int section = 0; section < model->columnCount(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            check(where + QStringLiteral(" column"), model->headerData(section, Qt::Horizontal).toString());
            check(where + QStringLiteral(" column tooltip"),
                  model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString());
        }
    }

    const GermanCatalog& m_german;
    const Pieces& m_pieces;
    QSet<QString> m_lacking;
};

} // namespace

class GermanTexts : public EditorTest
{
protected:
    // The editor takes its language from the locale of its start, as a German planner's
    // session has it (the suite runs with LC_ALL=C, which outranks LANGUAGE).
    void SetUp() override
    {
        EditorTest::SetUp();
        m_lcAll = qgetenv("LC_ALL");
        m_hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
        qputenv("LC_ALL", "de_DE.UTF-8");
        qputenv("LANGUAGE", "de");
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        if (m_hadLcAll)
            qputenv("LC_ALL", m_lcAll);
        else
            qunsetenv("LC_ALL");
        qputenv("LANGUAGE", "en");
        SetUpLanguage(QStringLiteral(OGE_PROGRAM_DIR)); // the toolkit's texts back in English too
        Translation::clear();
    }

private:
    QByteArray m_lcAll;
    bool m_hadLcAll = false;
};

// Every window of the editor with a database open, each tab shown once: what a German
// planner reads is German.
TEST_F(GermanTexts, EveryWindowShowsGermanTexts)
{
    start({QStringLiteral("editor"), QStringLiteral("-ferox")});
    ASSERT_EQ(Translation::language(), QStringLiteral("de"));
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());

    const GermanCatalog german;
    Pieces pieces;
    for (const QString& text : german.texts())
        pieces.add(text);
    // what the planner stored: names of tool types, families, models and catalog entries,
    // the captions of stored tool parameters, and the database file itself
    FbTransaction& stored = db().taGraficInterface();
    for (const char* sql : {"select NAME from TT_TOOLTYPE", "select NAME from TT_PARAMS", "select DESCRIPTION from TT_PARAMS",
                            "select NAME from TOTALTYP", "select SHORT from PART"})
        for (const QString& text : sqlRows(stored, QString::fromLatin1(sql)))
            pieces.add(text);
    pieces.add(db().databaseName());
    EditorApp& app = *m_app;
    const std::initializer_list<QWidget*> windows{&main(), &app.editForm(), &app.toolPrgForm(), &app.nameDialog(),
                                                  &app.copyGroupForm(), &app.browser()};
    // the keys of the windows' commands, named by the toolkit in German
    for (QWidget* window : windows)
        for (const QAction* action : window->findChildren<QAction*>())
            for (const QKeySequence& key : action->shortcuts())
                pieces.add(key.toString(QKeySequence::NativeText));
    ShownTexts shown(german, pieces);
    auto* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_NE(tabs, nullptr);
    for (int tab : {1, 2, 0}) {
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        shown.checkWidget(&main());
        for (QAction* action : main().menuBar()->actions())
            shown.checkAction(action);
    }
    for (QWidget* window : std::initializer_list<QWidget*>{&app.editForm(), &app.toolPrgForm(), &app.nameDialog(),
                                                           &app.copyGroupForm(), &app.browser()})
        shown.checkWidget(window);

    // Message boxes without a title of their own carry the program's name.
    shown.check(QStringLiteral("message box title"), MessageBoxPrompt::programCaption());

    const QStringList lacking = shown.lacking();
    EXPECT_TRUE(lacking.isEmpty()) << "texts shown in English in the German editor:\n"
                                   << lacking.join(u'\n').toStdString();
}

// One word per thing: the torque and angle columns of the job editor's operations grid and
// of the Tools tab's operations overview carry the same captions and explanations.
TEST_F(GermanTexts, TorqueAndAngleHaveOneCaptionInEveryWindow)
{
    EditorApp& app = start();
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());
    auto* grid = app.editForm().findChild<QAbstractItemView*>(QStringLiteral("operationsGrid"));
    auto* overview = app.toolsForm().findChild<QAbstractItemView*>(QStringLiteral("tvTighten"));
    ASSERT_TRUE(grid && grid->model() && overview && overview->model());
    const QAbstractItemModel* editor = grid->model();
    const QAbstractItemModel* tools = overview->model();
    const int editorColumns[] = {OperationList::TMinColumn, OperationList::TColumn, OperationList::TMaxColumn,
                                 OperationList::AMinColumn, OperationList::AColumn, OperationList::AMaxColumn};
    const int toolsColumns[] = {OperationsOverviewModel::TMin, OperationsOverviewModel::Torque,
                                OperationsOverviewModel::TMax, OperationsOverviewModel::AMin,
                                OperationsOverviewModel::Angle, OperationsOverviewModel::AMax};
    for (int i = 0; i < 6; ++i) {
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
            const QString inEditor = editor->headerData(editorColumns[i], Qt::Horizontal, role).toString();
            EXPECT_FALSE(inEditor.isEmpty()) << i;
            EXPECT_EQ(inEditor.toStdString(), tools->headerData(toolsColumns[i], Qt::Horizontal, role).toString().toStdString())
                << i << " role " << role;
        }
    }
    EXPECT_EQ(editor->headerData(OperationList::TColumn, Qt::Horizontal).toString(), QStringLiteral("Moment"));
}

// The save dialog of "save as" asks in German.
TEST_F(GermanTexts, SaveAsDialogHasAGermanTitle)
{
    start();
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());
    prompt.clear();
    prompt.answerSaveFile(QString()); // cancelled
    action("mnuSaveAs")->trigger();
    ASSERT_FALSE(prompt.shown().isEmpty());
    const GermanCatalog german;
    // a file dialog is recorded with its title as the text
    EXPECT_EQ(prompt.shown().last().kind, ScriptedPrompt::Kind::SaveFile);
    EXPECT_TRUE(german.isGerman(prompt.shown().last().text)) << prompt.shown().last().text.toStdString();
    EXPECT_EQ(prompt.shown().last().text, QStringLiteral("speichern unter"));
}

namespace {

// The buttons of the program's own (the toolkit's inner buttons, such as the arrows of a
// tab bar or the corner of a table, are not the planner's commands).
QList<QAbstractButton*> commandButtons(QWidget* window)
{
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button))
            continue;
        if (qobject_cast<QTabBar*>(button->parentWidget()) || qobject_cast<QLineEdit*>(button->parentWidget())
            || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        buttons << button;
    }
    return buttons;
}

} // namespace

// Every button of every window says what it does when the pointer rests on it (more than
// its caption repeated).
TEST_F(EditorTest, EveryButtonHasATooltipSayingWhatItDoes)
{
    EditorApp& app = start({QStringLiteral("editor"), QStringLiteral("-ferox")});
    openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
    ASSERT_TRUE(db().isConnected());
    QStringList lacking;
    int seen = 0;
    for (QWidget* window : std::initializer_list<QWidget*>{&main(), &app.editForm(), &app.toolPrgForm(),
                                                           &app.nameDialog(), &app.copyGroupForm(), &app.browser()}) {
        for (QAbstractButton* button : commandButtons(window)) {
            ++seen;
            const QString tip = button->toolTip().trimmed();
            if (tip.isEmpty() || tip == wording(button->text()))
                lacking << window->objectName() + QStringLiteral(": ") + button->objectName() + QStringLiteral(" \"")
                               + button->text() + QStringLiteral("\"");
        }
    }
    EXPECT_GT(seen, 20) << "the windows' buttons were not found";
    EXPECT_TRUE(lacking.isEmpty()) << "buttons without a tooltip of their own:\n" << lacking.join(u'\n').toStdString();
}
