#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The property card beside the cards: "Name", "Seq", "Type", "record number",
// "selectable" and, for groups only, "total processing" of the focused card. It shows what
// it is given and reports what the user changed; the page decides what is stored.
class PropertyCard : public QWidget
{
    Q_OBJECT
public:
    struct Values {
        bool present = false; // false: no focused card
        QString name;
        int seq = 0;
        QVariant node; // NODE as stored: 1 job, 0 group, null empty
        int recordNumber = 0;
        bool selectable = false;
        bool totalProcessing = false;
    };

    explicit PropertyCard(QWidget* parent = nullptr);

    void showValues(const Values& values);
    const Values& values() const { return m_values; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* seqField() const { return m_seq; }
    QLabel* typeLabel() const { return m_type; }
    QLabel* recordNumberLabel() const { return m_recordNumber; }
    QCheckBox* selectableBox() const { return m_selectable; }
    QCheckBox* totalProcessingBox() const { return m_totalProcessing; }
    bool totalProcessingShown() const;

signals:
    void nameEdited(const QString& text);
    void seqEdited(const QString& text);
    void selectableEdited(bool on);
    void totalProcessingEdited(bool on);

private:
    Values m_values;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_seq = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_recordNumber = nullptr;
    QCheckBox* m_selectable = nullptr;
    QCheckBox* m_totalProcessing = nullptr;
};
