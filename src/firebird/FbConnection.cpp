#include "firebird/FbConnection.h"

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransaction.h"
#include "firebird/FbTransactionImpl.h"
#include "firebird/FbXpb.h"

#include <QFile>

FbConnection::FbConnection()
    : m_impl(std::make_unique<Impl>(*this))
{
}

FbConnection::~FbConnection()
{
    close();
}

void FbConnection::setCredentials(const QString& user, const QString& password)
{
    m_impl->user = user;
    m_impl->password = password;
}

void FbConnection::setCodePage(const QString& codePage)
{
    // Shared with the open session's statements: they decode with the new page from now on.
    *m_impl->codec = TextCodec(codePage);
}

const TextCodec& FbConnection::codec() const
{
    return *m_impl->codec;
}

bool FbConnection::isOpen() const
{
    return m_impl->session && m_impl->session->isOpen();
}

static std::shared_ptr<FbSession> attach(const QString& name, const QString& user,
                                         const QString& password,
                                         const std::shared_ptr<TextCodec>& codec, bool create)
{
    if (name.isEmpty())
        throw FbError(QStringLiteral("No database name is set."));
    FbXpb dpb(FbXpb::Attachment);
    if (!user.isEmpty())
        dpb.addString(isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        dpb.addString(isc_dpb_password, password.toUtf8());
    dpb.addString(isc_dpb_lc_ctype, "NONE");
    if (create) {
        dpb.addInt(isc_dpb_page_size, 8192);
        dpb.addInt(isc_dpb_sql_dialect, 1);
    }
    const QByteArray fileName = QFile::encodeName(name);
    FbStatus st;
    Firebird::IProvider* provider = FbApi::provider();
    Firebird::IAttachment* att = create
        ? provider->createDatabase(st.get(), fileName.constData(), dpb.length(), dpb.buffer())
        : provider->attachDatabase(st.get(), fileName.constData(), dpb.length(), dpb.buffer());
    st.check();
    auto session = std::make_shared<FbSession>();
    session->attachment = att;
    session->codec = codec;
    return session;
}

void FbConnection::open()
{
    if (isOpen())
        throw FbError(QStringLiteral("The database connection is already open."));
    m_impl->session = attach(m_databaseName, m_impl->user, m_impl->password, m_impl->codec, false);
}

void FbConnection::create()
{
    if (isOpen())
        throw FbError(QStringLiteral("The database connection is already open."));
    m_impl->session = attach(m_databaseName, m_impl->user, m_impl->password, m_impl->codec, true);
}

QString FbConnection::close()
{
    if (!m_impl->session)
        return QString();
    QString error;
    try {
        if (m_impl->defaultTransaction.isActive())
            m_impl->defaultTransaction.commit();
    } catch (const FbError& e) {
        error = e.text();
    }
    // Everything else still running (the auxiliary transaction, a failed commit) is rolled
    // back by the session before it detaches.
    std::shared_ptr<FbSession> session = std::move(m_impl->session);
    const QString detachError = session->close();
    m_impl->prepared.clear();
    if (error.isEmpty())
        error = detachError;
    return error;
}

FbStatement& FbConnection::prepared(FbTransaction& transaction, const QString& sql)
{
    std::shared_ptr<FbStatement>& statement = m_impl->prepared[sql];
    if (!statement)
        statement = std::make_shared<FbStatement>(transaction);
    else
        statement->setTransaction(transaction);
    if (!statement->isPrepared()) {
        try {
            statement->prepare(sql);
        } catch (...) {
            m_impl->prepared.remove(sql);
            throw;
        }
    }
    return *statement;
}

void FbConnection::executeImmediate(FbTransaction& transaction, const QString& sql)
{
    if (!isOpen())
        throw FbError(QStringLiteral("The database connection is closed."));
    if (!transaction.isActive())
        throw FbError(QStringLiteral("The transaction of the statement is not active."));
    const QByteArray text = m_impl->codec->encode(sql);
    FbStatus st;
    m_impl->session->attachment->execute(st.get(), transaction.impl()->state->handle, static_cast<unsigned>(text.size()),
                                         text.constData(), 1, nullptr, nullptr, nullptr, nullptr);
    st.check();
}

FbTransaction& FbConnection::defaultTransaction()
{
    return m_impl->defaultTransaction;
}

const FbTransaction& FbConnection::defaultTransaction() const
{
    return m_impl->defaultTransaction;
}

FbTransaction& FbConnection::auxTransaction()
{
    return m_impl->auxTransaction;
}
