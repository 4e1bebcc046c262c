#include "catalog/LevelFirstScreen.h"

#include "base/LongRead.h"
#include "base/Translation.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "station/DataSets.h"
#include "station/TDBModule.h"


void openCurrentLevelFirst(TDBModule& db, int cards)
{
    if (db.partsLevels.empty())
        return;
    RowSet& level = db.qryPart();
    const LongRead reading(_("Reading the catalog level …"));
    try {
        // Through a server the level's rows carry its first cards' picture keys.
        const bool throughServer = !DatabaseName::serverHost(db.databaseName()).isEmpty();
        DataSets::useLevelSql(level, throughServer);
        level.close();
        level.setParam(QStringLiteral("PARENT"), db.partsLevels.front().part);
        if (cards <= 0)
            level.open();
        else
            level.openFirstRows(cards);
    } catch (const FbError& error) {
        db.showError(error.text());
    }
}
