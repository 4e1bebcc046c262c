#include "firebird/FbStatus.h"

#include "firebird/EngineShutdown.h"

#include "base/Translation.h"
#include "firebird/TextCodec.h"

#include <QByteArray>
#include <atomic>
#include <QStringDecoder>

namespace FbApi {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

namespace {
std::atomic<bool> reached{false};
}

Firebird::IProvider* provider()
{
    // The dispatcher is reference counted; keep one reference for the life of the process.
    static Firebird::IProvider* const p = master()->getDispatcher();
    reached.store(true, std::memory_order_relaxed);
    return p;
}

bool engineReached()
{
    return reached.load(std::memory_order_relaxed);
}

} // namespace FbApi

FbStatus::FbStatus()
    : m_wrapper(FbApi::master()->getStatus())
{
}

FbStatus::~FbStatus()
{
    m_wrapper.dispose();
}

bool FbStatus::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void FbStatus::check() const
{
    if (failed())
        throw error();
}

namespace {

// Whether the status names a lock conflict anywhere among its codes.
bool isLockConflict(const intptr_t* status)
{
    for (const intptr_t* p = status; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds) {
            const intptr_t code = *p++;
            if (code == FbError::LockConflict || code == FbError::Deadlock || code == FbError::UpdateConflict
                || code == FbError::LockTimeout)
                return true;
        } else if (kind == isc_arg_cstring) {
            p += 2; // length and text
        } else {
            ++p;
        }
    }
    return false;
}

} // namespace

FbError FbStatus::error() const
{
    auto* status = const_cast<Firebird::CheckStatusWrapper*>(&m_wrapper);
    QByteArray buffer(4096, '\0');
    const unsigned length = FbApi::util()->formatStatus(buffer.data(), buffer.size(), status);
    buffer.truncate(static_cast<int>(qMin<unsigned>(length, buffer.size())));
    // Engine texts are ASCII apart from names and values quoted from statements, which
    // arrive as stored (character set NONE): UTF-8 when they are, else the 8-bit page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(buffer);
    if (utf8.hasError())
        text = TextCodec().decode(buffer);
    text = text.trimmed();
    const intptr_t* errors = m_wrapper.getErrors();
    const int sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(errors));
    const long gdsCode = (errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
    if (text.isEmpty())
        text = QStringLiteral("Database error %1").arg(gdsCode);
    if (isLockConflict(errors))
        return FbError::lockConflict(
            _("Another user is changing the same data, or has changed it since the database was opened. "
              "This change was not made; your other changes are kept.\n"
              "Try again after the other user has saved: save your changes and open the database again."),
            text, sqlCode, gdsCode);
    return FbError(text, sqlCode, gdsCode);
}
