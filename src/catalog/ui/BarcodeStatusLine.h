#pragma once

#include <QWidget>

class QLabel;

// The status line of the barcode test, a word-wrapped label in a box of its own. Its text
// changes with the keys (nothing typed, no model, the model selected), and a label whose
// text changes asks every layout above it to be done again, up through the tab's splitters,
// although the line keeps its height. The box gives the label's hints to every layout that
// is done, and asks for one only when the text needs another height at the box's width.
class BarcodeStatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit BarcodeStatusLine(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QString text() const;
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followHeight();

    QLabel* m_label = nullptr;
    bool m_textFollowed = false;
};
