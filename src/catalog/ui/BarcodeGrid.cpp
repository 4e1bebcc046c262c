#include "catalog/ui/BarcodeGrid.h"
#include "base/ui/GridKeys.h"

#include "base/Prompt.h"
#include "catalog/FamilyNames.h"
#include "catalog/ui/CellEditDelegate.h"
#include "catalog/ui/GridEditing.h"
#include "catalog/ui/HintTableView.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "station/CommandHistory.h"
#include "station/TDBModule.h"
#include "base/Translation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

BarcodeGrid::BarcodeGrid(TDBModule& db, Prompt& prompt, QWidget* parent) : QWidget(parent), m_db(db), m_prompt(prompt)
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("barcodeCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);

    m_model = new RowSetModel(&db.qryBarCode(), {{QStringLiteral("CODE"), _("barcode mask"), true}}, this);
    m_view = new HintTableView(this);
    m_view->setObjectName(QStringLiteral("barcodeGrid"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* delegate = new CellEditDelegate(prompt, this);
    delegate->setLimit(0, FamilyNames::maskLength);
    delegate->setCodec(&db.dbGraficInterface().codec());
    m_view->setItemDelegate(delegate);
    GridEditing::showRefusals(m_model, m_view, prompt);
    m_model->setEditRunner([this](const QModelIndex& index, const RowSetModel::EditWork& work) {
        const QString mask = m_db.qryBarCode().valueAt(index.row(), QStringLiteral("CODE")).toString().trimmed();
        return runOnEntry(_("edit of barcode mask '%1'").arg(mask), work);
    });

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("btnBarcodeAppend"));
    m_add->setText(QStringLiteral("+"));
    m_add->setToolTip(_("add barcode"));
    connect(m_add, &QToolButton::clicked, this, &BarcodeGrid::AddBarcode);
    GridKeys::plusAdds(m_view, [this] { AddBarcode(); });
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("btnBarcodeDelete"));
    m_delete->setText(QStringLiteral("\u2212"));
    m_delete->setToolTip(_("delete barcode"));
    connect(m_delete, &QToolButton::clicked, this, &BarcodeGrid::DeleteBarcode);
    auto* hints = new QPushButton(_("Hints to barcode mask"), this);
    hints->setObjectName(QStringLiteral("btnBarcodeHints"));
    hints->setToolTip(_("how a barcode mask is written"));
    connect(hints, &QPushButton::clicked, this, &BarcodeGrid::ShowHints);

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption, 1);
    top->addWidget(m_add);
    top->addWidget(m_delete);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(hints);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_view);
    layout->addLayout(bottom);
    QWidget::setTabOrder(m_delete, m_view); // the buttons stand above the grid
    showEntry(0, 0, QString());
}

void BarcodeGrid::showEntry(int part, int family, const QString& name)
{
    m_caption->setText(part == 0 ? QString() : _("barcode: ") + name);
    m_add->setEnabled(part != 0 && family != 0);
    m_delete->setEnabled(part != 0 && family != 0);
    // The invitation to press '+' only where '+' works.
    m_view->setEmptyText(part != 0 && family != 0
                             ? _("<press '+' to add new barcode for selected job>")
                             : _("<select a job or group of the family content to see its barcode masks>"));
    if (!m_db.isConnected())
        return;
    if (m_db.qryBarCode().isOpen() && m_db.barcodeOwnerPart() == part && m_db.barcodeOwnerGeneric() == family)
        return;
    m_db.OpenBarcodes(part, family);
}

void BarcodeGrid::postPendingEdits()
{
    GridEditing::commitEditor(m_view);
    GridEditing::post(m_db.qryBarCode(), m_prompt);
}

// A new mask is posted at once (numbered after the others, for the open entry), then edited.
void BarcodeGrid::AddBarcode()
{
    RowSet& codes = m_db.qryBarCode();
    if (m_db.barcodeOwnerPart() == 0 || m_db.barcodeOwnerGeneric() == 0 || !codes.isOpen())
        return;
    try {
        codes.checkBrowseMode();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    const auto work = [&codes] {
        try {
            codes.append();
            codes.setValue(QStringLiteral("CODE"), QString());
            codes.post();
        } catch (const FbError&) {
            try {
                codes.cancel();
            } catch (const FbError&) {
            }
            throw;
        }
        return true;
    };
    try {
        if (!runOnEntry(_("new barcode mask"), work))
            return;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return;
    }
    const QModelIndex index = m_model->index(codes.currentRow(), qMax(0, m_model->columnOf(QStringLiteral("CODE"))));
    m_view->setCurrentIndex(index);
    m_view->setFocus();
    m_view->edit(index);
}

void BarcodeGrid::DeleteBarcode()
{
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return;
    if (!m_prompt.confirmOkCancel(_("Delete record?")))
        return;
    RowSet& codes = m_db.qryBarCode();
    const QStringList keys = codes.table().keyColumns;
    QVariantList key;
    for (const QString& k : keys)
        key << codes.valueAt(index.row(), k);
    const QString mask = codes.valueAt(index.row(), QStringLiteral("CODE")).toString().trimmed();
    const auto work = [&codes, keys, key] {
        if (!codes.locate(keys, key))
            return false;
        codes.remove();
        return true;
    };
    try {
        runOnEntry(_("deletion of barcode mask '%1'").arg(mask), work);
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

bool BarcodeGrid::runOnEntry(const QString& text, const std::function<bool()>& work)
{
    // A redo works on the masks of this entry and family, whichever is shown then.
    const int part = m_db.barcodeOwnerPart();
    const int generic = m_db.barcodeOwnerGeneric();
    TDBModule& db = m_db;
    return m_db.history().run(text, [&db, part, generic, work] {
        if (db.barcodeOwnerPart() != part || db.barcodeOwnerGeneric() != generic || !db.qryBarCode().isOpen())
            db.OpenBarcodes(part, generic);
        return work();
    });
}

void BarcodeGrid::ShowHints()
{
    m_prompt.showMessage(_("Entered characters are matched literally against barcode,\nexcept the following wildcard "
                           "characters:\n '?'  - match any character\n '_'  - ignore character"));
}
