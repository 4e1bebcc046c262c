#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

// A drawn part of the demo catalog: the 800 x 600 picture and the centres of its bolt
// holes in picture pixels, in the order the bolts are numbered (around the part).
struct DemoPicture {
    QImage image;
    QList<QPointF> holes;
};

// Technical drawings of the demo parts, made with QPainter (needs a QGuiApplication for the
// fonts). `name` is the picture name of a job (PART.NAME): flansch_dn80, flansch_dn50,
// pumpenflansch, radnabe_va, radnabe_ha, halter_links, halter_rechts, halter_alt, lagerbock,
// getriebegehaeuse, getriebedeckel, abdeckplatte, motorhalter. `title` goes into the title
// block. An unknown name gives a null image and no holes.
DemoPicture drawDemoPart(const QString& name, const QString& title);
