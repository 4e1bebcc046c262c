#pragma once

#include <QHeaderView>

// The header of the operations overview. Its size hint is measured from the captions
// (through the header's style sheet, which is slow to ask) and is kept until something it
// depends on changes: the captions or the columns, which are shown, the font or the style.
// A column that only changes its width (the last one follows the panel's width) keeps it:
// the plain header measures every caption again whenever a section is resized.
class OverviewHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit OverviewHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the measured hint depends on besides the model's captions (their changes are
    // followed through its signals).
    QString shownKey() const;
    void forget() { m_measured = false; }

    mutable bool m_measured = false;
    mutable QString m_key;
    mutable QSize m_hint;
};
