/*
 * Draws a row of colour swatches, each followed by its stage name, for the stages given in order.
 * entries() lays them out from the left margin. When the natural width exceeds the widget, it
 * first steps the font down by one pixel at a time. Painting and swatchRect both use that one
 * layout, so a reported swatch position matches what is drawn.
 */
#include "sequence/ui/StageLegend.h"

#include "base/Translation.h"
#include "sequence/SequenceStep.h"
#include "sequence/ui/StageStyles.h"

#include <QPainter>

namespace {

constexpr int swatchSide = 12;
constexpr int swatchGap = 4;  // between a swatch and its name
constexpr int entryGap = 10;  // between one name and the next swatch
constexpr int margin = 2;
// Font shrinking stops at this pixel size even if the names still do not fit.
constexpr int leastPixelSize = 9;

QString stageText(int stage)
{
    switch (stage) {
    case Stage::PreTorque: return _("pre-torque");
    case Stage::FinalTorque: return _("final torque");
    case Stage::CheckTorque: return _("check torque");
    default: return QString();
    }
}

} // namespace

StageLegend::StageLegend(const StageStyles& styles, const QList<int>& stages, QWidget* parent)
    : QWidget(parent), m_styles(styles), m_stages(stages)
{
    setObjectName(QStringLiteral("stageLegend"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(_("colours of the steps in the sequence"));
}

int StageLegend::naturalWidth(const QFont& font) const
{
    const QFontMetrics metrics(font);
    // Example for two stages with name widths w1 and w2: 2·2 + (12 + 4 + w1) + (10 + 12 + 4 + w2).
    int width = 2 * margin;
    for (int i = 0; i < m_stages.size(); ++i)
        width += (i > 0 ? entryGap : 0) + swatchSide + swatchGap + metrics.horizontalAdvance(stageText(m_stages.at(i)));
    return width;
}

QList<StageLegend::Entry> StageLegend::entries(QFont* font) const
{
    QFont f = this->font();
    // A smaller font when the names do not fit the width, down to a legible least size.
    while (naturalWidth(f) > width() && QFontInfo(f).pixelSize() > leastPixelSize)
        f.setPixelSize(QFontInfo(f).pixelSize() - 1);
    if (font)
        *font = f;
    const QFontMetrics metrics(f);
    QList<Entry> result;
    int x = margin;
    // Centres the 12-pixel swatch vertically; the text rect spans the full height and is centred
    // by AlignVCenter.
    const int top = (height() - swatchSide) / 2;
    for (int stage : m_stages) {
        Entry e{stage, QRect(x, top, swatchSide, swatchSide), QRect()};
        x += swatchSide + swatchGap;
        const int textWidth = metrics.horizontalAdvance(stageText(stage));
        e.text = QRect(x, 0, textWidth, height());
        x += textWidth + entryGap;
        result.append(e);
    }
    return result;
}

QRect StageLegend::swatchRect(int stage) const
{
    // The swatch position depends on the shrunk font, so it is taken from the same layout the
    // paint uses.
    for (const Entry& e : entries(nullptr)) {
        if (e.stage == stage)
            return e.swatch;
    }
    return QRect();
}

QSize StageLegend::sizeHint() const
{
    return {naturalWidth(font()), qMax(swatchSide, fontMetrics().height()) + 2 * margin};
}

QSize StageLegend::minimumSizeHint() const
{
    // A zero minimum width lets layouts squeeze the legend; entries() then shrinks the font.
    return {0, sizeHint().height()};
}

void StageLegend::paintEvent(QPaintEvent*)
{
    QFont f;
    const QList<Entry> all = entries(&f);
    QPainter p(this);
    p.setFont(f);
    for (const Entry& e : all) {
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(m_styles.forStage(e.stage));
        // With a 1-pixel pen, drawRect covers one pixel more than the rectangle; trimming by one
        // keeps the outline inside the 12 × 12 swatch.
        p.drawRect(e.swatch.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(e.text, Qt::AlignLeft | Qt::AlignVCenter, stageText(e.stage));
    }
}
