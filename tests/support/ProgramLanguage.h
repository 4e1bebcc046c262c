#pragma once

#include "base/MoCatalog.h"
#include "base/Translation.h"

#include <QString>

// The program's language for one test: "de" takes the German catalog the build made beside
// the program, "en" none. English is back when the object goes.
class ProgramLanguage
{
public:
    explicit ProgramLanguage(const QString& code)
    {
        if (code == QLatin1String("en"))
            Translation::clear();
        else
            Translation::setCatalog(MoCatalog::fromFile(QStringLiteral(OGE_PROGRAM_DIR "/tables/templates/operation_guide_")
                                                        + code + QStringLiteral(".mo")),
                                    code);
    }
    ~ProgramLanguage() { Translation::clear(); }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;
};
