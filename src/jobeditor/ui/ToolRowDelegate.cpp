/*
 * Draws and edits the cells of an operation's tool rows. initStyleOption builds each cell's text
 * through ToolRowTexts, which may read the database for the tool and program columns. createEditor
 * chooses an editor by column, and for the program by the tool's kind, marking it with the
 * editorKind property that setEditorData and setModelData read back. Entries that do not parse go
 * to refuse, which has RefusedEntry open the cell again. m_open follows the open editor so that
 * ToolRowsView::endEdit can end an edit itself.
 */
#include "jobeditor/ui/ToolRowDelegate.h"

#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "jobeditor/OperationRow.h"
#include "jobeditor/ToolRowTexts.h"
#include "tools/ui/TToolsForm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The kinds of program editor, kept on the editor for setModelData.
const char* const editorKind = "programEditorKind";
// Starting at 1 keeps 0, which toInt gives for an editor without the property, apart from every
// kind.
enum ProgramEditor { GwkList = 1, ProgramNumber, NoProgram };

// What a tool row's cell shows when its text cannot be read from the database.
QString toolOpError()
{
    return QStringLiteral("Error ToolOp ") + QString::number(1);
}

QVariant cell(const QModelIndex& index, int column)
{
    return index.sibling(index.row(), column).data(Qt::EditRole);
}

// The drop-down of a GWK tool's programs: number, file name and mode in three columns; the
// entry's data is the program's key. Choosing an entry ends the edit at once.
QComboBox* gwkProgramList(QWidget* parent, const QList<TToolsForm::GwkProgram>& programs, const QVariant& current,
                          const QStyledItemDelegate* delegate)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("gwkProgramEditor"));
    auto* model = new QStandardItemModel(0, 3, combo);
    model->setHorizontalHeaderLabels({QStringLiteral("Prg"), QStringLiteral("DATEINAME"), QStringLiteral("MODUS")});
    for (const TToolsForm::GwkProgram& p : programs) {
        auto* number = new QStandardItem(p.number.toString());
        number->setData(p.program, Qt::UserRole);
        model->appendRow({number, new QStandardItem(p.fileName.toString()), new QStandardItem(p.mode.toString())});
    }
    auto* view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->hide();
    view->setShowGrid(false);
    combo->setModel(model);
    combo->setView(view);
    view->setColumnWidth(0, 50);
    view->setColumnWidth(1, 100);
    view->setColumnWidth(2, 60);
    view->setMinimumWidth(50 + 100 + 60 + 4);
    // A null value, or a key that no entry holds, leaves the drop-down with no entry chosen (index
    // -1).
    const int at = current.isNull() ? -1 : combo->findData(current.toInt(), Qt::UserRole);
    combo->setCurrentIndex(at);
    // createEditor is const, so the delegate arrives const; commitData and closeEditor are its own
    // signals.
    auto* editDelegate = const_cast<QStyledItemDelegate*>(delegate);
    // activated comes only from the person's choice, not from setCurrentIndex above, so
    // positioning the current entry does not end the edit.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), editDelegate, [editDelegate, combo] {
        emit editDelegate->commitData(combo);
        emit editDelegate->closeEditor(combo);
    });
    return combo;
}

} // namespace

ToolRowDelegate::ToolRowDelegate(ToolRowTexts& texts, Prompt& prompt, std::function<TToolsForm*()> tools, QObject* parent)
    : QStyledItemDelegate(parent), m_texts(texts), m_prompt(prompt), m_tools(std::move(tools))
{
}

void ToolRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::EditRole);
    switch (index.column()) {
    case OperationRow::ToolButton:
        option->text = QStringLiteral("...");
        option->displayAlignment = Qt::AlignCenter;
        break;
    case OperationRow::ToolTool:
    case OperationRow::ToolProgram:
        // Both texts may read the GWK table: a failure shows in the cell, drawing goes on.
        try {
            // The program's text needs the tool value of the same row.
            option->text = index.column() == OperationRow::ToolTool
                               ? m_texts.toolText(value)
                               : m_texts.programText(cell(index, OperationRow::ToolTool), value);
        } catch (const FbError&) {
            option->text = toolOpError();
        }
        break;
    case OperationRow::ToolSocket:
    case OperationRow::ToolStation:
        option->text = index.column() == OperationRow::ToolSocket ? ToolRowTexts::socketText(value)
                                                                   : ToolRowTexts::stationText(value);
        // Greyed values take grey text, but in rows after the first the red set below covers the
        // grey.
        if (ToolRowTexts::isGreyed(value))
            option->palette.setColor(QPalette::Text, Qt::gray);
        break;
    default:
        break;
    }
    if (index.row() > 0) // the rework row
        option->palette.setColor(QPalette::Text, Qt::red);
}

QWidget* ToolRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = nullptr;
    // When the program editor comes back null (no tool, or no kind read), no editor opens and the
    // cell keeps its value.
    if (index.column() == OperationRow::ToolProgram)
        editor = createProgramEditor(parent, index);
    else if (index.column() == OperationRow::ToolSocket || index.column() == OperationRow::ToolStation)
        editor = new QLineEdit(parent); // the entry is checked when it is taken
    else
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Every line editor takes at most 11 characters, whether it is the program number's or one
    // from the base class.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(11);
    // m_open is a QPointer, so it also becomes null when the editor is deleted without passing
    // through destroyEditor.
    m_open = editor;
    return editor;
}

void ToolRowDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Only the tracked editor clears it; closing an older editor leaves a newer one tracked.
    if (m_open == editor)
        m_open = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QWidget* ToolRowDelegate::createProgramEditor(QWidget* parent, const QModelIndex& index) const
{
    const int tool = cell(index, OperationRow::ToolTool).toInt();
    // Tool 0 is a row without a tool, and no program editor opens for it.
    if (tool == 0) {
        m_prompt.showError(_("tool not defined!"));
        return nullptr;
    }
    // The getter may be empty or answer null; the GWK list is then empty.
    TToolsForm* tools = m_tools ? m_tools() : nullptr;
    QString kind;
    try {
        kind = m_texts.kind(tool);
    } catch (const FbError& error) {
        // Without the tool's kind no editor fits: the cell keeps its program.
        m_prompt.showError(toolOpError() + QLatin1Char('\n') + error.text());
        return nullptr;
    }
    const bool listed = kind == QLatin1String("GWK");
    const bool numbered = kind == QLatin1String("ERGOSPIN") || kind == QLatin1String("MODBUS");
    if ((listed || numbered) && tools) {
        // The tools window shows that tool, and holds its GWK programs, while it is picked for.
        tools->SetToolsEditable(false);
        tools->FocusTool(tool);
    }
    QWidget* editor = nullptr;
    if (listed) {
        editor = gwkProgramList(parent, tools ? tools->gwkPrograms() : QList<TToolsForm::GwkProgram>(), index.data(Qt::EditRole), this);
        editor->setProperty(editorKind, GwkList);
    } else {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("programEditor"));
        line->setFrame(false);
        // Other kinds get a read-only line marked NoProgram, and taking it clears the program.
        line->setReadOnly(!numbered);
        line->setProperty(editorKind, numbered ? ProgramNumber : NoProgram);
        editor = line;
    }
    return editor;
}

void ToolRowDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (qobject_cast<QComboBox*>(editor))
        return; // positioned when made
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A NoProgram line starts empty, whatever the cell holds.
        line->setText(editor->property(editorKind).toInt() == NoProgram ? QString() : index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// The refusal is shown once the editor is gone; the cell is then edited again with the text
// as typed.
void ToolRowDelegate::refuse(QWidget* editor, const QString& text) const
{
    Prompt& prompt = m_prompt;
    // The lambda holds the Prompt and a copy of the text, not the editor, because it runs after
    // the editor is gone.
    RefusedEntry::editAgain(editor, [&prompt, text] { prompt.showError(text); });
}

void ToolRowDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // With no entry chosen, the cell stays as it was.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(Qt::UserRole));
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = line->text();
    int value = 0;
    switch (index.column()) {
    case OperationRow::ToolProgram:
        // Taking a NoProgram line stores a null value, so the row loses its program.
        if (editor->property(editorKind).toInt() == NoProgram) {
            model->setData(index, QVariant());
        } else if (ToolRowTexts::readNumber(text, 255, &value)) {
            model->setData(index, value);
        } else {
            refuse(editor, _("invalid program number!"));
        }
        return;
    case OperationRow::ToolSocket:
    case OperationRow::ToolStation:
        // The bound is 32, as the refusal texts say 0..32; a refusal names the socket or the
        // station according to the column.
        if (ToolRowTexts::readNumber(text, 32, &value))
            model->setData(index, value);
        else if (index.column() == OperationRow::ToolSocket)
            refuse(editor, _("invalid socket number(0..32)"));
        else
            refuse(editor, _("invalid station number(0..32)"));
        return;
    default:
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}
