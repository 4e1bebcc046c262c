#pragma once

#include "ScriptedPrompt.h"
#include "base/ProgramSettings.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A database session without windows: the statement pool and the database module with
// default settings, the program's real directory (embedded engine), and a prompt that
// records what a person would have seen. Databases are fresh copies of the files the
// build made.
class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        pool = std::make_unique<TdmDBExt>();
        db = std::make_unique<TDBModule>(settings, QStringLiteral(OGE_PROGRAM_DIR), prompt);
        pool->bind(*db);
    }

    void TearDown() override
    {
        db.reset();
        pool.reset();
    }

    // A fresh copy of a database made by the build; `from` is a path or a name beside the program.
    QString copyOf(const QString& from, const QString& as = QString())
    {
        const QString source = QDir::isAbsolutePath(from) ? from : QDir(QStringLiteral(OGE_PROGRAM_DIR)).filePath(from);
        const QString target = m_dir.filePath(as.isEmpty() ? QFileInfo(source).fileName() : as);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Opens `path` through the session as the main window does.
    bool open(const QString& path)
    {
        db->closeConnection();
        db->setDatabaseName(db->serverPrefix() + path);
        db->OpenDatabase();
        return db->isConnected();
    }

    QString dirPath(const QString& name) const { return m_dir.filePath(name); }

    ProgramSettings settings;
    ScriptedPrompt prompt;
    std::unique_ptr<TdmDBExt> pool;
    std::unique_ptr<TDBModule> db;
    QTemporaryDir m_dir;
};
