#include "firebird/FbPackedBatch.h"

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/TextCodec.h"

#include <QRegularExpression>

namespace {

// The value's bytes as FbStatement::setValue() would hand them to the engine for a
// conversion from text; false for a kind of value that is not packed.
bool packValue(const QVariant& value, const TextCodec& codec, QByteArray& out)
{
    if (value.isNull()) {
        out += 'N';
        return true;
    }
    QByteArray bytes;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        bytes = QByteArray::number(value.toInt());
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        bytes = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::QByteArray: // the bytes as they are, as a bound value hands them over
        bytes = value.toByteArray();
        break;
    case QMetaType::Bool: // stored as a truth value or as 1/0, after the column's type
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return false;
    default:
        bytes = codec.encode(value.toString());
        break;
    }
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
    return true;
}

} // namespace

FbPackedBatch::FbPackedBatch(FbConnection& connection, FbTransaction& transaction, const QList<Section>& sections,
                             const QStringList& variables)
    : m_connection(connection)
    , m_transaction(transaction)
    , m_sections(sections)
    , m_variables(variables)
{
    m_packed.resize(m_sections.size());
    m_text = blockText();
}

QString FbPackedBatch::blockText() const
{
    static const QRegularExpression value(QStringLiteral(":V(\\d+)\\b"));
    QStringList parameters;
    QString declarations = QStringLiteral("declare variable POS_ INTEGER;\ndeclare variable COLON_ INTEGER;\n"
                                          "declare variable LEN_ INTEGER;\n");
    for (const QString& variable : m_variables)
        declarations += QStringLiteral("declare variable %1;\n").arg(variable);
    QString statements;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections.at(s);
        const QString rows = QStringLiteral(":P%1").arg(s);
        parameters << QStringLiteral("P%1 VARCHAR(%2) CHARACTER SET NONE = ?").arg(s).arg(roomPerSection);
        QString reading;
        for (int i = 0; i < section.types.size(); ++i) {
            const QString name = QStringLiteral("S%1_V%2").arg(s).arg(i);
            declarations += QStringLiteral("declare variable %1 %2;\n").arg(name, section.types.at(i));
            reading += QStringLiteral("    if (substring(%1 from POS_ for 1) = 'N') then begin %2 = null; POS_ = POS_ + 1; end\n"
                                      "    else begin\n"
                                      "      COLON_ = position(':', %1, POS_);\n"
                                      "      LEN_ = cast(substring(%1 from POS_ for COLON_ - POS_) as INTEGER);\n"
                                      "      %2 = substring(%1 from COLON_ + 1 for LEN_);\n"
                                      "      POS_ = COLON_ + 1 + LEN_;\n"
                                      "    end\n")
                           .arg(rows, name);
        }
        QString body = section.body;
        body.replace(value, QStringLiteral(":S%1_V\\1").arg(s));
        statements += QStringLiteral("  POS_ = 1;\n  while (POS_ <= octet_length(%1)) do\n  begin\n%2    %3\n  end\n")
                          .arg(rows, reading, body);
    }
    return QStringLiteral("execute block (%1)\nas\n%2begin\n%3end")
        .arg(parameters.join(QStringLiteral(", ")), declarations, statements);
}

void FbPackedBatch::add(int section, const QVariantList& values)
{
    if (section < 0 || section >= m_sections.size())
        throw FbError(QStringLiteral("A packed batch has no section %1.").arg(section));
    if (values.size() != m_sections.at(section).types.size())
        throw FbError(QStringLiteral("A batch row has %1 values instead of %2.")
                          .arg(values.size())
                          .arg(m_sections.at(section).types.size()));
    QByteArray row;
    for (int i = 0; i < values.size(); ++i) {
        if (!packValue(values.at(i), m_connection.codec(), row))
            throw FbError(QStringLiteral("Value %1 of a batch row (%2) is not packed as text.")
                              .arg(i)
                              .arg(QString::fromLatin1(values.at(i).typeName())));
    }
    if (row.size() > roomPerSection)
        throw FbError(QStringLiteral("A batch row takes %1 bytes, more than %2.").arg(row.size()).arg(roomPerSection));
    if (m_packed.at(section).size() + row.size() > roomPerSection)
        run();
    m_packed[section] += row;
    ++m_pendingRows;
}

void FbPackedBatch::finish()
{
    if (m_pendingRows > 0)
        run();
}

void FbPackedBatch::run()
{
    FbStatement& st = m_connection.prepared(m_transaction, m_text);
    st.clearParameters();
    for (int s = 0; s < m_packed.size(); ++s)
        st.setValue(s, m_packed.at(s));
    st.execute();
    ++m_executions;
    m_written += m_pendingRows;
    m_pendingRows = 0;
    for (QByteArray& rows : m_packed)
        rows.clear();
}
