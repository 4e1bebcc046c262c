#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct evp_md_ctx_st;

// SHA-256 by the system's crypto library, which uses the processor's SHA instructions where
// it has them: several times as fast as Qt's own, which matters for a backup of a gigabyte.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // Lower-case hexadecimal digest of everything added; call once.
    QString hexResult();
    // The digest's 32 bytes; call once (instead of hexResult).
    QByteArray result();

private:
    evp_md_ctx_st* m_context;
};
