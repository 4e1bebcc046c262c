#pragma once

#include <QString>

class MoCatalog;

// The translation function: every text shown to a person goes through it, the English
// text being the catalog key. An empty text stays empty. Without a catalog (or without an
// entry) the text comes back unchanged.
QString _(const char* text);
QString _(const QString& text);

// The catalog behind `_` (domain "default") and the language it was chosen for.
namespace Translation {
void setCatalog(const MoCatalog& catalog, const QString& language);
// Back to English: no catalog.
void clear();
const MoCatalog& catalog();
QString language();
} // namespace Translation
