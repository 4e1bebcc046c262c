/*
 * Builds a bolt record with an empty value for every configured task property and for every action
 * property in stages -1, 0 and 1. It also maps a stage number to that stage's step number and
 * operation.
 */
#include "jobeditor/tSST.h"

#include "base/ProgramSettings.h"

tSST::tSST(const ProgramSettings& settings)
{
    for (auto it = settings.taskPropertyNames.cbegin(); it != settings.taskPropertyNames.cend(); ++it)
        taskProperties.insert(it.key(), QString());
    // These stages match the pre, final and check fields that stepNo and operation read.
    for (int stage = -1; stage <= 1; ++stage) {
        PropertyMap& values = actionProperties[stage];
        for (auto it = settings.actionPropertyNames.cbegin(); it != settings.actionPropertyNames.cend(); ++it)
            values.insert(it.key(), QString());
    }
}

tSST::~tSST() = default;

int tSST::stepNo(int stage) const
{
    switch (stage) {
    case -1: return preStepNo;
    case 0: return finalStepNo;
    case 1: return checkStepNo;
    default: return 0;
    }
}

qint16 tSST::operation(int stage) const
{
    switch (stage) {
    case -1: return preOperation;
    case 0: return finalOperation;
    case 1: return checkOperation;
    default: return -1;
    }
}

bool tSST::markerAsStored() const
{
    // With no stored row the marker never counts as stored. An unset optional never equals a
    // value, so a row lacking x, y or ratio also differs.
    return stored.row && stored.x == posX && stored.y == posY && stored.ratio == sizeDivisor;
}
