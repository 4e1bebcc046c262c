/*
 * Maps a job editor button's object name to its translated tooltip by a straight search through a
 * fixed table.
 */
#include "jobeditor/ui/EditFormTips.h"

#include "base/Translation.h"

#include <cstring>

QString editFormTip(const char* buttonName)
{
    // The table is rebuilt on every call, so the texts follow the translation in use at that
    // moment.
    const struct
    {
        const char* name;
        QString tip;
    } tips[] = {
        {"btnDeleteTask", _("delete the selected bolt with its steps")},
        {"btnDeleteAll", _("delete every bolt of the job")},
        {"btnCloseJobProperties", _("hide the job properties")},
        {"btnNewOperation", _("add a tightening operation")},
        {"btnDeleteOperation", _("delete the focused operation")},
        {"btnAddRework", _("add a rework tool that loosens to the focused operation")},
        {"btnEditJobProperties", _("show the job's properties")},
        {"btnChangeImage", _("choose another picture for the job")},
        {"btnCancel", _("close the job without saving")},
        {"btnSave", _("check the job and save it")},
        {"btnJobSheet", _("write the job's sheet as a PDF file or print it")},
    };
    for (const auto& t : tips)
        if (std::strcmp(t.name, buttonName) == 0)
            return t.tip;
    return QString();
}
