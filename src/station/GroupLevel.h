#pragma once

#include <QString>

#include <deque>

// One level of a catalog navigation stack: the group whose content is shown (0 for the top
// level) and its display name. A stack keeps the current level at its front.
struct GroupLevel
{
    int part = 0;
    QString name;
};

using GroupLevels = std::deque<GroupLevel>;
