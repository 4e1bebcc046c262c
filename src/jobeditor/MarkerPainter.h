#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

class QPainter;
struct tSST;

// What a marker shows in a stage view: its spot, its label and the label's background.
struct MarkerLook
{
    enum Spot { Gray, Green, SelectedGray, SelectedGreen };
    Spot spot = Gray;
    QString label;
    QColor background;

    bool operator==(const MarkerLook& other) const
    {
        return spot == other.spot && label == other.label && background == other.background;
    }
};

// Builds the bitmaps of the bolt markers: a spot picture stretched over the square with
// the label written on a box of the background colour in the largest font that fits.
//
// A label is measured as the sum of its characters' advances (no kerning between them)
// and written character by character; characters, label fits, stretched spots and whole
// bitmaps are kept once made, so drawing a marker again costs next to nothing.
class MarkerPainter
{
public:
    // Stage views: -2 every step, -1 pre-torque, 0 final torque, 1 check torque.
    static constexpr int AllSteps = -2;
    // Not a stage view: every bolt looks as one without a step (the grey spot, its name).
    static constexpr int WithoutStep = 9;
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
    // until the label's diagonal fits inside the spot leaving its rim in sight
    // (cx^2 + cy^2 < (side - 2 x rim)^2 - 4); once lowered below 9 pixels a small sans font.
    // It is never lowered below leastLabelHeight, where it stays legible: a label that does
    // not fit there is shortened from its start (a bolt's name keeps its number).
    static constexpr int leastLabelHeight = 8;
    struct FittedLabel
    {
        QFont font;
        QSize extent;
        QString text; // the label as written: all of it, or its end
    };
    FittedLabel fitLabel(const QString& label, int side) const;
    // The rim of the spot that the label's box leaves free on every side.
    static int rim(int side);
    // The colour of the ring around a selected marker.
    static const QColor selectionRing;
    static const QString& fixedFamily();
    static const QString& smallFamily();

    // The marker's bitmap of side x side pixels (transparent around the spot).
    QImage paint(const MarkerLook& look, int side) const;
    // Draws the marker with its top left corner at `at`: where its bitmap is opaque, with
    // the same pixels, without making the bitmap.
    void draw(QPainter& p, const QPoint& at, const MarkerLook& look, int side) const;

    // What the kept fits and bitmaps are found by.
    struct FitKey
    {
        int side;
        QString label;
        bool operator==(const FitKey& other) const { return side == other.side && label == other.label; }
    };
    struct BitmapKey
    {
        int side;
        int spot;
        QRgb background;
        QString label;
        bool operator==(const BitmapKey& other) const
        {
            return side == other.side && spot == other.spot && background == other.background && label == other.label;
        }
    };

private:
    enum Family { Fixed, Small };
    struct Fit
    {
        Family family = Fixed;
        int height = 1;
        QSize extent;
        QString text;
    };
    Fit fit(const QString& label, int side) const;
    QSize extent(Family family, int height, const QString& label) const;
    struct Advances
    {
        std::array<int, 128> ascii; // -1: not measured yet
        int height = 0;
    };
    Advances& advances(Family family, int height) const;
    const QFontMetrics& metrics(Family family, int height) const;
    int advance(Family family, int height, QChar c) const;
    const QImage& glyph(Family family, int height, QChar c) const;
    static QFont font(Family family, int height);
    const QImage& spotImage(MarkerLook::Spot spot) const;
    const QImage& scaledSpot(MarkerLook::Spot spot, int side) const;
    QImage build(const MarkerLook& look, int side) const;
    struct LabelBox
    {
        QRect box; // in the marker's square
        Fit fit;
    };
    LabelBox labelBox(const MarkerLook& look, int side) const;
    void drawLabel(QPainter& p, const QPoint& at, const MarkerLook& look, const LabelBox& label) const;
    static bool ringed(const MarkerLook& look);

    QImage m_selectedSpot;
    mutable QHash<FitKey, Fit> m_fits;
    mutable QHash<int, QFontMetrics> m_metrics;     // by family and height
    mutable QHash<quint64, int> m_advances;         // by family, height and character
    mutable QHash<int, Advances> m_asciiAdvances;   // by family and height
    mutable QHash<quint64, QImage> m_glyphs;        // by family, height and character
    mutable QHash<qint64, QImage> m_spots;          // by spot and side
    mutable QHash<BitmapKey, QImage> m_bitmaps;
};

size_t qHash(const MarkerPainter::FitKey& key, size_t seed = 0);
size_t qHash(const MarkerPainter::BitmapKey& key, size_t seed = 0);
