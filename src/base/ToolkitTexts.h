#pragma once

#include "base/IniFile.h"

#include <QString>

// The standard texts of our generic views (button boxes, filter boxes, grid menus) in the
// chosen language, from tables/templates/devex_language_<code>.ini. The file's first section
// is the language used; its keys name the texts. A text that is missing or empty comes back
// in English, as the view passes it.
class ToolkitTexts
{
public:
    static ToolkitTexts& instance();

    // Reads the file; false (and nothing loaded) when it is missing or has no section.
    bool load(const QString& iniPath);
    void clear();
    bool isLoaded() const { return !m_section.isEmpty(); }
    // The name of the section in use (the file's first one).
    QString language() const { return m_section; }

    QString text(const QString& key, const QString& english) const;

private:
    IniFile m_ini;
    QString m_section;
};

// ToolkitTexts::instance().text(key, english)
QString toolkitText(const QString& key, const QString& english);
