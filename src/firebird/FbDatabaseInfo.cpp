/*
 * Reads the database's creation timestamp with one info request on the attachment and keeps it in
 * the connection's shared state, together with a weak link to the session it was read on. A later
 * call answers from that copy while the link still names the current session. After the connection
 * is reopened, the link no longer matches and the engine is asked again.
 */
#include "firebird/FbDatabaseInfo.h"

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbError.h"
#include "firebird/FbStatus.h"

namespace FbDatabaseInfo {

QByteArray creationStamp(FbConnection& connection)
{
    if (!connection.isOpen())
        throw FbError(QStringLiteral("The database connection is closed."));
    FbConnection::Impl& impl = *connection.impl();
    const std::shared_ptr<FbSession> asked = impl.stampedSession.lock();
    if (asked && asked == impl.session)
        return impl.creationStamp;
    static const unsigned char items[] = {isc_info_creation_date, isc_info_end};
    unsigned char answer[64] = {};
    FbStatus st;
    impl.session->attachment->getInfo(st.get(), sizeof items, items, sizeof answer, answer);
    st.check();
    QByteArray stamp;
    // Each item: its code, its length (2 bytes, low byte first), its value; isc_info_end last.
    for (unsigned at = 0; at + 3 <= sizeof answer;) {
        const unsigned char item = answer[at];
        if (item == isc_info_end || item == isc_info_truncated || item == isc_info_error)
            break;
        // The length is read low byte first, so the bytes 08 00 give 8.
        const unsigned length = unsigned(answer[at + 1]) | (unsigned(answer[at + 2]) << 8);
        if (at + 3 + length > sizeof answer)
            break;
        if (item == isc_info_creation_date)
            stamp = QByteArray(reinterpret_cast<const char*>(answer + at + 3), int(length));
        at += 3 + length;
    }
    // Even an empty stamp is remembered, so the engine is not asked again for this session.
    impl.stampedSession = impl.session;
    impl.creationStamp = stamp;
    return stamp;
}

} // namespace FbDatabaseInfo
