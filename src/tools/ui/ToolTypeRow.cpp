/*
 * Builds one tool type's widget: a header holding an expand button, the bold type name and a
 * script editor, over a tool grid that has its own DataController, ToolListModel and ToolListView.
 * The controller starts with four fixed columns; the tool source is attached from outside and read
 * back through source(). The focused tool survives a model reset: modelAboutToBeReset stores its
 * tool number and row, modelReset puts the focus back, m_restoringFocus keeps the grid's
 * current-changed handler quiet meanwhile, and a single focusedToolChanged follows. The row of
 * tools without a type never shows its script.
 */
#include "tools/ui/ToolTypeRow.h"

#include "base/Translation.h"
#include "base/ui/Palette.h"
#include "datasource/DataController.h"
#include "datasource/TPolymorphDataSource.h"
#include "tools/ToolListModel.h"
#include "tools/ui/ScriptEdit.h"
#include "tools/ui/ToolListView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The fixed columns of a tool list, bound to TOOL fields by their alternate captions.
void addFixedColumns(DataController& detail)
{
    GridColumn channel;
    channel.caption = _(" Tool ");
    channel.alternateCaption = QStringLiteral("TOOL");
    channel.valueType = QStringLiteral("Integer");
    channel.width = 48;
    detail.addColumn(channel);
    GridColumn type;
    type.caption = QStringLiteral("TYP");
    type.alternateCaption = QStringLiteral("TYP");
    type.valueType = QStringLiteral("Integer");
    type.visible = false;
    detail.addColumn(type);
    // Two of the four columns are hidden (TYP and this NAME); the visible "Name" column is bound
    // to SHORT. Both name columns take at most 16 characters.
    GridColumn hiddenName;
    hiddenName.caption = QStringLiteral("NAME");
    hiddenName.alternateCaption = QStringLiteral("Name");
    hiddenName.maxLength = 16;
    hiddenName.visible = false;
    detail.addColumn(hiddenName);
    GridColumn name;
    name.caption = _("Name");
    name.alternateCaption = QStringLiteral("SHORT");
    name.width = 80;
    name.maxLength = 16;
    name.headerCentred = true;
    detail.addColumn(name);
}

} // namespace

ToolTypeRow::ToolTypeRow(int typeId, QWidget* parent) : QFrame(parent), m_typeId(typeId)
{
    // The "without type" row gets a fixed object name; every other row gets its type id in its
    // name.
    setObjectName(typeId == TPolymorphDataSource::WithoutType ? QStringLiteral("toolTypeNone")
                                                               : QStringLiteral("toolType%1").arg(typeId));
    setFrameShape(QFrame::NoFrame);

    m_expander = new QToolButton(this);
    m_expander->setObjectName(QStringLiteral("expander"));
    m_expander->setAutoRaise(true);
    m_expander->setArrowType(Qt::RightArrow);
    // The button takes no focus, so Tab moves only through the script edit and the grid.
    m_expander->setFocusPolicy(Qt::NoFocus);
    m_expander->setToolTip(_("show or hide the tools of this tool type"));
    // Only the wanted state is emitted; the arrow and the grid change when the list calls
    // setExpanded.
    connect(m_expander, &QToolButton::clicked, this, [this] { emit expandToggled(!m_expanded); });

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("typeName"));
    // A starting width only; setName sets the width the name needs.
    m_name->setFixedWidth(150);
    m_name->setContentsMargins(6, 2, 6, 2);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setAutoFillBackground(true);

    m_script = new ScriptEdit(this);
    // Hidden until setScriptVisible shows it.
    m_script->setVisible(false);
    connect(m_script, &ScriptEdit::focused, this, &ToolTypeRow::activated);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("typeHeader"));
    header->setAutoFillBackground(true);
    QPalette colours = header->palette();
    colours.setColor(QPalette::Window, Palette::captionGradient());
    header->setPalette(colours);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 1, 4, 1);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(m_expander);
    headerLayout->addWidget(m_name);
    headerLayout->addWidget(m_script, 1);
    headerLayout->addStretch();

    m_detail = new DataController(this);
    addFixedColumns(*m_detail);
    m_model = new ToolListModel(m_detail, this);
    m_view = new ToolListView(m_detail, m_model, this);
    m_view->setObjectName(QStringLiteral("AllView"));
    m_view->setVisible(false);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // While the focus is put back after a reset, moves of the current cell emit nothing.
        if (m_restoringFocus)
            return; // told once the list is read again
        emit activated();
        emit focusedToolChanged();
    });
    // Read again, the list keeps its focused tool (or the row where it was, or the first).
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Read before the reset, while the source still holds the old records.
        m_focusBeforeReset = focusedTool();
        m_rowBeforeReset = m_view->currentIndex().row();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_restoringFocus = true;
        // If tool 7 was focused on row 5 and no longer exists after the reset, and 3 rows remain,
        // row 2 is focused; a missing TOOL column gives a negative value, and column 0 is used.
        if (m_model->rowCount() > 0 && !focusToolNumber(m_focusBeforeReset)) {
            const int row = qBound(0, m_rowBeforeReset, m_model->rowCount() - 1);
            m_view->setCurrentIndex(m_model->index(row, qMax(0, m_model->columnOfField(QStringLiteral("TOOL")))));
        }
        m_restoringFocus = false;
        // Emitted once after every reset, even when the focused tool is the same.
        emit focusedToolChanged();
    });

    auto* detailRow = new QHBoxLayout;
    detailRow->setContentsMargins(24, 0, 0, 4);
    detailRow->addWidget(m_view);
    detailRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addLayout(detailRow);
    setFocusedLook(false);
}

ToolTypeRow::~ToolTypeRow() = default;

QString ToolTypeRow::name() const
{
    return m_fullName;
}

void ToolTypeRow::setName(const QString& name)
{
    m_fullName = name;
    // The name's box is as wide as the name needs (150 pixels at least); only a name
    // longer than the widest box is cut.
    const int margins = m_name->contentsMargins().left() + m_name->contentsMargins().right();
    // Example: a 300-pixel name with 12 pixels of margins gives a width of 314; a 500-pixel name
    // is capped at 400 and elided to fit 388 pixels.
    m_name->setFixedWidth(qBound(150, m_name->fontMetrics().horizontalAdvance(name) + margins + 2, 400));
    const int room = m_name->width() - margins;
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, room));
    m_name->setToolTip(name);
}

void ToolTypeRow::setScript(const QString& script)
{
    m_scriptText = script;
    m_script->setScript(script);
}

void ToolTypeRow::setScriptVisible(bool visible)
{
    // The "without type" row keeps its script hidden whatever is asked.
    m_script->setVisible(visible && !isWithoutType());
}

bool ToolTypeRow::isWithoutType() const
{
    return m_typeId == TPolymorphDataSource::WithoutType;
}

TPolymorphDataSource* ToolTypeRow::source() const
{
    // Null while no source is attached, or when the controller's source is of another type.
    return dynamic_cast<TPolymorphDataSource*>(m_detail->source());
}

void ToolTypeRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_expander->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_view->setVisible(expanded);
}

void ToolTypeRow::setFocusedLook(bool focused)
{
    QPalette colours = m_name->palette();
    // The focused row's name gets a darker shade of the caption colour.
    colours.setColor(QPalette::Window, focused ? Palette::captionGradient().darker(125) : Palette::captionGradient());
    m_name->setPalette(colours);
    // The focused tool of another type is marked, not highlighted like the one in use.
    QPalette rows = QApplication::palette(m_view);
    if (!focused) {
        rows.setColor(QPalette::Highlight, QColor(0xD8, 0xD8, 0xD8));
        rows.setColor(QPalette::HighlightedText, Qt::black);
    }
    m_view->setPalette(rows);
}

int ToolTypeRow::focusedTool() const
{
    const TPolymorphDataSource* tools = source();
    const QModelIndex current = m_view->currentIndex();
    // No source or no current cell gives 0, as does a negative record handle below.
    if (!tools || !current.isValid())
        return 0;
    const int handle = m_model->recordHandle(current.row());
    return handle < 0 ? 0 : tools->toolOf(handle);
}

QList<int> ToolTypeRow::toolNumbers() const
{
    QList<int> numbers;
    const TPolymorphDataSource* tools = source();
    if (!tools)
        return numbers;
    // Numbers follow the source's record order; focusToolNumber takes a number's position here as
    // its model row.
    for (int i = 0; i < tools->GetRecordCount(); ++i)
        numbers << tools->toolOf(tools->GetRecordHandle(i));
    return numbers;
}

bool ToolTypeRow::focusToolNumber(int tool)
{
    // With duplicate numbers, the first match is focused.
    const int row = int(toolNumbers().indexOf(tool));
    if (row < 0)
        return false;
    const int column = qMax(0, m_model->columnOfField(QStringLiteral("TOOL")));
    m_view->setCurrentIndex(m_model->index(row, column));
    return true;
}

void ToolTypeRow::mousePressEvent(QMouseEvent* event)
{
    // Any click on the row activates it before the frame handles the press.
    emit activated();
    QFrame::mousePressEvent(event);
}
