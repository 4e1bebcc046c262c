#pragma once

#include <QString>

// What each button of the job editor does, by the button's object name (empty for a name
// it does not know).
QString editFormTip(const char* buttonName);
