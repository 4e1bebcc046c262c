// The content digest of a database: every value of every user table counts, pictures byte for
// byte; where a row lies and which blob id holds a picture do not.
#include "exporter/ContentDigest.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/TestDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Two tables of one shape, so that a row can move from one to the other.
QString tableOf(const char* name)
{
    return QStringLiteral("create table %1 (ID integer not null, NAME varchar(40), CODE char(6), TORQUE double precision, "
                          "SAVED timestamp, PICTURE blob sub_type 0, NOTE blob sub_type 1)")
        .arg(QLatin1String(name));
}

// A picture of several engine pages, its bytes varying along it.
QByteArray picture(int seed)
{
    QByteArray bytes(300000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 9)) & 0xff);
    return bytes;
}

struct Row
{
    int id;
    QString name;
    QVariant picture; // null: no picture
};

const QList<Row> baseRows = {{1, QStringLiteral("Mutter M8"), picture(1)},
                             {2, QStringLiteral("Deckel"), picture(2)},
                             {3, QStringLiteral("Schraube ÄÖÜ"), QVariant()}};

void run(FbConnection& connection, const QString& sql, const QVariantList& values = {})
{
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement st(tr, sql);
    for (int i = 0; i < values.size(); ++i)
        st.setValue(i, values.at(i));
    st.execute();
    tr.commit();
}

void insert(FbConnection& connection, const QString& table, const Row& row)
{
    run(connection,
        QStringLiteral("insert into %1 (ID, NAME, CODE, TORQUE, SAVED, PICTURE, NOTE) values (?, ?, ?, ?, ?, ?, ?)").arg(table),
        {row.id, row.name, QStringLiteral("C%1").arg(row.id), 10.5 + row.id,
         QDateTime(QDate(2026, 12, 14), QTime(5, row.id, 30)), row.picture, QStringLiteral("note %1").arg(row.id)});
}

// A database with the base rows, inserted in the given order.
QString makeDatabase(TestDatabase& databases, const QList<Row>& rows)
{
    const QString path = databases.create({tableOf("PICS"), tableOf("SPARE")});
    auto connection = TestDatabase::connect(path);
    for (const Row& row : rows)
        insert(*connection, QStringLiteral("PICS"), row);
    return path;
}

using Form = std::function<QString(FbTransaction&)>;

QString digestOf(const QString& path, const Form& form)
{
    auto connection = TestDatabase::connect(path);
    FbTransaction& tr = connection->defaultTransaction();
    tr.startReadOnly();
    const QString digest = form(tr);
    tr.rollback();
    return digest;
}

QList<int> idsInStoredOrder(const QString& path)
{
    auto connection = TestDatabase::connect(path);
    FbTransaction& tr = connection->defaultTransaction();
    tr.start();
    QList<int> ids;
    FbStatement st(tr, QStringLiteral("select ID from PICS"));
    st.execute();
    while (st.fetch())
        ids.append(st.integer(0));
    tr.commit();
    return ids;
}

} // namespace

TEST(ContentDigest, ChangesWithEveryValueAndNotWithWhereRowsLie)
{
    TestDatabase databases;
    const QString base = makeDatabase(databases, baseRows);
    QByteArray oneByteOff = picture(2);
    oneByteOff[150001] = char(oneByteOff[150001] ^ 0x01);

    const struct
    {
        const char* change;
        bool counts;
        std::function<QString()> make; // the changed database
    } cases[] = {
        {"one byte of a picture", true,
         [&] {
             const QString path = databases.freshCopy(base);
             run(*TestDatabase::connect(path), QStringLiteral("update PICS set PICTURE = ? where ID = 2"), {oneByteOff});
             return path;
         }},
        {"an empty picture where there was none", true,
         [&] {
             const QString path = databases.freshCopy(base);
             run(*TestDatabase::connect(path), QStringLiteral("update PICS set PICTURE = ? where ID = 3"), {QByteArray("")});
             return path;
         }},
        {"a row moved into the other table", true,
         [&] {
             const QString path = databases.freshCopy(base);
             auto connection = TestDatabase::connect(path);
             run(*connection, QStringLiteral("insert into SPARE select * from PICS where ID = 1"));
             run(*connection, QStringLiteral("delete from PICS where ID = 1"));
             return path;
         }},
        {"a text value", true,
         [&] {
             const QString path = databases.freshCopy(base);
             run(*TestDatabase::connect(path), QStringLiteral("update PICS set NAME = 'Mutter M9' where ID = 1"));
             return path;
         }},
        {"the same picture written again (another blob)", false,
         [&] {
             const QString path = databases.freshCopy(base);
             run(*TestDatabase::connect(path), QStringLiteral("update PICS set PICTURE = ? where ID = 2"), {picture(2)});
             return path;
         }},
        {"the rows stored in the other order", false,
         [&] {
             const QString path = makeDatabase(databases, {baseRows.at(2), baseRows.at(1), baseRows.at(0)});
             EXPECT_EQ(idsInStoredOrder(path), (QList<int>{3, 2, 1}));
             return path;
         }},
    };
    // The present form, and the form earlier packages recorded, which is still compared.
    const struct
    {
        const char* name;
        Form form;
    } forms[] = {{"XXH3", ContentDigest::of}, {"SHA-256", ContentDigest::sha256Of}};

    ASSERT_EQ(idsInStoredOrder(base), (QList<int>{1, 2, 3}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString changed = c.make();
        for (const auto& f : forms) {
            SCOPED_TRACE(f.name);
            const QString before = digestOf(base, f.form);
            const QString after = digestOf(changed, f.form);
            EXPECT_FALSE(before.isEmpty());
            if (c.counts)
                EXPECT_NE(after, before);
            else
                EXPECT_EQ(after, before);
        }
    }
}

// Packages written before record the SHA-256 form; it must stay exactly what it was, or every
// such package would look unlike its database.
TEST(ContentDigest, TheSha256FormIsTheOneEarlierPackagesRecorded)
{
    TestDatabase databases;
    const QString base = makeDatabase(databases, baseRows);
    EXPECT_EQ(digestOf(base, ContentDigest::sha256Of), QStringLiteral("e6ef902922a8a5def30ef2200a6509f37bde88c9a41d289f22b81970ee128c08"));
    EXPECT_EQ(digestOf(base, ContentDigest::of).size(), 32);
}
