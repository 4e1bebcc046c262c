/*
 * Checks that only one instance runs per runtime directory. An external probe started with "hold"
 * claims the guard, prints "claimed" and keeps running. A second probe started in the same
 * directory prints the refusal text and exits. Once the first probe is killed, its guard file
 * still exists, yet the next probe claims again.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each probe runs with the same private runtime directory, where the guard lives.
QProcessEnvironment probeEnvironment(const QString& runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // Fixes the language so the refusal text can be compared in English.
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    return env;
}

QString runProbe(const QString& runtimeDir)
{
    QProcess probe;
    probe.setProcessEnvironment(probeEnvironment(runtimeDir));
    probe.start(QStringLiteral(INSTANCE_PROBE), {});
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SingleInstance, SecondStartIsRefusedUntilTheFirstIsGone)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Owner-only access, as is required of a runtime directory.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess first;
    first.setProcessEnvironment(probeEnvironment(runtime.path()));
    first.start(QStringLiteral(INSTANCE_PROBE), {QStringLiteral("hold")});
    ASSERT_TRUE(first.waitForReadyRead(30000));
    ASSERT_EQ(QString::fromUtf8(first.readLine()).trimmed(), QStringLiteral("claimed"));

    EXPECT_EQ(runProbe(runtime.path()),
              QStringLiteral("Operator guidance editor is already running.\nA second instance is not allowed!"));

    // A guard left behind by a killed process does not block the next start.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    // The killed probe's guard file is still there, so the claim below succeeds despite it, not
    // because the file was removed.
    EXPECT_TRUE(QFile::exists(QDir(runtime.path()).filePath(QStringLiteral("Velqon_Mutex"))));
    EXPECT_EQ(runProbe(runtime.path()), QStringLiteral("claimed"));
}
