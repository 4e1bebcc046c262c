#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

struct tSST;

// What a marker shows in a stage view: its spot, its label and the label's background.
struct MarkerLook
{
    enum Spot { Gray, Green, SelectedGray, SelectedGreen };
    Spot spot = Gray;
    QString label;
    QColor background;
};

// Builds the bitmaps of the bolt markers: a spot picture stretched over the square with
// the label written on a box of the background colour in the largest font that fits.
class MarkerPainter
{
public:
    // Stage views: -2 every step, -1 pre-torque, 0 final torque, 1 check torque.
    static constexpr int AllSteps = -2;
    static const QColor grey;        // a bolt without a step in the shown stage
    static const QColor green;       // a bolt with one
    static const QColor darkGreen;   // the selected green spot

    MarkerPainter();

    // The selected green spot: GREENSPOT stretched over 50 x 50 with a dark green disc.
    const QImage& selectedSpotImage() const { return m_selectedSpot; }

    // The look of the record's marker in the stage view; the record's step numbers must
    // be current.
    static MarkerLook look(const tSST& record, int stageView, bool selected);

    // The label's font: a fixed-pitch font of `side` pixels, lowered one pixel at a time
    // until the label's diagonal fits (cx^2 + cy^2 < side^2 - 4); below 9 pixels a small
    // sans font. Stops at 1 pixel whether the label fits or not.
    struct FittedLabel
    {
        QFont font;
        QSize extent;
    };
    FittedLabel fitLabel(const QString& label, int side) const;
    static const QString& fixedFamily();
    static const QString& smallFamily();

    // The marker's bitmap of side x side pixels (transparent around the spot).
    QImage paint(const MarkerLook& look, int side) const;

private:
    const QImage& spotImage(MarkerLook::Spot spot) const;

    QImage m_selectedSpot;
    mutable QHash<QString, FittedLabel> m_fitted; // by side and label
};
