#pragma once

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh copy of a small dialect-1 database for every test, with an open connection
// and the default transaction started. The template is created once per test program.
class FbFixture : public ::testing::Test
{
protected:
    static const QString& templatePath()
    {
        static TestDatabase db;
        static const QString path = db.create({
                "create table ITEM ("
                " ID integer not null primary key,"
                " SMALLV smallint,"
                " BIGV numeric(18,0),"
                " DBL double precision,"
                " FLT float,"
                " AMOUNT numeric(15,2),"
                " PRICE numeric(9,2),"
                " NAME varchar(60),"
                " CODE char(10),"
                " CREATED date,"
                " NOTE blob sub_type 1,"
                " DATA blob sub_type 0,"
                " FLAG boolean)",
                "create unique index ITEM_NAME on ITEM (NAME)",
                // Selectable: one row per number up to N, with its square.
                "create procedure SQUARES (N integer) returns (I integer, SQ integer) as "
                "begin I = 1; while (I <= :N) do begin SQ = :I * :I; suspend; I = I + 1; end end",
                // Executable: counts ITEM rows and inserts one, returning the count and new name.
                "create procedure ADD_ITEM (NEW_ID integer, NEW_NAME varchar(60)) "
                "returns (BEFORE_COUNT integer, STORED_NAME varchar(60)) as "
                "begin select count(*) from ITEM into :BEFORE_COUNT; "
                "insert into ITEM (ID, NAME) values (:NEW_ID, :NEW_NAME); "
                "STORED_NAME = :NEW_NAME || '!'; end",
            });
        return path;
    }

    void SetUp() override
    {
        m_path = m_copies.freshCopy(templatePath());
        m_conn = TestDatabase::connect(m_path);
        tr().start();
    }

    FbTransaction& tr() { return m_conn->defaultTransaction(); }

    // Runs a statement without results in the default transaction.
    void exec(const QString& sql)
    {
        FbStatement st(tr(), sql);
        st.execute();
    }

    // The number of rows a select of one integer gives (e.g. "select count(*) ...").
    int scalar(FbTransaction& transaction, const QString& sql)
    {
        FbStatement st(transaction, sql);
        st.execute();
        EXPECT_TRUE(st.fetch());
        return st.integer(0);
    }

    TestDatabase m_copies;
    QString m_path;
    std::unique_ptr<FbConnection> m_conn;
};
