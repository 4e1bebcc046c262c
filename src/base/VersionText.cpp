#include "base/VersionText.h"

QString GetVersionText()
{
#if defined(OGE_VERSION_MAJOR) && defined(OGE_VERSION_MINOR) && defined(OGE_VERSION_PATCH) && defined(OGE_BUILD_NUMBER)
    return QString::asprintf("%d.%d.%d-%d", OGE_VERSION_MAJOR, OGE_VERSION_MINOR, OGE_VERSION_PATCH,
                             OGE_BUILD_NUMBER);
#else
    return QString();
#endif
}
