#pragma once

#include <QByteArray>

namespace Firebird {
class IXpbBuilder;
}

// A parameter block of the engine (attachment, transaction, service attachment or service
// start), built tag by tag and owned for the length of one call. Throws FbError.
class FbXpb
{
public:
    enum Kind { Attachment, Transaction, ServiceAttachment, ServiceStart };

    explicit FbXpb(Kind kind);
    ~FbXpb();
    FbXpb(const FbXpb&) = delete;
    FbXpb& operator=(const FbXpb&) = delete;

    void addTag(unsigned char tag);
    void addString(unsigned char tag, const QByteArray& value);
    void addInt(unsigned char tag, int value);
    unsigned length();
    const unsigned char* buffer();

private:
    Firebird::IXpbBuilder* m_builder = nullptr;
};
