#include "base/ToolkitTexts.h"

#include <QStringList>

ToolkitTexts& ToolkitTexts::instance()
{
    static ToolkitTexts texts;
    return texts;
}

bool ToolkitTexts::load(const QString& iniPath)
{
    clear();
    IniFile ini = IniFile::load(iniPath);
    const QStringList sections = ini.sections();
    if (sections.isEmpty() || sections.first().isEmpty())
        return false;
    m_ini = ini;
    m_section = sections.first();
    return true;
}

void ToolkitTexts::clear()
{
    m_ini = IniFile();
    m_section.clear();
}

QString ToolkitTexts::text(const QString& key, const QString& english) const
{
    if (m_section.isEmpty() || key.isEmpty())
        return english;
    const QString value = m_ini.value(m_section, key);
    return value.isEmpty() ? english : value;
}

QString toolkitText(const QString& key, const QString& english)
{
    return ToolkitTexts::instance().text(key, english);
}
