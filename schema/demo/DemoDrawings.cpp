/*
 * Draws demo engineering drawings of parts as 800 by 600 images chosen by name, and returns the
 * centres of the bolt positions drawn on each one. A Sheet owns the image and its painter, and
 * paints paper, frame and title block as soon as it is built. It offers drawing helpers and
 * collects the centre of each bolt hole or bolt head in call order. Each part function builds one
 * Sheet, draws on it, and hands back result(), which ends painting and pairs the image with the
 * recorded centres. drawDemoPart maps a name to one of these functions with fixed drawing numbers
 * and sizes, and returns a default DemoPicture for unknown names.
 */
#include "DemoDrawings.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <map>

namespace {

// Sheet colours: paper, outline ink, part material fill, red centre lines and blue dimension
// notes.
const QColor paper(0xFB, 0xFB, 0xF7);
const QColor ink(0x1F, 0x2A, 0x44);
const QColor material(0xDC, 0xE3, 0xEC);
const QColor centreInk(0xB0, 0x3A, 0x2E);
const QColor dimensionInk(0x44, 0x6E, 0x9B);

// The sheet: paper, frame, title block; `part` draws the part and records its holes.
class Sheet
{
public:
    // m_image is declared before m_painter, so the image already exists when the painter begins on
    // it. The frame is inset 10 pixels on each side, spanning 10 to 790 by 10 to 590.
    explicit Sheet(const QString& title, const QString& number)
        : m_image(800, 600, QImage::Format_RGB32), m_painter(&m_image)
    {
        m_image.fill(paper);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(QPen(ink, 2));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(QRectF(10, 10, 780, 580));
        titleBlock(title, number);
    }

    // Part functions draw through this painter directly, and the pen and brush they set stay in
    // force for their own later direct calls. The helper methods below save and restore the
    // painter instead.
    QPainter& p() { return m_painter; }

    QPen outline(qreal width = 2.5) const { return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
    QPen thin() const { return QPen(ink, 1.2); }

    // The dash pattern is in pen-width units: a 12-long dash, a 3 gap, a 2 short dash and a 3 gap,
    // the long-short chain of a centre line.
    QPen centreLine() const
    {
        QPen pen(centreInk, 1);
        pen.setDashPattern({12, 3, 2, 3});
        return pen;
    }

    // A horizontal and a vertical centre line through c, `reach` pixels each way.
    void centreCross(QPointF c, qreal reach)
    {
        // save and restore leave the caller's pen unchanged.
        m_painter.save();
        m_painter.setPen(centreLine());
        m_painter.drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() + reach, c.y()));
        m_painter.drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() + reach));
        m_painter.restore();
    }

    // A through hole for a bolt: recorded as a bolt position.
    void boltHole(QPointF c, qreal radius = 14)
    {
        // The hole is filled with paper so it covers the material below. Its centre cross reaches
        // 6 pixels past the rim, and the centre is appended to m_holes in call order.
        m_painter.save();
        m_painter.setPen(outline(2));
        m_painter.setBrush(paper);
        m_painter.drawEllipse(c, radius, radius);
        m_painter.restore();
        centreCross(c, radius + 6);
        m_holes.append(c);
    }

    // A stud or bolt seen from its end (hexagon with the thread circle): recorded too.
    void boltHead(QPointF c, qreal size = 17)
    {
        // Six corners at 0, 60, ..., 300 degrees, at distance `size` from c. With size 18 the
        // first corner is at (c.x + 18, c.y), so two corners lie on the horizontal axis. The
        // thread circle has a radius of 0.55 times size.
        QPolygonF hex;
        for (int i = 0; i < 6; ++i)
            hex << c + QPointF(size * qCos(qDegreesToRadians(60.0 * i)), size * qSin(qDegreesToRadians(60.0 * i)));
        m_painter.save();
        m_painter.setPen(outline(2));
        m_painter.setBrush(QColor(0xC4, 0xCB, 0xD4));
        m_painter.drawPolygon(hex);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(thin());
        m_painter.drawEllipse(c, size * 0.55, size * 0.55);
        m_painter.restore();
        centreCross(c, size + 5);
        m_holes.append(c);
    }

    // A plain bore (not a bolt position).
    void bore(QPointF c, qreal radius)
    {
        m_painter.save();
        m_painter.setPen(outline());
        m_painter.setBrush(paper);
        m_painter.drawEllipse(c, radius, radius);
        m_painter.restore();
    }

    // Fills the path with the material colour and the default 2.5-pixel outline.
    void solid(const QPainterPath& path)
    {
        m_painter.save();
        m_painter.setPen(outline());
        m_painter.setBrush(material);
        m_painter.drawPath(path);
        m_painter.restore();
    }

    // A diameter dimension: a leader from `at` outwards with the text.
    void diameterNote(QPointF at, QPointF textAt, const QString& text)
    {
        // The leader runs from `at` to `textAt`, then a 70-pixel shelf goes on away from `at`. The
        // text sits in a 140 by 16 box just above the shelf, aligned to the shelf's starting end.
        // When textAt is left of at, the shelf, box and alignment all flip to the left.
        m_painter.save();
        m_painter.setPen(QPen(dimensionInk, 1.2));
        m_painter.drawLine(at, textAt);
        m_painter.drawLine(textAt, textAt + QPointF(textAt.x() >= at.x() ? 70 : -70, 0));
        QFont font = m_painter.font();
        font.setPixelSize(14);
        m_painter.setFont(font);
        const QRectF box = textAt.x() >= at.x() ? QRectF(textAt.x(), textAt.y() - 18, 140, 16)
                                                 : QRectF(textAt.x() - 140, textAt.y() - 18, 140, 16);
        m_painter.drawText(box, (textAt.x() >= at.x() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom, text);
        m_painter.restore();
    }

    // The painter is ended before the image is returned, so all painting is finished. The Sheet
    // must not be drawn on after this call.
    DemoPicture result()
    {
        m_painter.end();
        return {m_image, m_holes};
    }

private:
    void titleBlock(const QString& title, const QString& number)
    {
        // The 250 by 70 block meets the frame's right edge at 790 and its bottom edge at 590. The
        // line at y 552 splits off a 32-high title row, and the line at x 680 divides the lower
        // row into the drawing number and the scale.
        const QRectF block(540, 520, 250, 70);
        m_painter.save();
        m_painter.setPen(QPen(ink, 1.5));
        m_painter.setBrush(Qt::white);
        m_painter.drawRect(block);
        m_painter.drawLine(QPointF(540, 552), QPointF(790, 552));
        m_painter.drawLine(QPointF(680, 552), QPointF(680, 590));
        QFont font = m_painter.font();
        font.setPixelSize(19);
        font.setBold(true);
        m_painter.setFont(font);
        m_painter.drawText(QRectF(548, 520, 236, 32), Qt::AlignVCenter | Qt::AlignLeft, title);
        font.setPixelSize(12);
        font.setBold(false);
        m_painter.setFont(font);
        m_painter.drawText(QRectF(548, 553, 130, 36), Qt::AlignVCenter | Qt::AlignLeft, number);
        m_painter.drawText(QRectF(686, 553, 100, 36), Qt::AlignVCenter | Qt::AlignLeft,
                           QStringLiteral("Maßstab 1:2"));
        m_painter.restore();
    }

    QImage m_image;
    QPainter m_painter;
    QList<QPointF> m_holes;
};

// Angles are in degrees with y pointing down, so positive angles turn clockwise on screen and -90
// is straight up. For example, onCircle((370, 280), 180, -90) gives (370, 100).
QPointF onCircle(QPointF c, qreal r, qreal degrees)
{
    const qreal a = qDegreesToRadians(degrees);
    return c + QPointF(r * qCos(a), r * qSin(a));
}

// Round flange seen from the front: outer rim, raised face, bore, bolt circle.
DemoPicture flange(const QString& title, const QString& number, int holes, qreal bore, const QString& note,
                   const QString& boltCircle)
{
    Sheet s(title, number);
    const QPointF c(370, 280);
    QPainterPath body;
    body.addEllipse(c, 235, 235);
    s.solid(body);
    s.p().setPen(s.thin());
    s.p().drawEllipse(c, bore + 45, bore + 45); // raised face
    s.bore(c, bore);
    s.centreCross(c, 255);
    s.p().setPen(s.centreLine());
    s.p().setBrush(Qt::NoBrush);
    s.p().drawEllipse(c, 180, 180); // bolt circle
    // The holes are offset by half a pitch from the top. With 8 holes the first is at -90 + 22.5 =
    // -67.5 degrees and the rest follow every 45 degrees, so no hole sits on the vertical centre
    // line.
    for (int i = 0; i < holes; ++i)
        s.boltHole(onCircle(c, 180, -90 + 180.0 / holes + 360.0 * i / holes), 17);
    s.diameterNote(onCircle(c, bore, -30), QPointF(640, 90), note);
    s.diameterNote(onCircle(c, 180, 150), QPointF(110, 520), boltCircle);
    return s.result();
}

// Wheel hub: flange with wheel studs, centre spigot, lightening pockets between the studs.
DemoPicture hub(const QString& title, const QString& number, int studs)
{
    Sheet s(title, number);
    const QPointF c(370, 280);
    QPainterPath body;
    body.addEllipse(c, 225, 225);
    s.solid(body);
    s.p().setPen(s.outline(2));
    s.p().setBrush(QColor(0xEA, 0xEE, 0xF3));
    // The pockets are drawn before the spigot and studs so those paint over them. Each pocket sits
    // half a pitch after a stud: with 5 studs at -90, -18, 54, ... degrees, the pockets are at
    // -54, 18, 90, ....
    for (int i = 0; i < studs; ++i) // pockets between the studs
        s.p().drawEllipse(onCircle(c, 165, -90 + 360.0 * (i + 0.5) / studs), 26, 26);
    s.p().setBrush(QColor(0xC9, 0xD1, 0xDB));
    s.p().drawEllipse(c, 95, 95); // spigot
    s.bore(c, 55);
    s.p().setPen(s.thin());
    s.p().drawEllipse(c, 70, 70);
    s.centreCross(c, 245);
    s.p().setPen(s.centreLine());
    s.p().setBrush(Qt::NoBrush);
    s.p().drawEllipse(c, 135, 135);
    // The studs start at the top (-90 degrees) and are spaced 360 / studs apart, 72 degrees for 5.
    // Each is appended as a bolt position.
    for (int i = 0; i < studs; ++i)
        s.boltHead(onCircle(c, 135, -90 + 360.0 * i / studs), 18);
    s.diameterNote(onCircle(c, 135, -45), QPointF(640, 90), QStringLiteral("%1 x M14x1,5").arg(studs));
    return s.result();
}

// Angle bracket, front view: a base plate with two holes and an upright web with one;
// `mirrored` draws the right-hand part.
DemoPicture bracket(const QString& title, const QString& number, bool mirrored, bool oldDesign)
{
    Sheet s(title, number);
    // save comes before the mirror transform so the restore after the rib removes it again. Holes
    // and notes are then drawn without the transform.
    s.p().save();
    if (mirrored) {
        // Translating by 760 and then scaling x by -1 maps x to 760 - x, the same mapping as the
        // lambda below.
        s.p().translate(760, 0);
        s.p().scale(-1, 1);
    }
    QPainterPath body;
    body.moveTo(120, 430);
    body.lineTo(640, 430);
    body.lineTo(640, 360);
    body.lineTo(270, 360);
    body.quadTo(230, 360, 230, 320);
    body.lineTo(230, 90);
    body.lineTo(120, 90);
    body.closeSubpath();
    s.solid(body);
    // The rib fills the corner between the web and the base plate, from (230, 180) to (420, 360).
    if (!oldDesign) { // stiffening rib
        QPainterPath rib;
        rib.moveTo(230, 180);
        rib.lineTo(420, 360);
        rib.lineTo(270, 360);
        rib.quadTo(230, 360, 230, 320);
        rib.closeSubpath();
        s.p().setPen(s.outline(2));
        s.p().setBrush(QColor(0xC9, 0xD1, 0xDB));
        s.p().drawPath(rib);
    }
    s.p().restore();
    // Holes are placed in sheet coordinates so that the recorded positions are the drawn ones.
    const auto x = [mirrored](qreal v) { return mirrored ? 760 - v : v; };
    // One hole in the upright web and two in the base plate, recorded in that order.
    s.boltHole(QPointF(x(175), 150), 18);
    s.boltHole(QPointF(x(470), 395), 16);
    s.boltHole(QPointF(x(590), 395), 16);
    s.diameterNote(QPointF(x(590), 379), QPointF(x(660), 250), QStringLiteral("3 x Ø13"));
    return s.result();
}

// Pillow block: base with four holes, bearing housing with the bore.
DemoPicture pillowBlock(const QString& title, const QString& number)
{
    Sheet s(title, number);
    QPainterPath base;
    // The base and the housing are united into one path, so the solid gets a single outline with
    // no line where they overlap.
    base.addRoundedRect(QRectF(90, 340, 580, 110), 14, 14);
    QPainterPath housing;
    housing.moveTo(230, 360);
    housing.lineTo(250, 230);
    // Starts at the left point of a 130-radius circle centred on (380, 220) and sweeps -180
    // degrees over the top to the right side. That arch is concentric with the bore drawn at c.
    housing.arcTo(QRectF(250, 90, 260, 260), 180, -180);
    housing.lineTo(530, 360);
    housing.closeSubpath();
    s.solid(base.united(housing));
    const QPointF c(380, 220);
    s.p().setPen(s.thin());
    s.p().drawEllipse(c, 92, 92);
    s.bore(c, 70);
    s.centreCross(c, 150);
    // The four base holes are recorded from left to right; the outer two are larger and set higher
    // than the inner pair.
    s.boltHole(QPointF(140, 395), 16);
    s.boltHole(QPointF(250, 420), 14);
    s.boltHole(QPointF(510, 420), 14);
    s.boltHole(QPointF(620, 395), 16);
    s.diameterNote(onCircle(c, 70, -40), QPointF(640, 90), QStringLiteral("Ø72 H7"));
    return s.result();
}

// Gearbox housing seen from the joint face: flange with bolts around, two bearing bores.
DemoPicture housing(const QString& title, const QString& number)
{
    Sheet s(title, number);
    const QRectF outer(70, 60, 600, 420);
    QPainterPath body;
    body.addRoundedRect(outer, 40, 40);
    s.solid(body);
    s.p().setPen(s.thin());
    s.p().setBrush(Qt::NoBrush);
    s.p().drawRoundedRect(outer.adjusted(55, 55, -55, -55), 24, 24); // sealing face
    const QPointF input(250, 270), output(500, 270);
    s.p().setBrush(QColor(0xC9, 0xD1, 0xDB));
    s.p().setPen(s.outline(2));
    // The bearing bosses are drawn before the bores so that each bore paints over its boss.
    s.p().drawEllipse(input, 92, 92);
    s.p().drawEllipse(output, 110, 110);
    s.bore(input, 62);
    s.bore(output, 80);
    s.centreCross(input, 110);
    s.centreCross(output, 128);
    // Ten bolts around the flange, clockwise from the top left.
    const QList<QPointF> around = {{130, 95}, {290, 95}, {450, 95}, {610, 95}, {640, 270},
                                   {610, 445}, {450, 445}, {290, 445}, {130, 445}, {100, 270}};
    for (const QPointF& h : around)
        s.boltHole(h, 13);
    s.diameterNote(QPointF(610, 95), QPointF(690, 60), QStringLiteral("10 x M8"));
    return s.result();
}

// Rectangular cover plate with bolts along its edge and a rating-plate recess.
DemoPicture coverPlate(const QString& title, const QString& number, int holes)
{
    Sheet s(title, number);
    const QRectF plate(90, 80, 560, 380);
    QPainterPath body;
    body.addRoundedRect(plate, 28, 28);
    s.solid(body);
    s.p().setPen(s.thin());
    s.p().setBrush(QColor(0xEA, 0xEE, 0xF3));
    s.p().drawRoundedRect(QRectF(250, 200, 240, 140), 10, 10);
    // The 16-pixel font stays set on the painter; diameterNote sets its own 14-pixel size.
    QFont font = s.p().font();
    font.setPixelSize(16);
    s.p().setFont(font);
    s.p().drawText(QRectF(250, 200, 240, 140), Qt::AlignCenter, QStringLiteral("Typenschild"));
    s.centreCross(plate.center(), 300);
    QList<QPointF> around;
    // With 8, holes at y 270 are added in the middle of the left and right edges. Any other value
    // draws the six-hole pattern of corners and top and bottom midpoints.
    if (holes == 8)
        around = {{130, 120}, {370, 120}, {610, 120}, {610, 270}, {610, 420}, {370, 420}, {130, 420}, {130, 270}};
    else
        around = {{130, 120}, {370, 120}, {610, 120}, {610, 420}, {370, 420}, {130, 420}};
    for (const QPointF& h : around)
        s.boltHole(h, 13);
    s.diameterNote(QPointF(610, 120), QPointF(690, 60), QStringLiteral("%1 x M6").arg(holes));
    return s.result();
}

// Motor mount: square plate with the spigot bore and four bolts on a square pattern,
// slots for the base fixing.
DemoPicture motorMount(const QString& title, const QString& number)
{
    Sheet s(title, number);
    QPainterPath body;
    body.addRoundedRect(QRectF(170, 60, 400, 400), 30, 30);
    QPainterPath foot;
    foot.addRect(QRectF(110, 430, 520, 60));
    s.solid(body.united(foot));
    const QPointF c(370, 255);
    s.p().setPen(s.thin());
    s.p().setBrush(Qt::NoBrush);
    s.p().drawEllipse(c, 120, 120);
    s.bore(c, 95);
    s.centreCross(c, 210);
    s.p().setPen(s.outline(2));
    s.p().setBrush(paper);
    s.p().drawRoundedRect(QRectF(140, 448, 70, 24), 12, 12); // slots of the foot
    s.p().drawRoundedRect(QRectF(530, 448, 70, 24), 12, 12);
    // Angles -135, -45, 45 and 135 degrees put the bolts on the corners of a square around c, each
    // about 120 pixels (170 divided by the square root of 2) from c along each axis.
    for (int i = 0; i < 4; ++i)
        s.boltHole(onCircle(c, 170, -135 + 90.0 * i), 15);
    s.diameterNote(onCircle(c, 170, -45), QPointF(640, 90), QStringLiteral("4 x M10"));
    return s.result();
}

} // namespace

DemoPicture drawDemoPart(const QString& name, const QString& title)
{
    using Draw = std::function<DemoPicture(const QString&)>;
    // The table is built once, on the first call. Each entry fixes the drawing number and sizes,
    // and passes only the caller's title through.
    static const std::map<QString, Draw> drawings = {
        {QStringLiteral("flansch_dn80"), [](const QString& t) { return flange(t, QStringLiteral("Z-1011-02"), 8, 62, QStringLiteral("DN80 PN16"), QStringLiteral("LK Ø160")); }},
        {QStringLiteral("flansch_dn50"), [](const QString& t) { return flange(t, QStringLiteral("Z-1009-01"), 4, 42, QStringLiteral("DN50 PN16"), QStringLiteral("LK Ø125")); }},
        {QStringLiteral("pumpenflansch"), [](const QString& t) { return flange(t, QStringLiteral("Z-1010-03"), 6, 75, QStringLiteral("Ø150 H8"), QStringLiteral("LK Ø210")); }},
        {QStringLiteral("radnabe_va"), [](const QString& t) { return hub(t, QStringLiteral("Z-1001-04"), 5); }},
        {QStringLiteral("radnabe_ha"), [](const QString& t) { return hub(t, QStringLiteral("Z-1002-02"), 6); }},
        {QStringLiteral("halter_links"), [](const QString& t) { return bracket(t, QStringLiteral("Z-1003-01"), false, false); }},
        {QStringLiteral("halter_rechts"), [](const QString& t) { return bracket(t, QStringLiteral("Z-1004-01"), true, false); }},
        {QStringLiteral("halter_alt"), [](const QString& t) { return bracket(t, QStringLiteral("Z-0903-07"), false, true); }},
        {QStringLiteral("lagerbock"), [](const QString& t) { return pillowBlock(t, QStringLiteral("Z-1005-02")); }},
        {QStringLiteral("getriebegehaeuse"), [](const QString& t) { return housing(t, QStringLiteral("GT40-100-02")); }},
        {QStringLiteral("getriebedeckel"), [](const QString& t) { return coverPlate(t, QStringLiteral("GT40-110-01"), 6); }},
        {QStringLiteral("abdeckplatte"), [](const QString& t) { return coverPlate(t, QStringLiteral("Z-1012-05"), 8); }},
        {QStringLiteral("motorhalter"), [](const QString& t) { return motorMount(t, QStringLiteral("Z-1008-03")); }},
    };
    const auto found = drawings.find(name);
    // An unknown name returns a default-constructed DemoPicture.
    if (found == drawings.end())
        return {};
    return found->second(title);
}
