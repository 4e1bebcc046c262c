#include "base/Translation.h"

#include "base/MoCatalog.h"

namespace {

struct State
{
    MoCatalog catalog;
    QString language = QStringLiteral("en");
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QString _(const char* text)
{
    if (!text || !*text)
        return QString();
    return _(QString::fromUtf8(text));
}

QString _(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const QString translated = state().catalog.lookup(text);
    return translated.isNull() ? text : translated;
}

void Translation::setCatalog(const MoCatalog& catalog, const QString& language)
{
    state().catalog = catalog;
    state().language = language;
}

void Translation::clear()
{
    state().catalog = MoCatalog();
    state().language = QStringLiteral("en");
}

const MoCatalog& Translation::catalog()
{
    return state().catalog;
}

QString Translation::language()
{
    return state().language;
}
