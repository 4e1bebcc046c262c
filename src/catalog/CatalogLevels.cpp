#include "catalog/CatalogLevels.h"

#include "firebird/FbError.h"
#include "station/txQuery.h"

namespace {

bool listed(int root, int part)
{
    try {
        txQuery q(QString::asprintf("select 1 from SEQPART where ROOT = %d and PART = %d", root, part));
        return !q.eof();
    } catch (const FbError&) {
        return false;
    }
}

} // namespace

void KeepExistingLevels(GroupLevels& levels)
{
    // The current level is at the front, the top level at the back.
    for (int i = int(levels.size()) - 2; i >= 0; --i) {
        if (!listed(levels[size_t(i) + 1].part, levels[size_t(i)].part)) {
            levels.erase(levels.begin(), levels.begin() + i + 1);
            return;
        }
    }
}
