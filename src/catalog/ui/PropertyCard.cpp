/*
 * Shows the properties of the focused catalogue entry in a form and turns the user's edits into
 * signals. showValues fills every widget and keeps a copy of the Values, so values() returns what
 * was last shown, not what the user has typed. Name and Seq are reported as raw text when editing
 * finishes, the check boxes when clicked; nothing here writes them back into m_values.
 */
#include "catalog/ui/PropertyCard.h"

#include "catalog/EntryNameRules.h"
#include "base/Translation.h"
#include "station/CatalogNode.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

PropertyCard::PropertyCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PropertyCard"));
    setFrameShape(QFrame::StyledPanel);
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(8, 8, 8, 8);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("propName"));
    // The name field takes no more than EntryNameRules::maxLength characters.
    m_name->setMaxLength(EntryNameRules::maxLength);
    m_seq = new QLineEdit(this);
    m_seq->setObjectName(QStringLiteral("propSeq"));
    m_seq->setMaximumWidth(80);
    m_type = new QLabel(this);
    m_type->setObjectName(QStringLiteral("propType"));
    m_recordNumber = new QLabel(this);
    m_recordNumber->setObjectName(QStringLiteral("propRecordNumber"));
    m_selectable = new QCheckBox(this);
    m_selectable->setObjectName(QStringLiteral("propSelectable"));
    m_totalProcessing = new QCheckBox(this);
    m_totalProcessing->setObjectName(QStringLiteral("propTotalProcessing"));

    m_form->addRow(_("Name"), m_name);
    m_form->addRow(_("Seq"), m_seq);
    m_form->addRow(_("Type"), m_type);
    m_form->addRow(_("record number"), m_recordNumber);
    m_form->addRow(_("selectable"), m_selectable);
    m_form->addRow(_("total processing"), m_totalProcessing);

    // editingFinished comes on Return or loss of focus, and clicked only from the user, so setText
    // and setChecked in showValues raise none of these signals.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { emit nameEdited(m_name->text()); });
    connect(m_seq, &QLineEdit::editingFinished, this, [this] { emit seqEdited(m_seq->text()); });
    connect(m_selectable, &QCheckBox::clicked, this, &PropertyCard::selectableEdited);
    connect(m_totalProcessing, &QCheckBox::clicked, this, &PropertyCard::totalProcessingEdited);
    // A default Values has present false, so the card starts blank and disabled.
    showValues(Values());
}

void PropertyCard::showValues(const Values& values)
{
    m_values = values;
    m_name->setText(values.present ? values.name.trimmed() : QString());
    m_name->setCursorPosition(0);
    // With no card, Seq and record number show "0" rather than being blank.
    m_seq->setText(QString::number(values.present ? values.seq : 0));
    const CatalogNode::Kind kind = CatalogNode::kindOf(values.node);
    const bool group = kind == CatalogNode::Kind::Group;
    const QString type = kind == CatalogNode::Kind::Job ? _("Job")
        : group                                          ? _("Group")
                                                         : _("unknown kind (NODE %1)").arg(CatalogNode::storedText(values.node));
    m_type->setText(values.present ? type : QString());
    m_recordNumber->setText(QString::number(values.present ? values.recordNumber : 0));
    m_selectable->setChecked(values.present && values.selectable);
    m_totalProcessing->setChecked(values.present && values.totalProcessing);
    const bool enabled = values.present;
    // The four editable widgets follow present; the two labels are only blanked.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_seq), static_cast<QWidget*>(m_selectable),
                       static_cast<QWidget*>(m_totalProcessing)})
        w->setEnabled(enabled);
    // "total processing" belongs to groups only.
    m_form->setRowVisible(m_totalProcessing, values.present && group);
}

bool PropertyCard::totalProcessingShown() const
{
    // Reports the form row's visibility as showValues set it, whether or not the card itself is on
    // screen.
    return m_form->isRowVisible(m_totalProcessing);
}
