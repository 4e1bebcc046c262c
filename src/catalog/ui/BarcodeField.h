#pragma once

#include <QLineEdit>

// The code field of the barcode test. A scanner types a code key by key and every key
// tests the code again, so a keystroke must cost little to draw: the field draws a plain
// one-pixel frame of its own (the style's rounded, antialiased one cost more than the
// test itself) and paints every pixel of its rectangle, so nothing behind it is drawn
// again. The text stands where it stands in a framed field of the same size.
class BarcodeField : public QLineEdit
{
    Q_OBJECT
public:
    explicit BarcodeField(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeFrameWidth();
};
