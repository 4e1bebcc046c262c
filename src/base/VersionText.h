#pragma once

#include <QString>

// The program's version, compiled in from the build: "major.minor.patch-build".
// Empty when the build set no version.
QString GetVersionText();
