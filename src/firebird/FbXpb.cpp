/*
 * Builds engine parameter blocks through the builder from FbApi::util(). The constructor asks for
 * a builder of the requested kind, each add call inserts one item, and length() and buffer() read
 * the block built so far. The destructor disposes of the builder. Every call gets a fresh FbStatus
 * and checks it straight after, so a failing builder call throws before the next one runs.
 */
#include "firebird/FbXpb.h"

#include "firebird/FbStatus.h"

namespace {

unsigned builderKind(FbXpb::Kind kind)
{
    switch (kind) {
    case FbXpb::Attachment: return Firebird::IXpbBuilder::DPB;
    case FbXpb::Transaction: return Firebird::IXpbBuilder::TPB;
    case FbXpb::ServiceAttachment: return Firebird::IXpbBuilder::SPB_ATTACH;
    case FbXpb::ServiceStart: return Firebird::IXpbBuilder::SPB_START;
    }
    // Reached only for a value outside the enum; such a value gets an attachment block.
    return Firebird::IXpbBuilder::DPB;
}

} // namespace

FbXpb::FbXpb(Kind kind)
{
    FbStatus st;
    m_builder = FbApi::util()->getXpbBuilder(st.get(), builderKind(kind), nullptr, 0);
    st.check();
}

FbXpb::~FbXpb()
{
    // The builder owns the bytes that buffer() returns, so that pointer is usable only while this
    // object lives.
    m_builder->dispose();
}

void FbXpb::addTag(unsigned char tag)
{
    FbStatus st;
    m_builder->insertTag(st.get(), tag);
    st.check();
}

void FbXpb::addString(unsigned char tag, const QByteArray& value)
{
    FbStatus st;
    // The value goes in as a zero-terminated string, so it is read up to its first zero byte.
    m_builder->insertString(st.get(), tag, value.constData());
    st.check();
}

void FbXpb::addInt(unsigned char tag, int value)
{
    FbStatus st;
    m_builder->insertInt(st.get(), tag, value);
    st.check();
}

unsigned FbXpb::length()
{
    FbStatus st;
    const unsigned n = m_builder->getBufferLength(st.get());
    st.check();
    return n;
}

const unsigned char* FbXpb::buffer()
{
    FbStatus st;
    const unsigned char* b = m_builder->getBuffer(st.get());
    st.check();
    return b;
}
