#include "catalog/CatalogRemoval.h"

#include "firebird/FbStatement.h"
#include "station/TDBModule.h"

void RemoveFromGroup(TDBModule& db, int root, int part, bool cascade)
{
    FbStatement st(db.taGraficInterface(), QStringLiteral("execute procedure DEL_GROUP ?, ?, ?"));
    st.setInt(0, part);
    st.setInt(1, root);
    st.setInt(2, cascade ? 1 : 0);
    st.execute();
    db.setDatabaseModified();
}
