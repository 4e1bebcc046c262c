#pragma once

#include <QByteArray>

// A small .po catalog with a header, plain entries, a plural entry, a context entry, a
// multi-line entry and an untranslated one: the material of the .mo reader tests.
QByteArray samplePoText();
