#include "firebird/FbBackup.h"

#include "firebird/DatabaseName.h"
#include "firebird/FbStatus.h"
#include "firebird/FbXpb.h"

#include <QFile>

#include <memory>

namespace {

// An attachment to the service manager, detached when the backup ends, also by an exception.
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

[[noreturn]] void damagedAnswer()
{
    throw FbError(QStringLiteral("The backup service sent a damaged answer."));
}

// Attaches to the service manager of the database's engine and starts the backup into `file`
// ("stdout": handed to this process).
std::unique_ptr<ServiceAttachment> startBackup(const QString& databaseName, const QString& user,
                                               const QString& password, const QByteArray& file)
{
    const QString path = DatabaseName::withoutServerAddress(databaseName);
    const QString server = databaseName.left(databaseName.size() - path.size()); // "address:" or empty
    if (path.isEmpty())
        throw FbError(QStringLiteral("No database name is set."));

    FbXpb attach(FbXpb::ServiceAttachment);
    if (!user.isEmpty())
        attach.addString(isc_spb_user_name, user.toUtf8());
    if (!password.isEmpty())
        attach.addString(isc_spb_password, password.toUtf8());
    const QByteArray manager = QFile::encodeName(server) + "service_mgr";
    FbStatus st;
    Firebird::IService* handle =
        FbApi::provider()->attachServiceManager(st.get(), manager.constData(), attach.length(), attach.buffer());
    st.check();
    auto service = std::make_unique<ServiceAttachment>(handle);

    FbXpb start(FbXpb::ServiceStart);
    start.addTag(isc_action_svc_backup);
    start.addString(isc_spb_dbname, QFile::encodeName(path));
    start.addString(isc_spb_bkp_file, file);
    start.addInt(isc_spb_options, isc_spb_bkp_no_garbage_collect);
    (*service)->start(st.get(), start.length(), start.buffer());
    st.check();
    return service;
}

// Asks the running service for `item` until it has nothing more to give; hands each piece to
// `piece`. The engine's error, when the service failed, arrives with the last answer.
void drain(ServiceAttachment& service, unsigned char item, const std::function<void(const char*, unsigned)>& piece)
{
    const unsigned char request[] = {item};
    QByteArray buffer(65536 + 16, '\0');
    auto* const begin = reinterpret_cast<unsigned char*>(buffer.data());
    const unsigned char* const end = begin + buffer.size();
    for (;;) {
        FbStatus st;
        service->query(st.get(), 0, nullptr, sizeof request, request, unsigned(buffer.size()), begin);
        st.check();
        bool more = false;
        const unsigned char* p = begin;
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == item) {
                if (end - p < 2)
                    damagedAnswer();
                const unsigned length = readLength(p);
                p += 2;
                if (length > unsigned(end - p))
                    damagedAnswer();
                if (length > 0) {
                    piece(reinterpret_cast<const char*>(p), length);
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
            return;
    }
}

} // namespace

FbBackup::FbBackup(const QString& databaseName, const QString& user, const QString& password)
    : m_databaseName(databaseName), m_user(user), m_password(password)
{
}

qint64 FbBackup::run(const Sink& sink) const
{
    std::unique_ptr<ServiceAttachment> service = startBackup(m_databaseName, m_user, m_password, "stdout");
    qint64 total = 0;
    drain(*service, isc_info_svc_to_eof, [&](const char* data, unsigned length) {
        sink(QByteArray(data, int(length)));
        total += length;
    });
    return total;
}

void FbBackup::writeFile(const QString& path, const std::function<void()>& meanwhile) const
{
    std::unique_ptr<ServiceAttachment> service = startBackup(m_databaseName, m_user, m_password, QFile::encodeName(path));
    // Without the verbose option the service says nothing until it ends; what it says then is
    // an error, which also comes as the query's failure.
    QByteArray said;
    const auto waitForTheEnd = [&] {
        drain(*service, isc_info_svc_line, [&](const char* data, unsigned length) { said.append(data, int(length)).append('\n'); });
    };
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            try {
                waitForTheEnd();
            } catch (const FbError&) {
                // The first failure is the one to report.
            }
            throw;
        }
    }
    waitForTheEnd();
    if (!said.trimmed().isEmpty())
        throw FbError(QString::fromLocal8Bit(said).trimmed());
}
