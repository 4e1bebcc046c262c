/*
 * Checks text against a stored expectation file, or, with the write variable set, rewrites that
 * file and skips the test.
 */
#include "ExpectedText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>

void expectTextAsInFile(const QString& text, const char* file, const char* writeVariable)
{
    if (qEnvironmentVariableIsSet(writeVariable)) {
        QFile out(QString::fromLatin1(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file;
        out.write(text.toUtf8());
        // GTEST_SKIP returns here, so the comparison below never runs after writing.
        GTEST_SKIP() << "expectation written";
    }
    QFile in(QString::fromLatin1(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = text.split(QLatin1Char('\n'));
    // A count mismatch is only recorded, so the shared lines are still compared.
    EXPECT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual.at(i).toStdString(), expected.at(i).toStdString()) << "line " << i + 1;
}
