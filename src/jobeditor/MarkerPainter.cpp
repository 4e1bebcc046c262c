#include "jobeditor/MarkerPainter.h"

#include "jobeditor/tSST.h"
#include "pictures/Placeholders.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

const QColor MarkerPainter::grey(0x80, 0x80, 0x80);
const QColor MarkerPainter::green(0x00, 0xFF, 0x00);
const QColor MarkerPainter::darkGreen(0x00, 0x80, 0x00);
const QColor MarkerPainter::selectionRing(0x00, 0x5F, 0xFF);

namespace {

constexpr int penWidth = 1;
constexpr int smallFontBelow = 9;
// Where the walk down to a label's height starts is predicted from its size at this height.
constexpr int predictedFrom = smallFontBelow + 4;
constexpr int boxPadding = 1;
// Kept fits and bitmaps; beyond this many they are dropped and made anew.
constexpr int cacheLimit = 4096;

quint64 charKey(int family, int height, QChar c)
{
    return (quint64(family) << 48) | (quint64(quint32(height)) << 16) | c.unicode();
}

} // namespace

size_t qHash(const MarkerPainter::FitKey& key, size_t seed)
{
    return qHashMulti(seed, key.side, key.label);
}

size_t qHash(const MarkerPainter::BitmapKey& key, size_t seed)
{
    return qHashMulti(seed, key.side, key.spot, key.background, key.label);
}

MarkerPainter::MarkerPainter()
{
    m_fits.reserve(cacheLimit);
    m_bitmaps.reserve(cacheLimit);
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

QFont MarkerPainter::font(Family family, int height)
{
    QFont f(family == Fixed ? fixedFamily() : smallFamily());
    f.setPixelSize(height);
    return f;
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

// ------------------------------------------------------------------ measuring

const QFontMetrics& MarkerPainter::metrics(Family family, int height) const
{
    const int key = (int(family) << 20) | height;
    auto found = m_metrics.find(key);
    if (found == m_metrics.end())
        found = m_metrics.insert(key, QFontMetrics(font(family, height)));
    return found.value();
}

int MarkerPainter::advance(Family family, int height, QChar c) const
{
    const quint64 key = charKey(family, height, c);
    auto found = m_advances.find(key);
    if (found == m_advances.end())
        found = m_advances.insert(key, metrics(family, height).horizontalAdvance(c));
    return found.value();
}

MarkerPainter::Advances& MarkerPainter::advances(Family family, int height) const
{
    const int key = (int(family) << 20) | height;
    auto found = m_asciiAdvances.find(key);
    if (found == m_asciiAdvances.end()) {
        Advances table;
        table.ascii.fill(-1);
        table.height = metrics(family, height).height();
        found = m_asciiAdvances.insert(key, table);
    }
    return found.value();
}

// Labels are measured at many heights while they are fitted: the advances of plain ASCII
// characters are looked up in one table per font and height.
QSize MarkerPainter::extent(Family family, int height, const QString& label) const
{
    Advances& table = advances(family, height);
    int width = 0;
    for (const QChar c : label) {
        if (c.unicode() >= table.ascii.size()) {
            width += advance(family, height, c);
            continue;
        }
        int& known = table.ascii[c.unicode()];
        if (known < 0)
            known = advance(family, height, c);
        width += known;
    }
    return {width, table.height};
}

int MarkerPainter::rim(int side)
{
    return qMax(2, side / 8);
}

MarkerPainter::Fit MarkerPainter::fit(const QString& label, int side) const
{
    const FitKey key{side, label};
    const auto found = m_fits.constFind(key);
    if (found != m_fits.constEnd())
        return found.value();

    const qint64 inner = qMax(side - 2 * rim(side), 0);
    const qint64 limit = inner * inner - 4 * penWidth;
    const int first = qMax(side, leastLabelHeight);
    // The fixed-pitch font until the height has been lowered below 9.
    const auto family = [first](int height) {
        return height >= smallFontBelow || height == first ? Fixed : Small;
    };
    const auto fits = [limit](const QSize& e) {
        return qint64(e.width()) * e.width() + qint64(e.height()) * e.height() < limit;
    };
    // From the marker's side downwards, one pixel at a time, the first height whose label
    // fits. Text grows with its height, so the walk may start just above the height that
    // the label's size at the full side predicts, when the height above that start does
    // not fit either.
    const auto fitText = [&](const QString& text) {
        int height = first;
        if (height >= predictedFrom) {
            // The label's size at the full side, from its size at a height every side above it
            // shares (a fixed-pitch font grows with its height): no font of the full side is
            // loaded just to predict where to start.
            const QSize at = extent(Fixed, predictedFrom, text);
            const double diagonal = std::hypot(double(at.width()), double(at.height())) * height / predictedFrom;
            if (diagonal > 0) {
                const int start = int(height * std::sqrt(double(qMax<qint64>(limit, 0))) / diagonal) + 2;
                if (start + 1 < height && start >= smallFontBelow && !fits(extent(Fixed, start + 1, text)))
                    height = start;
            }
        }
        Fit f;
        f.text = text;
        for (;;) {
            f.family = family(height);
            f.extent = extent(f.family, height, text);
            if (fits(f.extent) || height <= leastLabelHeight)
                break;
            --height;
        }
        f.height = height;
        return f;
    };
    Fit result = fitText(label);
    if (!fits(result.extent) && label.size() > 1) {
        // Too long to be legible in the spot: its number at the end (whole, even where it
        // reaches over the rim), or else as much of its end as fits.
        int digits = 0;
        while (digits < label.size() && label.at(label.size() - 1 - digits).isDigit())
            ++digits;
        QString end = label.right(digits > 0 ? digits : label.size());
        result = fitText(end);
        while (digits == 0 && !fits(result.extent) && end.size() > 1) {
            end.remove(0, 1);
            result = fitText(end);
        }
    }
    if (m_fits.size() >= cacheLimit)
        m_fits.clear();
    m_fits.insert(key, result);
    return result;
}

MarkerPainter::FittedLabel MarkerPainter::fitLabel(const QString& label, int side) const
{
    const Fit f = fit(label, side);
    return {font(f.family, f.height), f.extent, f.text};
}

// ------------------------------------------------------------------ drawing

const QImage& MarkerPainter::glyph(Family family, int height, QChar c) const
{
    const quint64 key = charKey(family, height, c);
    auto found = m_glyphs.find(key);
    if (found == m_glyphs.end()) {
        const QFontMetrics& m = metrics(family, height);
        QImage image(qMax(advance(family, height, c), 1), qMax(m.height(), 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, penWidth));
        p.setFont(font(family, height));
        p.drawText(QPoint(0, m.ascent()), QString(c));
        p.end();
        found = m_glyphs.insert(key, image);
    }
    return found.value();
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

const QImage& MarkerPainter::scaledSpot(MarkerLook::Spot spot, int side) const
{
    const qint64 key = (qint64(spot) << 32) | quint32(side);
    auto found = m_spots.find(key);
    if (found == m_spots.end()) {
        const QImage scaled = spotImage(spot)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        found = m_spots.insert(key, scaled);
    }
    return found.value();
}

QImage MarkerPainter::paint(const MarkerLook& look, int side) const
{
    const BitmapKey key{side, int(look.spot), look.background.rgba(), look.label};
    const auto found = m_bitmaps.constFind(key);
    if (found != m_bitmaps.constEnd())
        return found.value();
    if (m_bitmaps.size() >= cacheLimit)
        m_bitmaps.clear();
    const QImage bitmap = build(look, side);
    m_bitmaps.insert(key, bitmap);
    return bitmap;
}

MarkerPainter::LabelBox MarkerPainter::labelBox(const MarkerLook& look, int side) const
{
    const Fit f = fit(look.label, side);
    // The box keeps a pixel of its colour on either side of the text.
    const int boxWidth = f.extent.width() + 2 * boxPadding;
    return {QRect((side - boxWidth) / 2, (side - f.extent.height()) / 2, boxWidth, f.extent.height()), f};
}

void MarkerPainter::drawLabel(QPainter& p, const QPoint& at, const MarkerLook& look, const LabelBox& label) const
{
    const QRect box = label.box.translated(at);
    p.fillRect(box, look.background);
    int x = box.left() + boxPadding;
    for (const QChar c : std::as_const(label.fit.text)) {
        p.drawImage(x, box.top(), glyph(label.fit.family, label.fit.height, c));
        x += advance(label.fit.family, label.fit.height, c);
    }
}

bool MarkerPainter::ringed(const MarkerLook& look)
{
    return look.spot == MarkerLook::SelectedGreen || look.spot == MarkerLook::SelectedGray;
}

void MarkerPainter::draw(QPainter& p, const QPoint& at, const MarkerLook& look, int side) const
{
    if (side <= 0)
        return;
    // The ring is drawn on the spot alone: a selected marker is its bitmap.
    if (ringed(look)) {
        p.drawImage(at, paint(look, side));
        return;
    }
    // Drawn where it stands, the same pixels as its bitmap wherever that is opaque.
    p.drawImage(at, scaledSpot(look.spot, side));
    drawLabel(p, at, look, labelBox(look, side));
}

QImage MarkerPainter::build(const MarkerLook& look, int side) const
{
    if (side <= 0)
        return QImage(0, 0, QImage::Format_ARGB32_Premultiplied);
    QImage bitmap = scaledSpot(look.spot, side).copy();
    const LabelBox label = labelBox(look, side);
    QPainter p(&bitmap);
    // A selected marker wears a ring of its own colour around the spot.
    if (ringed(look)) {
        const int width = qMax(2, side / 12);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(selectionRing, width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(width / 2.0, width / 2.0, side - width, side - width));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    drawLabel(p, QPoint(0, 0), look, label);
    return bitmap;
}
