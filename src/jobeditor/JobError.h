#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A job command, load or save that stopped; its text is what the person is told.
class JobError : public std::runtime_error
{
public:
    explicit JobError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// One thing that keeps a job from being saved, and what it is about: an operation (its row
// in the operations grid) or a bolt.
struct JobProblem
{
    QString text;
    int operationRow = -1;
    int bolt = 0;
};

// The checks before a save failed: every problem found, one line each, in the order of
// the checks.
class JobCheckError : public JobError
{
public:
    explicit JobCheckError(const QList<JobProblem>& problems) : JobError(lines(problems)), m_problems(problems) {}
    const QList<JobProblem>& problems() const { return m_problems; }

private:
    static QString lines(const QList<JobProblem>& problems)
    {
        QStringList texts;
        for (const JobProblem& p : problems)
            texts << p.text;
        return texts.join(QLatin1Char('\n'));
    }

    QList<JobProblem> m_problems;
};
