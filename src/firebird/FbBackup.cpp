#include "firebird/FbBackup.h"

#include "firebird/DatabaseName.h"
#include "firebird/FbStatus.h"
#include "firebird/FbXpb.h"

#include <QFile>

namespace {

// Detaches from the service manager when the backup ends, also by an exception.
class ServiceAttachment
{
public:
    explicit ServiceAttachment(Firebird::IService* service) : m_service(service) {}
    ~ServiceAttachment()
    {
        FbStatus st;
        m_service->detach(st.get());
        if (st.failed())
            m_service->release();
    }
    ServiceAttachment(const ServiceAttachment&) = delete;
    ServiceAttachment& operator=(const ServiceAttachment&) = delete;
    Firebird::IService* operator->() const { return m_service; }

private:
    Firebird::IService* m_service;
};

unsigned readLength(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

} // namespace

FbBackup::FbBackup(const QString& databaseName, const QString& user, const QString& password)
    : m_databaseName(databaseName), m_user(user), m_password(password)
{
}

qint64 FbBackup::run(const Sink& sink) const
{
    const QString path = DatabaseName::withoutServerAddress(m_databaseName);
    const QString server = m_databaseName.left(m_databaseName.size() - path.size()); // "address:" or empty
    if (path.isEmpty())
        throw FbError(QStringLiteral("No database name is set."));

    FbXpb attach(FbXpb::ServiceAttachment);
    if (!m_user.isEmpty())
        attach.addString(isc_spb_user_name, m_user.toUtf8());
    if (!m_password.isEmpty())
        attach.addString(isc_spb_password, m_password.toUtf8());
    const QByteArray manager = QFile::encodeName(server) + "service_mgr";
    FbStatus st;
    Firebird::IService* handle =
        FbApi::provider()->attachServiceManager(st.get(), manager.constData(), attach.length(), attach.buffer());
    st.check();
    ServiceAttachment service(handle);

    FbXpb start(FbXpb::ServiceStart);
    start.addTag(isc_action_svc_backup);
    start.addString(isc_spb_dbname, QFile::encodeName(path));
    start.addString(isc_spb_bkp_file, "stdout");
    start.addInt(isc_spb_options, isc_spb_bkp_no_garbage_collect);
    service->start(st.get(), start.length(), start.buffer());
    st.check();

    // The service hands its output over in pieces of at most 64 KB; an empty piece that is
    // neither truncated nor "not ready yet" is the end.
    const unsigned char request[] = {isc_info_svc_to_eof};
    QByteArray buffer(65536 + 16, '\0');
    auto* const begin = reinterpret_cast<unsigned char*>(buffer.data());
    const unsigned char* const end = begin + buffer.size();
    qint64 total = 0;
    for (;;) {
        service->query(st.get(), 0, nullptr, sizeof request, request, unsigned(buffer.size()), begin);
        st.check();
        bool more = false;
        const unsigned char* p = begin;
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_to_eof) {
                if (end - p < 2)
                    throw FbError(QStringLiteral("The backup service sent a damaged answer."));
                const unsigned length = readLength(p);
                p += 2;
                if (length > unsigned(end - p))
                    throw FbError(QStringLiteral("The backup service sent a damaged answer."));
                if (length > 0) {
                    sink(QByteArray(reinterpret_cast<const char*>(p), int(length)));
                    total += length;
                    more = true;
                }
                p += length;
            } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready) {
                more = true;
            } else {
                throw FbError(QStringLiteral("The backup service sent an unexpected answer (%1).").arg(tag));
            }
        }
        if (!more)
            return total;
    }
}
