#include "jobeditor/MarkerPainter.h"

#include "jobeditor/tSST.h"
#include "pictures/Placeholders.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

const QColor MarkerPainter::grey(0x80, 0x80, 0x80);
const QColor MarkerPainter::green(0x00, 0xFF, 0x00);
const QColor MarkerPainter::darkGreen(0x00, 0x80, 0x00);

namespace {
constexpr int penWidth = 1;
constexpr int smallFontBelow = 9;
} // namespace

MarkerPainter::MarkerPainter()
{
    m_selectedSpot = QImage(50, 50, QImage::Format_ARGB32_Premultiplied);
    m_selectedSpot.fill(Qt::transparent);
    QPainter p(&m_selectedSpot);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, 50, 50), placeholder("GREENSPOT"));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, penWidth));
    p.setBrush(darkGreen);
    p.drawEllipse(QRectF(0.5, 0.5, 49, 49));
}

const QString& MarkerPainter::fixedFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return family;
}

const QString& MarkerPainter::smallFamily()
{
    static const QString family = [] {
        QFont font(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        return QFontInfo(font).family();
    }();
    return family;
}

MarkerLook MarkerPainter::look(const tSST& record, int stageView, bool selected)
{
    MarkerLook look{MarkerLook::Gray, record.name, grey};
    if (stageView == AllSteps) {
        look.spot = MarkerLook::Green;
        look.background = green;
    } else if (stageView >= -1 && stageView <= 1 && record.stepNo(stageView) != 0) {
        look.spot = MarkerLook::Green;
        look.background = green;
        look.label = QString::number(record.stepNo(stageView));
    }
    if (selected)
        look.spot = look.spot == MarkerLook::Green ? MarkerLook::SelectedGreen : MarkerLook::SelectedGray;
    return look;
}

MarkerPainter::FittedLabel MarkerPainter::fitLabel(const QString& label, int side) const
{
    const QString key = QString::number(side) + QLatin1Char('|') + label;
    const auto found = m_fitted.constFind(key);
    if (found != m_fitted.constEnd())
        return found.value();

    FittedLabel fitted;
    fitted.font = QFont(fixedFamily());
    int height = qMax(side, 1);
    const qint64 limit = qint64(side) * side - 4 * penWidth;
    bool small = false;
    for (;;) {
        fitted.font.setPixelSize(height);
        const QFontMetrics metrics(fitted.font);
        fitted.extent = QSize(metrics.horizontalAdvance(label), metrics.height());
        const qint64 cx = fitted.extent.width();
        const qint64 cy = fitted.extent.height();
        if (cx * cx + cy * cy < limit || height <= 1)
            break;
        --height;
        if (height < smallFontBelow && !small) {
            fitted.font = QFont(smallFamily());
            small = true;
        }
    }
    m_fitted.insert(key, fitted);
    return fitted;
}

const QImage& MarkerPainter::spotImage(MarkerLook::Spot spot) const
{
    static const QImage gray = placeholder("GRAYSPOT");
    static const QImage greenSpot = placeholder("GREENSPOT");
    static const QImage selectedGray = placeholder("FGRAYSPOT");
    switch (spot) {
    case MarkerLook::Green: return greenSpot;
    case MarkerLook::SelectedGray: return selectedGray;
    case MarkerLook::SelectedGreen: return m_selectedSpot;
    case MarkerLook::Gray: break;
    }
    return gray;
}

QImage MarkerPainter::paint(const MarkerLook& look, int side) const
{
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    if (side <= 0)
        return bitmap;
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, side, side), spotImage(look.spot));
    const FittedLabel fitted = fitLabel(look.label, side);
    const QRect box((side - fitted.extent.width()) / 2, (side - fitted.extent.height()) / 2, fitted.extent.width(),
                    fitted.extent.height());
    p.fillRect(box, look.background);
    p.setPen(QPen(Qt::black, penWidth));
    p.setFont(fitted.font);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, look.label);
    return bitmap;
}
