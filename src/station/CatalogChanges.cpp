// Changes of the catalog and the families: new entries, links, copies, positions.
#include "station/TDBModule.h"

#include "pictures/ThumbnailCache.h"
#include "station/DataSets.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/FreeOperationNumbers.h"
#include "station/Savepoint.h"
#include "station/SessionHooks.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QSet>

#include <vector>

int TDBModule::AppendPart(const QString& shortName, const QString& imageName, int node, int imageCrc)
{
    // The new entry is appended through the catalog data set, which is opened first if needed.
    RowSet& ds = qryPart();
    if (!ds.isOpen())
        ds.open();
    ds.append();
    try {
        ds.setValue(QStringLiteral("NAME"), imageName);
        ds.setValue(QStringLiteral("SHORT"), shortName);
        ds.setValue(QStringLiteral("NODE"), node);
        ds.setValue(QStringLiteral("IMAGE_CRC"), imageCrc);
        ds.setValue(QStringLiteral("EXTENDED"), 1);
        ds.post();
    } catch (const FbError&) {
        // A failed post cancels the pending append so the data set does not stay in insert state,
        // then the error goes to the caller.
        ds.cancel();
        throw;
    }
    // PART was not set here; it is read from the posted row.
    const int part = ds.integer(QStringLiteral("PART"));
    createFirstThumbnail(part, imageName, node);
    StoreThumbnail(part, 0);
    return part;
}

// Whether PART is ROOT itself or one of ROOT's ancestors. Each entry is visited once, so a
// cycle that is already in the database ends the walk instead of running forever.
bool TDBModule::hasCycle(int root, int part)
{
    // Walks upward from ROOT: each row that lists an entry as its PART pushes that row's ROOT.
    // Linking 5 under 3 when 3 already hangs under 5 therefore finds 5 among 3's ancestors.
    std::vector<int> stack{root};
    QSet<int> visited;
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        if (x == part)
            return true;
        if (visited.contains(x))
            continue;
        visited.insert(x);
        try {
            for (txQuery q(QString::asprintf("Select ROOT from SEQPART where Part = %d and Root <> 0", x)); !q.eof();
                 q.next())
                stack.push_back(q.integer(0));
        } catch (const FbError& error) {
            // A failed query is shown, and the walk continues with whatever is left on the stack.
            showError(error.text());
        }
    }
    return false;
}

void TDBModule::LinkPart(int root, int part, int seq)
{
    if (hasCycle(root, part))
        throw FbError(_("Recursive definition is not allowed!"));
    RowSet& ds = qrySEQPart();
    if (!ds.isOpen())
        ds.open();
    ds.append();
    try {
        ds.setValue(QStringLiteral("ROOT"), root);
        ds.setValue(QStringLiteral("PART"), part);
        ds.setValue(QStringLiteral("SEQ"), seq);
        // TYP is 1 only for links at the top level, where ROOT is 0.
        ds.setValue(QStringLiteral("TYP"), root == 0 ? 1 : 0);
        ds.post();
    } catch (const FbError&) {
        ds.cancel();
        throw;
    }
    setDatabaseModified(true);
}

int TDBModule::CopyPart(int sourcePart, const QString& newName)
{
    try {
        // The copy's operations come from the generator; past the highest operation number
        // they take free numbers instead, or the copy is not made.
        Savepoint whole(taGraficInterface(), "COPY_PART");
        // The generator value from before the copy is handed to renumberCopiedOperations together
        // with the new copy.
        const qint64 generator = FreeOperationNumbers::generatorValue();
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure COPY_PART ?, ?"));
        st.setInt(0, sourcePart);
        st.setText(1, newName);
        st.execute();
        // No result row gives 0, the same value that is returned when anything fails.
        const int copy = st.fetch() ? st.integer(0) : 0;
        // Only once the generator has passed FreeOperationNumbers::highest are the copied
        // operations renumbered. A failed renumber throws before whole.release(), so the savepoint
        // is not released.
        if (copy != 0 && FreeOperationNumbers::generatorValue() > FreeOperationNumbers::highest
            && !FreeOperationNumbers::renumberCopiedOperations(copy, generator))
            throw FbError(_("No operation number is free: every number from 1 to 32767 is used."));
        // The picture is copied only after all the database work has succeeded, and only for a
        // nonzero copy.
        whole.release();
        setDatabaseModified(true);
        if (copy != 0)
            thumbnailCache().copyPicture(sourcePart, copy);
        return copy;
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}

bool TDBModule::CopyFamily(int templateGeneric, const QString& newName)
{
    RowSet& families = qryFamily();
    // Controls stay disabled while the family list is closed and reopened. enableControls and the
    // filter rebuild run on both the success path and the error path.
    families.disableControls();
    bool ok = true;
    try {
        // The family data set is closed before the procedure runs and opened afterwards, so it
        // reads the new family.
        families.close();
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure COPY_FAMILY_MOD ?, ?"));
        st.setInt(0, templateGeneric);
        st.setText(1, newName);
        st.execute();
        families.open();
        qryTotalTyp().reopen();
        setDatabaseModified(true);
    } catch (const FbError& error) {
        showError(error.text());
        ok = false;
        try { // the family list is shown again in any case
            families.open();
        } catch (const FbError&) {
        }
    }
    families.enableControls();
    m_hooks->rebuildFamilyFilter();
    return ok;
}

bool TDBModule::ChangePartSeqInFamily(int generic, int part, int position)
{
    try {
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure CHANGE_PARTSEQ_IN_FAMILY ?, ?, ?"));
        st.setInt(0, generic);
        st.setInt(1, part);
        st.setInt(2, position);
        st.execute();
        setDatabaseModified(true);
        return true;
    } catch (const FbError& error) {
        showError(error.text());
        return false;
    }
}

bool TDBModule::SetPartImageCrc(int part, int value)
{
    return runShowingErrors(QString::asprintf("update Part  set Image_CRC = %d where  Part = %d", value, part));
}

int TDBModule::NextToolTypeIndex()
{
    try {
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure GET_TOOLTYPE_INDEX"));
        st.execute();
        // 0 when the procedure returns no row or fails.
        return st.fetch() ? st.integer(0) : 0;
    } catch (const FbError& error) {
        showError(error.text());
        return 0;
    }
}
