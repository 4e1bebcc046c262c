#include "catalog/ui/BarcodeTester.h"

#include "base/Translation.h"
#include "base/ui/Palette.h"
#include "catalog/ui/BarcodeField.h"
#include "catalog/ui/BarcodeMaskDelegate.h"
#include "catalog/ui/BarcodeStatusLine.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidgetItem* row(BarcodeTester::RowKind kind, const QString& mask, const QString& text)
{
    auto* item = new QTreeWidgetItem(QStringList{mask, text});
    item->setData(0, BarcodeTester::KindRole, int(kind));
    return item;
}

} // namespace

BarcodeTester::BarcodeTester(TDBModule& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("barcodeTester"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* label = new QLabel(_("barcode test:"), this);
    m_code = new BarcodeField(this);
    m_code->setObjectName(QStringLiteral("barcodeTestCode"));
    m_code->setFont(fixed);
    m_code->setPlaceholderText(_("type or scan a barcode"));
    m_code->setClearButtonEnabled(true);
    label->setBuddy(m_code);

    m_statusLine = new BarcodeStatusLine(this);
    m_status = m_statusLine->label();
    m_status->setObjectName(QStringLiteral("barcodeTestStatus"));
    // It changes with the keys: it paints its own background, so nothing behind it is drawn
    // again. (Selectable text would lay itself out in its paint and ask for a second one.)
    m_status->setAutoFillBackground(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("barcodeTestResult"));
    m_list->setHeaderLabels({_("barcode mask"), _("match")});
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(0);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_masks = new BarcodeMaskDelegate(fixed, m_list);
    m_list->setItemDelegateForColumn(0, m_masks);
    m_list->header()->setStretchLastSection(true);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_code, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_statusLine);
    layout->addWidget(m_list, 1);

    connect(m_code, &QLineEdit::textChanged, this, &BarcodeTester::retest);
    // A scanner ends its code with Return: the next scan replaces it.
    connect(m_code, &QLineEdit::returnPressed, m_code, &QLineEdit::selectAll);

    // A grid's rows opened for another family or entry change nothing; the content is also
    // changed by statements after which it is opened again.
    follow(db.qryTotalTyp(), false, [this](RowSet& rows) { m_index.invalidateModels(familyOf(rows)); });
    follow(db.qryBarCode(), false, [this](RowSet& rows) {
        m_index.invalidateEntryMasks(familyOf(rows), rows.param(QStringLiteral("PART")).toInt());
    });
    follow(db.qryFamGroup(), true, [this](RowSet& rows) { m_index.invalidateFamilyContent(familyOf(rows)); });
    // The family list is closed when a database closes (another one may follow) and opened
    // again when one opens or a family is copied.
    follow(db.qryFamily(), true, [this](RowSet& rows) {
        if (rows.isOpen())
            m_index.invalidateFamilyNames();
        else
            m_index.invalidateAll();
    });
    m_code->setEnabled(db.isConnected());
}

// A change of the rows of a data set marks what it holds; the test runs once the change is
// complete (a row is posted after its values are set, renumbered after a delete).
void BarcodeTester::follow(RowSet& rows, bool resets, const std::function<void(RowSet&)>& changed)
{
    const auto mark = [this, &rows, changed]() {
        changed(rows);
        scheduleRetest();
    };
    if (resets)
        connect(&rows, &RowSet::rowsReset, this, mark);
    connect(&rows, &RowSet::rowsInserted, this, mark);
    connect(&rows, &RowSet::rowsRemoved, this, mark);
    connect(&rows, &RowSet::rowChanged, this, mark);
}

// The models, entry masks and content are each opened for one family (:GENERIC).
int BarcodeTester::familyOf(const RowSet& rows)
{
    return rows.param(QStringLiteral("GENERIC")).toInt();
}

void BarcodeTester::scheduleRetest()
{
    if (m_retestPending)
        return;
    m_retestPending = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            m_retestPending = false;
            retest();
        },
        Qt::QueuedConnection);
}

// Back on the tab: entries may have been renamed, regrouped or deleted on the Jobs tab.
void BarcodeTester::showEvent(QShowEvent* event)
{
    m_index.invalidateContent();
    retest();
    QWidget::showEvent(event);
}

void BarcodeTester::retest()
{
    m_code->setEnabled(m_db.isConnected());
    const QString code = m_code->text();
    if (code.isEmpty() || !m_db.isConnected()) {
        showResult(QString(), BarcodeTestResult());
        setStatus(QString(), false);
        return;
    }
    try {
        m_index.refresh(m_db);
    } catch (const FbError& error) {
        // A passive view: the reason is shown here, and the next keystroke tries again.
        showResult(QString(), BarcodeTestResult());
        setStatus(error.text(), true);
        return;
    }
    const BarcodeTestResult result = m_index.match(code);
    showResult(code, result);
    if (result.models.isEmpty())
        setStatus(_("no model matches this barcode"), true);
    else if (result.ambiguous())
        setStatus(_("ambiguous: %1 models match this barcode, the station cannot decide").arg(result.models.size()),
                  true);
    else
        setStatus(_("selects model %1 of family %2").arg(result.models.first().modelName,
                                                          result.models.first().familyName),
                  false);
}

void BarcodeTester::setStatus(const QString& text, bool warning)
{
    if (m_statusWarning == warning && m_status->text() == text)
        return;
    m_statusLine->setText(text);
    m_statusWarning = warning;
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, warning ? Palette::errorText() : this->palette().color(QPalette::WindowText));
    m_status->setPalette(palette);
}

QTreeWidgetItem* BarcodeTester::sectionItem(const QString& text, bool quiet) const
{
    QTreeWidgetItem* item = row(quiet ? RowKind::Nothing : RowKind::Section, text, QString());
    QFont font = m_list->font();
    font.setBold(!quiet);
    font.setItalic(quiet);
    item->setFont(0, font);
    return item;
}

// The code heads the list; the models follow, then per family its matching entries. While
// the same masks match, only the code row changes (an empty result is an empty list).
void BarcodeTester::showResult(const QString& code, const BarcodeTestResult& result)
{
    if (result == m_result) {
        if (m_codeItem)
            m_codeItem->setText(0, code);
        return;
    }
    m_result = result;
    m_list->clear();
    m_codeItem = nullptr;
    if (result.models.isEmpty()) {
        m_list->doItemsLayout();
        resizeHeaderSections();
        return;
    }
    QList<QTreeWidgetItem*> items;
    QList<QTreeWidgetItem*> sections;
    m_codeItem = row(RowKind::Code, code, _("tested barcode"));
    items << m_codeItem;
    for (const BarcodeModelMatch& model : result.models) {
        QTreeWidgetItem* item = row(RowKind::Model, model.mask, model.familyName + QStringLiteral(" / ") + model.modelName);
        item->setData(0, FamilyRole, model.family);
        if (result.ambiguous())
            item->setForeground(1, Palette::errorText());
        items << item;
    }
    int family = 0;
    for (const BarcodeModelMatch& model : result.models) {
        if (model.family == family)
            continue;
        family = model.family;
        const bool any = std::any_of(result.entries.cbegin(), result.entries.cend(),
                                     [family](const BarcodeEntryMatch& entry) { return entry.family == family; });
        sections << sectionItem(any ? _("entries of family %1").arg(model.familyName)
                                    : _("no entry mask of family %1 matches").arg(model.familyName),
                                !any);
        items << sections.last();
        for (const BarcodeEntryMatch& entry : result.entries) {
            if (entry.family != family)
                continue;
            QTreeWidgetItem* item = row(RowKind::Entry, entry.mask, QStringLiteral("%1  %2").arg(entry.number).arg(entry.name));
            item->setBackground(1, entry.isJob ? Palette::job() : Palette::group());
            item->setData(0, FamilyRole, entry.family);
            items << item;
        }
    }
    m_list->addTopLevelItems(items);
    // laid out once here, so that neither the spans nor the next paint lay them out again
    m_list->doItemsLayout();
    for (QTreeWidgetItem* section : sections)
        section->setFirstColumnSpanned(true);
    // Every mask has the code's length: the first column fits them all.
    const int width = qMax(m_masks->widthFor(code), m_list->header()->sectionSizeHint(0));
    if (m_list->columnWidth(0) != width)
        m_list->setColumnWidth(0, width);
    followFocusedFamily();
    resizeHeaderSections();
}

// The header's sections follow now (the last one stretches), not in the header's next paint,
// where that would ask for another paint; its slot for that is protected.
void BarcodeTester::resizeHeaderSections()
{
    QMetaObject::invokeMethod(m_list->header(), "resizeSections");
}

void BarcodeTester::setFocusedFamily(int generic)
{
    if (m_focusedFamily == generic)
        return;
    m_focusedFamily = generic;
    followFocusedFamily();
}

void BarcodeTester::followFocusedFamily()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (item->data(0, KindRole).toInt() == int(RowKind::Model) && m_focusedFamily > 0
            && item->data(0, FamilyRole).toInt() == m_focusedFamily) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            return;
        }
    }
    // No model of the focused family selects the code: nothing is marked as its answer.
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}
