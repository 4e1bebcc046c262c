/*
 * Chooses the language code and installs three translation sources for it: the toolkit's view
 * texts, a Qt translator, and the program's MoCatalog handed to Translation. SetUpLanguage may run
 * more than once. Each run clears the view texts and replaces the earlier Qt translator and
 * catalog instead of adding to them.
 */
#include "base/Multilanguagesupport.h"

#include "base/IniFile.h"
#include "base/ProgramSettings.h"
#include "base/StationIni.h"
#include "base/MoCatalog.h"
#include "base/SystemLanguage.h"
#include "base/ToolkitTexts.h"
#include "base/Translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

QString resolvedProgramDir(const QString& programDir)
{
    return withTrailingSlash(programDir.isEmpty() ? programDirectory() : programDir);
}

QPointer<QTranslator>& qtTranslator()
{
    // A QPointer, because the translator is a child of the application: if the application deletes
    // it first, the pointer reads null and is not deleted a second time.
    static QPointer<QTranslator> translator;
    return translator;
}

void installQtTranslation(const QString& code)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The old translator is removed before a new one is made, so repeated set-ups never stack two
    // Qt translations; an empty code only removes the old one.
    if (QTranslator* old = qtTranslator()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    if (!app || code.isEmpty())
        return;
    auto* translator = new QTranslator(app);
    if (translator->load(QStringLiteral("qtbase_") + code,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        qtTranslator() = translator;
    } else {
        // When no qtbase file exists for the code, Qt's own texts stay untranslated.
        delete translator;
    }
}

} // namespace

bool isSafeLanguageCode(const QString& code)
{
    if (code.isEmpty() || code.size() > 32)
        return false;
    for (const QChar c : code) {
        // Only ASCII letters and digits plus three signs pass. "de_DE@euro" is accepted, while
        // "../de" and "de.x" fail before they can become part of a file path.
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                        || c == u'_' || c == u'-' || c == u'@';
        if (!ok)
            return false;
    }
    return true;
}

QString templatesDirectory(const QString& programDir)
{
    return resolvedProgramDir(programDir) + QStringLiteral("tables/templates/");
}

QString SelectLanguage(const QString& section, const QString& programDir,
                       const QProcessEnvironment& environment)
{
    const QString defaultCode = SystemLanguage::defaultCode(environment);
    QString stationIni;
    if (!StationIniPath(section, &stationIni, resolvedProgramDir(programDir)))
        return defaultCode;
    return IniFile::load(stationIni).value(QStringLiteral("GENERAL"), QStringLiteral("LANGUAGE"), defaultCode);
}

QString SetUpLanguage(const QString& programDir, const QProcessEnvironment& environment)
{
    const QString code = SelectLanguage(QStringLiteral("EDITOR"), programDir, environment);
    const QString templates = templatesDirectory(programDir);

    ToolkitTexts::instance().clear();
    // A refused code still goes to Translation, with an empty catalog, and is returned as the
    // chosen code.
    if (!isSafeLanguageCode(code)) {
        installQtTranslation(QString());
        Translation::setCatalog(MoCatalog(), code);
        return code;
    }

    const QString toolkitIni = templates + QStringLiteral("devex_language_") + code + QStringLiteral(".ini");
    if (QFileInfo(toolkitIni).isFile())
        ToolkitTexts::instance().load(toolkitIni);
    installQtTranslation(code);

    // A missing or damaged .mo gives an invalid catalog, which is set all the same.
    const MoCatalog catalog =
        MoCatalog::fromFile(templates + QStringLiteral("operation_guide_") + code + QStringLiteral(".mo"));
    Translation::setCatalog(catalog, code);
    return code;
}
