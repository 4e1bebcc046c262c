#include "base/SystemLanguage.h"

#include "base/LanguageTable.h"

#include <QStringList>

QString SystemLanguage::languageOfLocale(const QString& localeName)
{
    QString name = localeName.trimmed();
    qsizetype end = 0;
    while (end < name.size()) {
        const QChar c = name[end];
        if (c == u'_' || c == u'.' || c == u'@' || c == u'-')
            break;
        ++end;
    }
    name.truncate(end);
    if (name == u"C" || name == u"POSIX")
        return QString();
    return name.toLower();
}

QString SystemLanguage::localeLanguage(const QProcessEnvironment& environment)
{
    QString locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QString::fromLatin1(variable));
        if (!locale.isEmpty())
            break;
    }
    const QString localeLang = languageOfLocale(locale);
    if (!locale.isEmpty() && localeLang.isEmpty())
        return QString();   // "C" or "POSIX": gettext ignores LANGUAGE then

    const QStringList entries = environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
    if (!entries.isEmpty())
        return languageOfLocale(entries.first());
    return localeLang;
}

QString SystemLanguage::defaultCode(const QProcessEnvironment& environment)
{
    return LanguageTable::codeForLocaleLanguage(localeLanguage(environment));
}
