#pragma once

#include <QString>

// The translation function: every text shown to a person goes through it, the English
// text being the catalog key. An empty text stays empty. Without a catalog (or without an
// entry) the text comes back unchanged.
QString _(const char* text);
QString _(const QString& text);
