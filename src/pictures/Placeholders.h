#pragma once

#include <QImage>

// The pictures drawn for the program and compiled in as resources:
//   EMPTYPART      200 x 150, a job without picture
//   EMPTYGROUP     200 x 150, a group without members or picture
//   FULLBAUGRUPPE  200 x 150, a group shown inside a group mosaic
//   GRAYSPOT, GREENSPOT, FGRAYSPOT  32 x 32 marker spots with transparency
//   RAUS_CURSOR    32 x 32 "drop to remove" cursor, hot spot at (1, 1)
// Each is loaded once and kept; an unknown name gives a null QImage.
QImage placeholder(const char* name);

// The picture of an entry without its own: EMPTYPART for a job (node != 0), EMPTYGROUP for
// a group (node 0).
QImage placeholderForNode(int node);
