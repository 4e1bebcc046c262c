/*
 * Builds the job editor window in three columns and wires its buttons and views to the JobModel
 * and to TEditForm's click handlers; as the model's JobView it creates and paints bolt markers
 * through the picture panel. The build order matters: the left column makes the renumbering and
 * prefix rows that the constructor and buildCentre fill, and buildCentre makes the "edit job
 * properties" button that buildRightColumn finds by name and places. fitColumns narrows the left
 * column as the window narrows. The destructor detaches the model from its views and deletes the
 * child widgets while the model still exists.
 */
#include "jobeditor/ui/TEditForm.h"

#include "jobeditor/ui/EditFormTips.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobUndoHistory.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/DescriptionMemo.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/JobSheetCommand.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/PropertyView.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/StageLegend.h"
#include "sequence/ui/TAblaufForm.h"
#include "station/TextEntry.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Each button gets its object name and the tip looked up by that name. Auto-default is off because
// in a QDialog an auto-default button turns into the default button when it has the focus and is
// then pressed by Enter.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(editFormTip(name));
    b->setAutoDefault(false);
    return b;
}

// The side columns: the right one as wide as the sequence frame needs, the left one
// narrower in a narrow window so that the operations grid keeps its value columns.
constexpr int leftColumnWidth = 270;
// The left column's width when the window is at its least width; it is 55 pixels below
// leftColumnWidth.
constexpr int leftColumnLeast = 215;
constexpr int rightColumnWidth = 257;
// The same sizes as the window's first size and least size; fitColumns reaches the full left width
// at standardWidth.
constexpr int standardWidth = 1046;
constexpr int leastWidth = 865;

} // namespace

TEditForm::TEditForm(TDBModule& db, Prompt& prompt, const ProgramSettings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_prompt(prompt), m_settings(settings),
      m_model(std::make_unique<JobModel>(db, settings))
{
    setObjectName(QStringLiteral("EditForm"));
    setWindowTitle(_("Tightening job editor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(1046, 712);
    setMinimumSize(865, 637);
    // From here on the model creates and paints its markers through createMarker and paintMarker
    // below.
    m_model->setView(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Kept in m_leftColumn because fitColumns later changes its fixed width.
    m_leftColumn = buildLeftColumn();
    layout->addWidget(m_leftColumn);
    layout->addWidget(buildCentre(), 1);
    layout->addWidget(buildRightColumn());
    // The renumbering controls take the left column as their parent and go into the row that
    // buildLeftColumn left empty for them.
    m_renumberRow->addWidget(buildRenumbering(m_leftColumn));
    // Widgets held back while renumbering by clicks. The "delete all" button is found by its
    // object name because no pointer to it is kept. The action view's parent is the right column's
    // lower part, with its description and buttons.
    m_waitWhileRenumbering = {m_boltList, m_taskView, m_stageSelector, m_deleteTaskButton,
                              findChild<QPushButton*>(QStringLiteral("btnDeleteAll")), m_taskPrefix, m_strip,
                              m_actionView->parentWidget(), m_jobPanel};
    // The least width leaves the operation names their least room beside the value columns,
    // whose captions are wider in some languages.
    const int centreLeast = m_operationsGrid->sizeHint().width();
    // Worked example: if the grid's size hint were 300 wide, this gives 215 + 300 + 257 + 16 + 8 =
    // 796, and 865 stays the least width; a wider grid raises it.
    setMinimumWidth(qMax(leastWidth, leftColumnLeast + centreLeast + rightColumnWidth + 4 * layout->spacing()
                                         + layout->contentsMargins().left() + layout->contentsMargins().right()));
    // Runs after the least width is set, since fitColumns derives the column width from
    // minimumWidth.
    fitColumns();

    connect(m_model.get(), &JobModel::actionDescriptionShown, m_description, &DescriptionMemo::showText);
    connect(m_model.get(), &JobModel::boltListFocus, m_boltList, &BoltList::followDataSet);
    buildShortcuts();
}

TEditForm::~TEditForm()
{
    // The records' markers go before the picture panel that holds them, and every view
    // (the sequence frame's too, whose host the model is) before the model they show.
    m_model->ClearMarkers();
    // Changes stop being watched and the undo history goes before the model is detached from this
    // view and from the sequence frame.
    watchChanges(false);
    m_history.reset();
    m_model->setView(nullptr);
    m_model->setFrame(nullptr);
    // Members are destroyed before the QDialog base class would delete the child widgets; deleting
    // them here means no view outlives the model it shows.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* TEditForm::buildLeftColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("leftColumn"));
    // Only a starting width: fitColumns sets it again at each resize.
    column->setFixedWidth(leftColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, column);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    auto* caption = new QLabel(_("Tasks"), top);
    caption->setObjectName(QStringLiteral("tasksCaption"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    topLayout->addWidget(caption);
    m_boltList = new BoltList(*m_model, m_prompt, m_settings.POSITION_ENCODER_IN_USE, top);
    topLayout->addWidget(m_boltList);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_taskView = new PropertyView(m_model->taskProperties(), m_prompt, bottom);
    m_taskView->setObjectName(QStringLiteral("taskProperties"));
    // The lambda captures rows by value, so the choices follow the task rows as they are at this
    // point. The rows listed in rows.operation get a drop-down of the operation names, and every
    // other row is free text; a negative entry never matches.
    const JobModel::TaskRows& rows = m_model->taskRows();
    m_taskView->setChoices([this, rows](int row) {
        for (int operationRow : rows.operation) {
            if (row == operationRow && row >= 0)
                return m_model->operationNames();
        }
        return QStringList();
    });
    bottomLayout->addWidget(m_taskView, 1);
    m_stageSelector = new QComboBox(bottom);
    m_stageSelector->setObjectName(QStringLiteral("stageSelector"));
    // The item data holds the stage code that fillStageSelector stored: -2 for all steps, or a
    // stage number.
    connect(m_stageSelector, &QComboBox::activated, this,
            [this](int index) { m_model->setStageView(m_stageSelector->itemData(index).toInt()); });
    bottomLayout->addWidget(m_stageSelector);
    // Left empty here; the constructor adds the renumbering button to it after the centre is
    // built.
    m_renumberRow = new QHBoxLayout;
    bottomLayout->addLayout(m_renumberRow);
    // The row of the "Task prefix" of new bolts' names; the centre fills it.
    m_prefixRow = new QHBoxLayout;
    bottomLayout->addLayout(m_prefixRow);
    auto* buttons = new QHBoxLayout;
    QPushButton* remove = button(_("delete"), "btnDeleteTask", bottom);
    connect(remove, &QPushButton::clicked, this, &TEditForm::deleteTaskClick);
    // Kept so that renumbering can hold this button back.
    m_deleteTaskButton = remove;
    QPushButton* removeAll = button(_("delete all"), "btnDeleteAll", bottom);
    connect(removeAll, &QPushButton::clicked, this, &TEditForm::deleteAllClick);
    buttons->addWidget(remove);
    buttons->addWidget(removeAll);
    bottomLayout->addLayout(buttons);

    splitter->addWidget(top);
    splitter->addWidget(bottom);
    // The bolt list and the task properties start with equal shares of the height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    fillStageSelector();
    return column;
}

QWidget* TEditForm::buildCentre()
{
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centre"));
    m_centre = centre;
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    m_imageArea = new QWidget(centre);
    m_imageArea->setObjectName(QStringLiteral("imageArea"));
    // The filter relays the picture panel and the renumbering hint whenever the image area changes
    // size.
    m_imageArea->installEventFilter(this);
    m_imagePanel = new ImagePanel(*m_model, m_prompt, m_imageArea);
    connect(m_imagePanel, &ImagePanel::changeImageRequested, this, &TEditForm::changeImageClick);

    // The job property panel floats over the lower half of the picture (see layoutImagePanel) and
    // stays hidden until it is asked for.
    m_jobPanel = new QFrame(m_imageArea);
    m_jobPanel->setObjectName(QStringLiteral("jobPropertyPanel"));
    m_jobPanel->setFrameShape(QFrame::Panel);
    m_jobPanel->setFrameShadow(QFrame::Raised);
    m_jobPanel->setAutoFillBackground(true);
    auto* jobLayout = new QVBoxLayout(m_jobPanel);
    auto* jobView = new PropertyView(m_model->jobProperties(), m_prompt, m_jobPanel);
    jobView->setObjectName(QStringLiteral("jobProperties"));
    jobLayout->addWidget(jobView);
    QPushButton* close = button(_("Close"), "btnCloseJobProperties", m_jobPanel);
    connect(close, &QPushButton::clicked, m_jobPanel, &QWidget::hide);
    jobLayout->addWidget(close, 0, Qt::AlignRight);
    m_jobPanel->hide();

    auto* strip = new QWidget(centre);
    strip->setObjectName(QStringLiteral("operationStrip"));
    m_strip = strip;
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(4);
    m_operationsGrid = new OperationsGrid(m_model->operations(), m_prompt, m_settings, strip);
    connect(m_operationsGrid, &OperationsGrid::operationPickRequested, this, &TEditForm::pickOperationClick);
    connect(m_operationsGrid, &OperationsGrid::toolPickRequested, this, &TEditForm::pickToolClick);
    stripLayout->addWidget(m_operationsGrid, 1);
    // The grid takes the strip's whole width; its buttons stand in a row under it.
    auto* buttons = new QHBoxLayout;
    QPushButton* add = button(_("new operation"), "btnNewOperation", strip);
    connect(add, &QPushButton::clicked, this, &TEditForm::newOperationClick);
    QPushButton* remove = button(_("delete operation"), "btnDeleteOperation", strip);
    connect(remove, &QPushButton::clicked, this, &TEditForm::deleteOperationClick);
    QPushButton* rework = button(_("add rework"), "btnAddRework", strip);
    connect(rework, &QPushButton::clicked, this, &TEditForm::addReworkClick);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(rework);
    buttons->addStretch();
    buildUndo(buttons, strip);
    // The label and the field are made here, but they stand in the left column's prefix row.
    m_prefixRow->addWidget(new QLabel(_("Task prefix"), strip));
    m_taskPrefix = new QLineEdit(QStringLiteral("S"), strip);
    m_taskPrefix->setObjectName(QStringLiteral("taskPrefix"));
    m_taskPrefix->setMaxLength(16);
    // A text that TextEntry accepts becomes the model's prefix. Otherwise the field goes back to
    // the last accepted prefix, with its signals blocked so that the restore does not run this
    // handler again, and the problem is shown.
    connect(m_taskPrefix, &QLineEdit::textChanged, this, [this](const QString& text) {
        // New bolts are named with it: a character the code page lacks is refused.
        const QString problem = TextEntry::problem(text, m_taskPrefix->maxLength(), &m_model->codec(), _("Task prefix"));
        if (problem.isEmpty()) {
            m_model->taskPrefix = text;
            return;
        }
        {
            const QSignalBlocker quiet(m_taskPrefix);
            m_taskPrefix->setText(m_model->taskPrefix);
        }
        m_prompt.showError(problem);
    });
    m_prefixRow->addWidget(m_taskPrefix, 1);
    // "edit job properties" stands beside "change image" in the right column: both are about
    // the job as a whole.
    QPushButton* jobProperties = button(_("edit job properties"), "btnEditJobProperties", this);
    connect(jobProperties, &QPushButton::clicked, this, &TEditForm::editJobPropertiesClick);
    stripLayout->addLayout(buttons);

    // The planner shares the height between the picture and the grid; both grow with the
    // window.
    m_centreSplitter = new QSplitter(Qt::Vertical, centre);
    m_centreSplitter->setObjectName(QStringLiteral("centreSplitter"));
    // Neither the picture nor the grid can be collapsed; together with the least heights of 120
    // and 150, both stay in view.
    m_centreSplitter->setChildrenCollapsible(false);
    m_centreSplitter->addWidget(m_imageArea);
    m_centreSplitter->addWidget(strip);
    m_centreSplitter->setStretchFactor(0, 3);
    m_centreSplitter->setStretchFactor(1, 2);
    // The first split of the height, 400 to 300; after that the stretch factors share any extra
    // height 3:2.
    m_centreSplitter->setSizes({400, 300});
    m_imageArea->setMinimumHeight(120);
    strip->setMinimumHeight(150);
    layout->addWidget(m_centreSplitter);
    return centre;
}

QWidget* TEditForm::buildRightColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("rightColumn"));
    column->setFixedWidth(rightColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, column);

    m_sequenceForm = new TAblaufForm(*m_model, m_prompt, m_settings, splitter);
    // The model gets the sequence frame here; the destructor takes it back with setFrame(nullptr).
    m_model->setFrame(&m_sequenceForm->frame());
    // CheckTorque is shown only with NACHANZUG, just as fillStageSelector offers stage 1 only
    // then.
    QList<int> stages{Stage::PreTorque, Stage::FinalTorque};
    if (m_settings.NACHANZUG)
        stages.append(Stage::CheckTorque);
    m_stageLegend = new StageLegend(m_sequenceForm->styles(), stages, column);
    layout->addWidget(m_stageLegend);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_actionView = new PropertyView(m_model->actionProperties(), m_prompt, bottom);
    m_actionView->setObjectName(QStringLiteral("actionProperties"));
    bottomLayout->addWidget(m_actionView, 1);
    bottomLayout->addWidget(new QLabel(_("Action description:"), bottom));
    m_description = new DescriptionMemo(m_prompt, bottom);
    // The typed description goes to the action that has the focus in the sequence frame.
    connect(m_description, &DescriptionMemo::textEdited, this,
            [this](const QString& text) { m_model->frame().SetFocusedDescription(text); });
    bottomLayout->addWidget(m_description);
    QPushButton* change = button(_("change image"), "btnChangeImage", bottom);
    connect(change, &QPushButton::clicked, this, &TEditForm::changeImageClick);
    auto* jobRow = new QHBoxLayout;
    jobRow->addWidget(change);
    jobRow->addWidget(findChild<QPushButton*>(QStringLiteral("btnEditJobProperties")));
    bottomLayout->addLayout(jobRow);
    // "job sheet…": the job as the editor holds it, to a PDF file or the printer.
    QPushButton* sheet = button(_("job sheet…"), "btnJobSheet", bottom);
    // Each menu entry builds a new JobSheetCommand when it is chosen and passes it the current
    // model together with whether the job differs from what was opened.
    sheet->setMenu(JobSheetCommand::makeMenu(
        sheet,
        [this] { JobSheetCommand(m_db, m_prompt, m_settings, this).saveEditedJob(*m_model, jobChanged()); },
        [this] { JobSheetCommand(m_db, m_prompt, m_settings, this).printEditedJob(*m_model, jobChanged()); }));
    bottomLayout->addWidget(sheet);
    auto* closing = new QHBoxLayout;
    QPushButton* cancel = button(_("cancel"), "btnCancel", bottom);
    connect(cancel, &QPushButton::clicked, this, &TEditForm::cancelClick);
    QPushButton* save = button(_("save"), "btnSave", bottom);
    connect(save, &QPushButton::clicked, this, &TEditForm::saveClick);
    m_saveButton = save;
    closing->addWidget(cancel);
    closing->addWidget(save);
    bottomLayout->addLayout(closing);

    splitter->addWidget(m_sequenceForm);
    splitter->addWidget(bottom);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({420, 280});
    layout->addWidget(splitter);
    return column;
}

// The item data are the stage codes for setStageView: -2 for all steps, then -1, 0 and, with
// NACHANZUG, 1. setCurrentIndex does not emit activated, so the model's stage view is not changed
// here.
void TEditForm::fillStageSelector()
{
    m_stageSelector->clear();
    m_stageSelector->addItem(_("all steps"), -2);
    m_stageSelector->addItem(JobModel::stageName(-1), -1);
    m_stageSelector->addItem(JobModel::stageName(0), 0);
    if (m_settings.NACHANZUG)
        m_stageSelector->addItem(JobModel::stageName(1), 1);
    m_stageSelector->setCurrentIndex(0);
}

bool TEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // While renumbering, events for held-back widgets are swallowed before any other handling.
    if (heldBackWhileRenumbering(watched, event))
        return true;
    if (watched == m_imageArea && event->type() == QEvent::Resize) {
        layoutImagePanel();
        // The hint spans the top of the image area at the height its text needs for that width.
        if (m_renumberHint && m_renumberHint->isVisible())
            m_renumberHint->setGeometry(0, 0, m_imageArea->width(), m_renumberHint->heightForWidth(m_imageArea->width()));
    }
    return QDialog::eventFilter(watched, event);
}

void TEditForm::resizeEvent(QResizeEvent* event)
{
    // The columns are fitted before the base class handles the resize.
    fitColumns();
    QDialog::resizeEvent(event);
}

// From the standard width (1046) up the left column has its full width; down to the least width
// it gives up to 55 pixels to the centre.
void TEditForm::fitColumns()
{
    // least is capped at 1045, so the divisor below is at least 1. Example with a least width of
    // 865 and a width of 950: spare = 85, and left = 215 + 55 * 85 / 181 = 215 + 25 = 240; at 1046
    // or wider spare = 181 and left = 270.
    const int least = qMin(minimumWidth(), standardWidth - 1);
    const int spare = qBound(0, width() - least, standardWidth - least);
    const int left = leftColumnLeast + (leftColumnWidth - leftColumnLeast) * spare / (standardWidth - least);
    // The width is set only when it changes, which spares a relayout on each resize; the null
    // check covers resizes that come before the left column exists.
    if (m_leftColumn && m_leftColumn->width() != left)
        m_leftColumn->setFixedWidth(left);
}

void TEditForm::layoutImagePanel()
{
    const QRect panel = MarkerGeometry::imagePanelRect(m_imageArea->width(), m_imageArea->height());
    m_imagePanel->setGeometry(panel);
    // The job panel covers the lower half of the picture panel: for a panel with top 0 and height
    // 300, top = 150 and the height is 299 + 1 - 150 = 150.
    const int top = panel.top() + panel.height() / 2;
    m_jobPanel->setGeometry(panel.left(), top, panel.width(), panel.bottom() + 1 - top);
    // Markers are redrawn only while a job is open.
    if (m_open)
        m_model->RedrawMarkers();
}

// The marker is made by the picture panel, and the unique_ptr passes its ownership to the caller.
std::unique_ptr<QObject> TEditForm::createMarker(tSST& record)
{
    return m_imagePanel->createMarker(record);
}

void TEditForm::paintMarker(tSST& record, bool selected)
{
    m_imagePanel->paintMarker(record, selected);
}
