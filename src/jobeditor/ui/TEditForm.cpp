#include "jobeditor/ui/TEditForm.h"

#include "jobeditor/ui/EditFormTips.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/DescriptionMemo.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/PropertyView.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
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

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(editFormTip(name));
    b->setAutoDefault(false);
    return b;
}

// The least height of the strip under the picture: the operations grid and its buttons.
// The strip takes whatever height the picture, as wide as the centre, leaves.
constexpr int operationStripHeight = 190;
constexpr int centreSpacing = 4;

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
    m_model->setView(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(buildCentre(), 1);
    layout->addWidget(buildRightColumn());

    connect(m_model.get(), &JobModel::actionDescriptionShown, m_description, &DescriptionMemo::showText);
    connect(m_model.get(), &JobModel::boltListFocus, m_boltList, &BoltList::followDataSet);
    buildShortcuts();
}

TEditForm::~TEditForm()
{
    // The records' markers go before the picture panel that holds them, and every view
    // (the sequence frame's too, whose host the model is) before the model they show.
    m_model->ClearMarkers();
    m_model->setView(nullptr);
    m_model->setFrame(nullptr);
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

QWidget* TEditForm::buildLeftColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("leftColumn"));
    column->setFixedWidth(270);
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
    connect(m_stageSelector, &QComboBox::activated, this,
            [this](int index) { m_model->setStageView(m_stageSelector->itemData(index).toInt()); });
    bottomLayout->addWidget(m_stageSelector);
    auto* buttons = new QHBoxLayout;
    QPushButton* remove = button(_("delete"), "btnDeleteTask", bottom);
    connect(remove, &QPushButton::clicked, this, &TEditForm::deleteTaskClick);
    m_deleteTaskButton = remove;
    QPushButton* removeAll = button(_("delete all"), "btnDeleteAll", bottom);
    connect(removeAll, &QPushButton::clicked, this, &TEditForm::deleteAllClick);
    buttons->addWidget(remove);
    buttons->addWidget(removeAll);
    bottomLayout->addLayout(buttons);

    splitter->addWidget(top);
    splitter->addWidget(bottom);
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
    centre->installEventFilter(this);
    m_centre = centre;
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(centreSpacing);

    m_imageArea = new QWidget(centre);
    m_imageArea->setObjectName(QStringLiteral("imageArea"));
    m_imageArea->installEventFilter(this);
    m_imagePanel = new ImagePanel(*m_model, m_prompt, m_imageArea);
    connect(m_imagePanel, &ImagePanel::changeImageRequested, this, &TEditForm::changeImageClick);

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
    layout->addWidget(m_imageArea, 1);

    auto* strip = new QWidget(centre);
    strip->setObjectName(QStringLiteral("operationStrip"));
    strip->setFixedHeight(operationStripHeight);
    m_strip = strip;
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_operationsGrid = new OperationsGrid(m_model->operations(), m_prompt, m_settings, strip);
    connect(m_operationsGrid, &OperationsGrid::operationPickRequested, this, &TEditForm::pickOperationClick);
    connect(m_operationsGrid, &OperationsGrid::toolPickRequested, this, &TEditForm::pickToolClick);
    stripLayout->addWidget(m_operationsGrid, 1);
    auto* buttons = new QVBoxLayout;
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
    buttons->addWidget(new QLabel(_("Task prefix"), strip));
    m_taskPrefix = new QLineEdit(QStringLiteral("S"), strip);
    m_taskPrefix->setObjectName(QStringLiteral("taskPrefix"));
    m_taskPrefix->setMaxLength(16);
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
    buttons->addWidget(m_taskPrefix);
    QPushButton* jobProperties = button(_("edit job properties"), "btnEditJobProperties", strip);
    connect(jobProperties, &QPushButton::clicked, this, &TEditForm::editJobPropertiesClick);
    buttons->addWidget(jobProperties);
    stripLayout->addLayout(buttons);
    layout->addWidget(strip);
    return centre;
}

QWidget* TEditForm::buildRightColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("rightColumn"));
    column->setFixedWidth(257);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, column);

    m_sequenceForm = new TAblaufForm(*m_model, m_prompt, m_settings, splitter);
    m_model->setFrame(&m_sequenceForm->frame());

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    m_actionView = new PropertyView(m_model->actionProperties(), m_prompt, bottom);
    m_actionView->setObjectName(QStringLiteral("actionProperties"));
    bottomLayout->addWidget(m_actionView, 1);
    bottomLayout->addWidget(new QLabel(_("Action description:"), bottom));
    m_description = new DescriptionMemo(m_prompt, bottom);
    connect(m_description, &DescriptionMemo::textEdited, this,
            [this](const QString& text) { m_model->frame().SetFocusedDescription(text); });
    bottomLayout->addWidget(m_description);
    QPushButton* change = button(_("change image"), "btnChangeImage", bottom);
    connect(change, &QPushButton::clicked, this, &TEditForm::changeImageClick);
    bottomLayout->addWidget(change);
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
    if (watched == m_imageArea && event->type() == QEvent::Resize)
        layoutImagePanel();
    if (watched == m_centre && event->type() == QEvent::Resize) {
        const int pictureHeight = int(m_centre->width() * 0.75);
        m_strip->setFixedHeight(qMax(operationStripHeight, m_centre->height() - centreSpacing - pictureHeight));
    }
    return QDialog::eventFilter(watched, event);
}

void TEditForm::layoutImagePanel()
{
    const QRect panel = MarkerGeometry::imagePanelRect(m_imageArea->width(), m_imageArea->height());
    m_imagePanel->setGeometry(panel);
    const int top = panel.top() + panel.height() / 2;
    m_jobPanel->setGeometry(panel.left(), top, panel.width(), panel.bottom() + 1 - top);
    if (m_open)
        m_model->RedrawMarkers();
}

std::unique_ptr<QObject> TEditForm::createMarker(tSST& record)
{
    return m_imagePanel->createMarker(record);
}

void TEditForm::paintMarker(tSST& record, bool selected)
{
    m_imagePanel->paintMarker(record, selected);
}
