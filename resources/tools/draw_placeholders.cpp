// Draws the program's placeholder pictures, marker spots and the "drop to remove" cursor
// and writes them as PNG files into the folder given as the only argument:
//   draw_placeholders <folder>
// The PNG files are kept in resources/placeholders and compiled into the program as Qt
// resources; run this tool again only when a drawing below changes.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Palette shared by the card drawings: card background, the one-pixel card frame, the stroke
// colour of every outline, and two fills used for gradients and flat faces.
const QColor cardBack(0xF4, 0xF5, 0xF7);
const QColor frameLine(0xD3, 0xD7, 0xDC);
const QColor outline(0x6B, 0x74, 0x80);
const QColor fillLight(0xE2, 0xE6, 0xEB);
const QColor fillMid(0xC9, 0xD0, 0xD8);

// Gives every placeholder the same opaque 200 by 150 card. The frame rect starts at 0.5 and is 199
// by 149 so the one-pixel line is centred on the outermost pixel rows and columns.
QImage blankCard()
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(cardBack);
    QPainter p(&image);
    p.setPen(QPen(frameLine, 1));
    p.drawRect(QRectF(0.5, 0.5, 199, 149));
    return image;
}

// A hex bolt seen from the side: head, washer face and a threaded shank.
QImage drawEmptyPart()
{
    QImage image = blankCard();
    // This painter is opened after blankCard has returned, so the card's own painter has already
    // ended. Antialiasing is switched on only here, which keeps the card frame crisp.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the card centre (100, 75) and tilts the bolt by 20 degrees. The last
    // shift of 62 moves the bolt left by about half its length, since it is drawn along x from 2
    // to 124.
    p.translate(100, 75);
    p.rotate(-20);
    p.translate(-62, 0);

    const QPen pen(outline, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Shank with its thread.
    QPainterPath shank;
    // Shank from x 34 to 124 and 26 high. The corners from 118 to 124 chamfer its tip.
    shank.moveTo(34, -13);
    shank.lineTo(118, -13);
    shank.lineTo(124, -7);
    shank.lineTo(124, 7);
    shank.lineTo(118, 13);
    shank.lineTo(34, 13);
    shank.closeSubpath();
    // The vertical gradient runs light, then white at 45 %, then darker, so the flat shank reads
    // as round.
    QLinearGradient shankFill(0, -13, 0, 13);
    shankFill.setColorAt(0, fillLight);
    shankFill.setColorAt(0.45, Qt::white);
    shankFill.setColorAt(1, fillMid);
    p.setPen(pen);
    p.setBrush(shankFill);
    p.drawPath(shank);
    p.setPen(QPen(outline, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Seven slanted thread lines at x 62, 70, ..., 114. Each leans 6 units, and the first 28 units
    // of shank next to the washer face stay plain.
    for (int x = 62; x <= 114; x += 8)
        p.drawLine(QPointF(x, -13), QPointF(x - 6, 13));

    // Washer face.
    p.setPen(pen);
    // The washer face fills x 28 to 34, between the head and the start of the shank.
    p.setBrush(fillMid);
    p.drawRect(QRectF(28, -20, 6, 40));

    // Hexagon head seen from the side: three faces.
    QLinearGradient headFill(0, -30, 0, 30);
    headFill.setColorAt(0, fillMid);
    headFill.setColorAt(0.5, fillLight);
    headFill.setColorAt(1, fillMid);
    QPainterPath head;
    // The head spans x 2 to 28 and is 60 high, with its left corners chamfered. The two lines at y
    // -10 and +10 split it into three visible hexagon faces.
    head.moveTo(2, -26);
    head.lineTo(6, -30);
    head.lineTo(28, -30);
    head.lineTo(28, 30);
    head.lineTo(6, 30);
    head.lineTo(2, 26);
    head.closeSubpath();
    p.setBrush(headFill);
    p.drawPath(head);
    p.setPen(QPen(outline, 1.4));
    p.drawLine(QPointF(2, -10), QPointF(28, -10));
    p.drawLine(QPointF(2, 10), QPointF(28, 10));
    return image;
}

// An empty folder.
QImage drawEmptyGroup()
{
    QImage image = blankCard();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(outline, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // The back panel, with its tab rising to y 38, is drawn first so the front panel painted next
    // hides its lower part.
    QPainterPath back;
    back.moveTo(52, 44);
    back.quadTo(52, 38, 58, 38);
    back.lineTo(86, 38);
    back.lineTo(94, 47);
    back.lineTo(142, 47);
    back.quadTo(148, 47, 148, 53);
    back.lineTo(148, 112);
    back.lineTo(52, 112);
    back.closeSubpath();
    p.setPen(pen);
    p.setBrush(fillMid);
    p.drawPath(back);

    // The front panel shares the bottom edge at y 112 with the back, but its top edge at y 58 is
    // shifted about 8 to the right, which makes the folder look open.
    QPainterPath front;
    front.moveTo(52, 112);
    front.lineTo(60, 62);
    front.quadTo(61, 58, 65, 58);
    front.lineTo(152, 58);
    front.quadTo(157, 58, 156, 62);
    front.lineTo(148, 112);
    front.closeSubpath();
    QLinearGradient frontFill(0, 58, 0, 112);
    frontFill.setColorAt(0, Qt::white);
    frontFill.setColorAt(1, fillLight);
    p.setBrush(frontFill);
    p.drawPath(front);
    return image;
}

// A group inside a mosaic: four tiles.
QImage drawGroupTile()
{
    QImage image = blankCard();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Entries 0 and 3 are the darker colour and lie on one diagonal, so the four tiles form a
    // checker pattern.
    const QColor tiles[4] = {QColor(0x9A, 0xAE, 0xC4), QColor(0xB8, 0xC7, 0xD6),
                             QColor(0xB8, 0xC7, 0xD6), QColor(0x9A, 0xAE, 0xC4)};
    p.setPen(QPen(outline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < 4; ++i) {
        // i % 2 selects the column and i / 2 the row. For example, i = 3 gives the cell at (102,
        // 77). The step of 44 with 38-wide cells leaves 6-pixel gaps, and the block spans 58 to
        // 140 by 33 to 115.
        const QRectF cell(58 + (i % 2) * 44, 33 + (i / 2) * 44, 38, 38);
        p.setBrush(tiles[i]);
        p.drawRoundedRect(cell, 5, 5);
    }
    return image;
}

// Draws a 32 by 32 round marker on a transparent background. `opacity` fades the whole spot; the
// faded grey marker uses 0.45.
QImage drawSpot(const QColor& centre, const QColor& rim, qreal opacity)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    // The gradient centre (12, 11) sits up and left of the circle centre (16, 16), giving a lit
    // highlight. Radius 17 reaches just past the circle radius of 13.5, so the rim colour shows at
    // the edge.
    QRadialGradient fill(QPointF(12, 11), 17);
    fill.setColorAt(0, centre.lighter(135));
    fill.setColorAt(0.6, centre);
    fill.setColorAt(1, rim);
    p.setBrush(fill);
    p.setPen(QPen(rim.darker(130), 1.5));
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    return image;
}

// Pointer with a red cross: dropping here removes the dragged item. Hot spot at (1, 1).
QImage drawRemoveCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The arrow tip at (1.5, 1.5) puts the point on pixel (1, 1), which is the hot spot named
    // above.
    arrow.moveTo(1.5, 1.5);
    arrow.lineTo(1.5, 20);
    arrow.lineTo(6, 15.5);
    arrow.lineTo(9.5, 23);
    arrow.lineTo(12.5, 21.5);
    arrow.lineTo(9, 14.5);
    arrow.lineTo(15, 14.5);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    // A 14-pixel red badge fills the bottom-right corner from 17 to 31. The cross lines from 20.8
    // to 27.2 keep the white strokes inside it.
    const QRectF badge(17, 17, 14, 14);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(0xD0, 0x2B, 0x2B));
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.8, 20.8), QPointF(27.2, 27.2));
    p.drawLine(QPointF(27.2, 20.8), QPointF(20.8, 27.2));
    return image;
}

// Writes folder/name.png. A quality of 0 asks Qt's PNG writer for its strongest compression. A
// failed write is reported on stderr and returns false.
bool save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!image.save(path, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Must be set before the QGuiApplication is built, because the platform plugin is chosen then.
    // The offscreen platform lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // A missing folder is created together with its parents. If that fails, the program exits with
    // 1 before any drawing.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The && chain stops at the first failed write, so the images after it are not written. The
    // names are the file names the resources expect.
    const bool ok = save(drawEmptyPart(), folder, "EMPTYPART")
        && save(drawEmptyGroup(), folder, "EMPTYGROUP")
        && save(drawGroupTile(), folder, "FULLBAUGRUPPE")
        && save(drawSpot(QColor(0x9A, 0x9A, 0x9A), QColor(0x5E, 0x5E, 0x5E), 1.0), folder, "GRAYSPOT")
        && save(drawSpot(QColor(0x4C, 0xBB, 0x4C), QColor(0x1F, 0x7A, 0x1F), 1.0), folder, "GREENSPOT")
        && save(drawSpot(QColor(0xC4, 0xC4, 0xC4), QColor(0x9A, 0x9A, 0x9A), 0.45), folder, "FGRAYSPOT")
        && save(drawRemoveCursor(), folder, "RAUS_CURSOR");
    // Exit codes: 0 when all seven files are written, 1 on a folder or write failure, 2 on a wrong
    // argument count.
    return ok ? 0 : 1;
}
