/*
 * Builds the SQL browser dialog and runs the user's SQL in the connected database's main
 * transaction. btnExecuteClick prepares the typed text and lets TransactionControl handle
 * transaction commands. It executes statements without a cursor itself and hands those with a
 * cursor to runAsQuery, which opens them in LazyQueryModel behind the filtering ResultFilterModel.
 * btnScriptClick runs a chosen file through ScriptRunner, showing progress in the status bar.
 * Fetch errors go to runAsQuery while m_openingQuery is set; at other times they go straight to
 * the status bar and a message box.
 */
#include "script/ui/TfrmBrowser.h"

#include "base/Prompt.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/TDBModule.h"
#include "base/ToolkitTexts.h"
#include "base/Translation.h"
#include "script/LazyQueryModel.h"
#include "script/ResultFilterModel.h"
#include "script/ScriptRunner.h"
#include "script/TransactionControl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TfrmBrowser::TfrmBrowser(Prompt& prompt, TDBModule* db, QWidget* parent)
    : QDialog(parent), m_prompt(prompt), m_db(db)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(_("SQL browser"));
    setModal(true);
    resize(700, 472);
    setMinimumSize(480, 320); // the statement, its buttons and a few result rows

    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_input = new QPlainTextEdit;
    m_input->setObjectName(QStringLiteral("memoSQL"));
    m_input->setToolTip(_("Enter SQL commands here..."));
    m_input->setPlaceholderText(_("Enter SQL commands here..."));
    m_input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    topLayout->addWidget(m_input, 1);
    auto* buttons = new QVBoxLayout;
    m_execute = new QPushButton(_("Execute"));
    m_execute->setObjectName(QStringLiteral("btnExecute"));
    m_execute->setToolTip(_("Run the given SQL command."));
    // Neither default nor auto-default, so Enter in the dialog never presses Execute.
    m_execute->setDefault(false);
    m_execute->setAutoDefault(false);
    m_query = new QPushButton(_("Query"));
    m_query->setObjectName(QStringLiteral("btnQuery"));
    m_query->setVisible(false);
    m_script = new QPushButton(_("Script"));
    m_script->setObjectName(QStringLiteral("btnScript"));
    m_script->setToolTip(_("Run the given text as a script of statements."));
    m_query->setToolTip(_("Run the given query."));
    m_script->setAutoDefault(false);
    buttons->addWidget(m_execute);
    buttons->addWidget(m_query);
    buttons->addWidget(m_script);
    buttons->addStretch(1);
    topLayout->addLayout(buttons);

    auto* bottom = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto* filterRow = new QHBoxLayout;
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("edFilter"));
    m_filter->setPlaceholderText(toolkitText(QStringLiteral("FilterBoxHint"), _("Filter rows")));
    m_filter->setClearButtonEnabled(true);
    m_filterNotice = new QLabel;
    m_filterNotice->setObjectName(QStringLiteral("lblFilterNotice"));
    m_filterNotice->setVisible(false);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_filterNotice);
    bottomLayout->addLayout(filterRow);

    m_model = new LazyQueryModel(this);
    m_proxy = new ResultFilterModel(this);
    // The grid shows the proxy, which filters the rows LazyQueryModel has fetched so far.
    m_proxy->setSourceModel(m_model);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("gridResult"));
    m_grid->setModel(m_proxy);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Columns are sized to the rows on the screen, not to every row fetched so far.
    m_grid->horizontalHeader()->setResizeContentsPrecision(0);
    bottomLayout->addWidget(m_grid, 1);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(top);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    m_panel1 = new QLabel;
    m_panel1->setObjectName(QStringLiteral("panelState"));
    m_panel1->setFixedWidth(100);
    m_panel2 = new QLabel;
    m_panel2->setObjectName(QStringLiteral("panelDetail"));
    m_panel2->setMinimumWidth(50);
    // The detail is shown on one line, cut to the panel's width; the whole text is its tool tip.
    m_panel2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // eventFilter redoes the cut text whenever the panel changes size.
    m_panel2->installEventFilter(this);
    status->addWidget(m_panel1);
    status->addWidget(m_panel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);

    // Any edit clears the detail and marks the text as changed, so the status of the last run no
    // longer stands for the new text.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { setStatus(QString(), _("changed")); });
    connect(m_execute, &QPushButton::clicked, this, &TfrmBrowser::btnExecuteClick);
    connect(m_script, &QPushButton::clicked, this, &TfrmBrowser::btnScriptClick);
    // A filter looks at every row: while it is set, the rest of the result is fetched batch
    // by batch between events, since rows that do not match never make the grid scroll.
    m_filterFetch = new QTimer(this);
    m_filterFetch->setSingleShot(true);
    m_filterFetch->setInterval(0);
    connect(m_filterFetch, &QTimer::timeout, this, [this] {
        // The timer stops once the filter is cleared or every row is fetched; otherwise it fetches
        // one batch and re-arms with a zero interval, letting events run between batches.
        if (m_filter->text().isEmpty() || !m_model->canFetchMore(QModelIndex()))
            return;
        m_model->fetchMore(QModelIndex());
        m_filterFetch->start();
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_proxy->setFilterText(text);
        updateFilterNotice();
    });
    // Every change to the fetched rows refreshes the notice, and updateFilterNotice restarts the
    // background fetch while rows remain.
    connect(m_model, &LazyQueryModel::rowsInserted, this, &TfrmBrowser::updateFilterNotice);
    connect(m_model, &LazyQueryModel::rowsRemoved, this, &TfrmBrowser::updateFilterNotice);
    connect(m_model, &LazyQueryModel::modelReset, this, &TfrmBrowser::updateFilterNotice);
    connect(m_model, &LazyQueryModel::fetchedAll, this, &TfrmBrowser::updateFilterNotice);
    connect(m_model, &LazyQueryModel::fetchFailed, this, &TfrmBrowser::fetchFailed);
}

TfrmBrowser::~TfrmBrowser() = default;

QString TfrmBrowser::statusText() const { return m_panel1->text(); }
QString TfrmBrowser::detailText() const { return m_detail; }

bool TfrmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel2 && event->type() == QEvent::Resize)
        showDetail();
    return QDialog::eventFilter(watched, event);
}

void TfrmBrowser::showDetail()
{
    QString line = m_detail;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Line ends become blanks and runs of blanks shrink to one, then the text is cut with an
    // ellipsis to the panel's current width; m_detail keeps it whole.
    m_panel2->setText(m_panel2->fontMetrics().elidedText(line.simplified(), Qt::ElideRight, m_panel2->width()));
}

void TfrmBrowser::showEvent(QShowEvent* event)
{
    // Centres the dialog on its parent's frame each time it is shown; without a parent the default
    // placement stays.
    if (QWidget* main = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TfrmBrowser::setStatus(const QString& state, const QString& detail)
{
    m_panel1->setText(state);
    m_detail = detail;
    m_panel2->setToolTip(detail);
    showDetail();
}

void TfrmBrowser::showException(const QString& text)
{
    setStatus(_("error"), text);
    m_prompt.showError(text, _("Exception"));
}

void TfrmBrowser::fetchFailed(const QString& text)
{
    if (m_openingQuery) {
        // The first rows belong to opening the query: runAsQuery() reports it.
        m_openError = text;
        return;
    }
    // Fetching while the grid scrolls: the box waits until the view has finished.
    setStatus(_("error"), text);
    QMetaObject::invokeMethod(
        this, [this, text] { m_prompt.showError(text, _("Exception")); }, Qt::QueuedConnection);
}

void TfrmBrowser::updateFilterNotice()
{
    // Matching rows can be missing only while a filter is set and rows remain unfetched; the
    // notice then shows and the idle fetch timer starts.
    const bool partial = !m_filter->text().isEmpty() && !m_model->allFetched();
    m_filterNotice->setText(partial ? _("filtering the rows fetched so far") : QString());
    m_filterNotice->setVisible(partial);
    if (partial && !m_filterFetch->isActive())
        m_filterFetch->start();
}

QString TfrmBrowser::typedStatement(const QString& input)
{
    // One statement is typed here; a closing terminator, as in a script, is not part of it.
    QString text = input;
    // Trace: 'SELECT 1 ; ' loses its trailing blanks, then the ';', leaving 'SELECT 1 '; only one
    // ';' goes, so 'x;;' becomes 'x;'.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

void TfrmBrowser::btnExecuteClick()
{
    // The query of the last run closes; its columns stay until a different query runs.
    m_model->close();
    setStatus(_("running..."), QString());
    // The state shows at once; the rest of the window is painted by the events below.
    m_panel1->parentWidget()->repaint();
    // User input is held back, so a second click cannot start another run during this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QString text = typedStatement(m_input->toPlainText());
    if (!m_db || !m_db->isConnected()) {
        showException(_("No connection to the database!\n"));
        return;
    }
    std::unique_ptr<FbStatement> statement;
    try {
        // Preparing already throws FbError for faulty SQL; the catch below reports it in the
        // status bar and a box.
        statement = std::make_unique<FbStatement>(m_db->taGraficInterface(), text);
        // COMMIT and ROLLBACK act on the main transaction and keep it open; SET TRANSACTION
        // is refused.
        if (TransactionControl::runInstead(*statement, m_db->taGraficInterface())) {
            setStatus(_("ready"), QString());
            return;
        }
        if (!statement->hasCursor()) {
            // A statement without rows runs here, and the statement is destroyed when this method
            // returns.
            statement->execute();
            setStatus(_("ready"), QString());
            return;
        }
    } catch (const FbError& error) {
        showException(error.text());
        return;
    }
    // A statement that returns rows is shown as a query.
    runAsQuery(text, std::move(statement));
}

void TfrmBrowser::runAsQuery(const QString& text, std::unique_ptr<FbStatement> query)
{
    // Only a different text clears the model, so running the same query again can keep its columns
    // and their widths.
    if (text != m_lastQuery)
        m_model->clear();
    try {
        // Executed before setQuery, so an error opening the cursor leaves the model closed or
        // cleared.
        query->execute();
    } catch (const FbError& error) {
        showException(error.text());
        return;
    }
    // setQuery fetches the first rows; a fetch error meanwhile comes through fetchFailed, which
    // only stores it while this flag is set.
    m_openingQuery = true;
    m_openError.clear();
    const bool keptColumns = m_model->setQuery(std::move(query));
    m_openingQuery = false;
    m_lastQuery = text;
    // clear() left m_openError null, so a non-null text means fetchFailed reported during
    // setQuery.
    if (!m_openError.isNull()) {
        showException(m_openError);
        return;
    }
    if (!keptColumns) {
        // New columns: sized to the rows on the first screen, none wider than 300 pixels.
        m_grid->resizeColumnsToContents();
        // Trace: a column measured at 450 pixels is set to 300; one at 120 stays at 120.
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->setColumnWidth(c, qMin(m_grid->columnWidth(c), 300));
    }
    setStatus(_("ready"), QString());
}

void TfrmBrowser::btnScriptClick()
{
    const QString path = m_prompt.chooseOpenFile(_("Script"), QString(),
                                                 {_("SQL scripts (*.sql)"), _("All files (*)")});
    // An empty path means no file was chosen, and nothing runs.
    if (path.isEmpty())
        return;
    if (!m_db || !m_db->isConnected()) {
        m_prompt.showError(_("No connection to the database!\n"));
        return;
    }
    // The script may change or drop what the last query reads: its cursor closes first.
    m_model->close();
    setStatus(_("running..."), QString());
    repaint();
    ScriptRunner runner(m_db->taGraficInterface());
    // Shows e.g. '200 / 731' in the detail panel and lets paint events through so it appears
    // during the run; user input waits.
    runner.setProgress([this](int done, int total) {
        setStatus(_("running..."), QStringLiteral("%1 / %2").arg(done).arg(total));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const ScriptResult result = runner.runFile(path);
    // The status panel gets errorText alone, while the box gets message(), which adds the line and
    // the statement.
    if (result.ok) {
        setStatus(_("ready"), QString());
        m_prompt.showMessage(QStringLiteral(
            "Script successfully executed(OK)\rPlease reopen current database to accept changes!"));
    } else {
        setStatus(_("error"), result.errorText);
        m_prompt.showError(result.message());
    }
}
