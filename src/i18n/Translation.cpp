/*
 * Both overloads return the text unchanged, the char form decoded from UTF-8.
 */
#include "i18n/Translation.h"

QString _(const char* text)
{
    return _(QString::fromUtf8(text));
}

QString _(const QString& text)
{
    return text;
}
