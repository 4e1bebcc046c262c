#include "firebird/FbPackedBatch.h"

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/TextCodec.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A packed token: "N" for NULL, else the count of digits of the length (1..5), the length
// in decimal and the bytes ("15hello"). Read back without searching the packed text: a
// search from an offset makes the engine walk the text from its start every time.
void packToken(const QByteArray& bytes, QByteArray& out)
{
    const QByteArray length = QByteArray::number(bytes.size());
    out += QByteArray::number(length.size());
    out += length;
    out += bytes;
}

// A number for a DOUBLE PRECISION value: its sign ("+" or "-") and three whole numbers
// h, l and e with |value| = (h * 2^26 + l) * 2^e, each below 2^27 in size. The engine
// computes that without rounding (the mantissa has 53 bits, powers of two are exact), so
// the stored number has the same bits as the number bound on its own. Not finite: false.
bool packDouble(double value, QByteArray& out)
{
    if (!std::isfinite(value))
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1) or 0
    qint64 mantissa = qint64(std::ldexp(fraction, 53));               // exact: 53 bits
    exponent -= 53;
    // Below the smallest step of a double the trailing zero bits of the mantissa go.
    constexpr int smallest = -1074;
    if (mantissa != 0 && exponent < smallest) {
        mantissa >>= (smallest - exponent);
        exponent = smallest;
    }
    if (mantissa == 0)
        exponent = 0;
    out += std::signbit(value) ? '-' : '+';
    packToken(QByteArray::number(mantissa >> 26), out);
    packToken(QByteArray::number(mantissa & ((qint64(1) << 26) - 1)), out);
    packToken(QByteArray::number(exponent), out);
    return true;
}

bool isDoubleType(const QString& type)
{
    return type.simplified().compare(QLatin1String("DOUBLE PRECISION"), Qt::CaseInsensitive) == 0;
}

// The value's packed form for a value declared as `type`: bytes as FbStatement::setValue()
// would hand them to the engine for a conversion from text, or for DOUBLE PRECISION the
// exact number; false for a kind of value that is not packed.
bool packValue(const QVariant& value, const QString& type, const TextCodec& codec, QByteArray& out)
{
    if (value.isNull()) {
        out += 'N';
        return true;
    }
    if (isDoubleType(type)) {
        switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double:
            return packDouble(value.toDouble(), out);
        default:
            return false; // a text would be converted by the engine's own rounding
        }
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
    packToken(bytes, out);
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

namespace {

// Statements that read the token at POS_ of `rows` into `target` and step past it; a
// token that may be NULL ("N") when `nullable`.
QString readToken(const QString& rows, const QString& target, bool nullable)
{
    const QString value = QStringLiteral("      D_ = cast(substring(%1 from POS_ for 1) as INTEGER);\n"
                                         "      LEN_ = cast(substring(%1 from POS_ + 1 for D_) as INTEGER);\n"
                                         "      %2 = substring(%1 from POS_ + 1 + D_ for LEN_);\n"
                                         "      POS_ = POS_ + 1 + D_ + LEN_;\n")
                              .arg(rows, target);
    if (!nullable)
        return value;
    return QStringLiteral("    if (substring(%1 from POS_ for 1) = 'N') then begin %2 = null; POS_ = POS_ + 1; end\n"
                          "    else begin\n%3    end\n")
        .arg(rows, target, value);
}

// Statements that read a packed DOUBLE PRECISION (sign, h, l, e) at POS_ into `target`.
QString readDouble(const QString& rows, const QString& target)
{
    return QStringLiteral("    if (substring(%1 from POS_ for 1) = 'N') then begin %2 = null; POS_ = POS_ + 1; end\n"
                          "    else begin\n"
                          "      SIGN_ = substring(%1 from POS_ for 1);\n"
                          "      POS_ = POS_ + 1;\n"
                          "%3%4%5"
                          "      %2 = (H_ * 67108864e0 + L_) * power(2e0, E_);\n"
                          "      if (SIGN_ = '-') then %2 = -%2;\n"
                          "    end\n")
        .arg(rows, target, readToken(rows, QStringLiteral("H_"), false), readToken(rows, QStringLiteral("L_"), false),
             readToken(rows, QStringLiteral("E_"), false));
}

} // namespace

QString FbPackedBatch::blockText() const
{
    static const QRegularExpression value(QStringLiteral(":V(\\d+)\\b"));
    QStringList parameters;
    QString declarations = QStringLiteral("declare variable POS_ INTEGER;\ndeclare variable D_ INTEGER;\n"
                                          "declare variable LEN_ INTEGER;\n");
    bool doubles = false;
    for (const Section& section : m_sections) {
        for (const QString& type : section.types)
            doubles = doubles || isDoubleType(type);
    }
    if (doubles)
        declarations += QStringLiteral("declare variable SIGN_ CHAR(1);\ndeclare variable H_ INTEGER;\n"
                                       "declare variable L_ INTEGER;\ndeclare variable E_ INTEGER;\n");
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
            reading += isDoubleType(section.types.at(i)) ? readDouble(rows, name) : readToken(rows, name, true);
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
        if (!packValue(values.at(i), m_sections.at(section).types.at(i), m_connection.codec(), row))
            throw FbError(QStringLiteral("Value %1 of a batch row (%2) is not packed as text.")
                              .arg(i)
                              .arg(QString::fromLatin1(values.at(i).typeName())));
    }
    if (row.size() > roomPerSection)
        throw FbError(QStringLiteral("A batch row takes %1 bytes, more than %2.").arg(row.size()).arg(roomPerSection));
    if (m_packed.at(section).size() + row.size() > roomPerSection) {
        if (m_executions == 0 && m_beforeFirstOfSeveral)
            m_beforeFirstOfSeveral();
        run();
    }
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
