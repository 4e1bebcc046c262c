#pragma once

#include "jobeditor/tSST.h"
#include "sequence/SequenceStep.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class JobModel;

// The whole open job as the editor holds it, taken at one moment and put back later (undo
// and redo): every bolt record with its marker, name, sensor and property values, the
// operations with targets, limits, check flag and tool rows, the name list, both sequence
// columns, the job's property values, the rows of the bolt list and of the operations'
// stored values as the editor holds them, and whether a new picture was stored. What the
// planner only looks at (focus, expanded operations, the stage shown) is kept too, so that
// a restored job looks as it did, but it is no part of content().
class JobSnapshot
{
public:
    static JobSnapshot take(JobModel& model);
    // The model holds exactly what was taken. The bolt list is read again from the
    // database (whose rows must be as they were when the snapshot was taken).
    void restore(JobModel& model) const;

    // What a planner changes, as one value: two snapshots with equal content show the same job.
    const QByteArray& content() const { return m_content; }
    QSet<int> bolts() const;
    QSet<int> operationNumbers() const;
    int selectedBolt() const { return m_selectedBolt; }

    struct Marker
    {
        int bolt = 0;
        double posX = 0, posY = 0;
        int sizeDivisor = 0;
        QString name;
        int posSensor = 0;
        PropertyMap taskProperties;
        StepPropertyMap actionProperties;
        bool placed = true;
        tSST::StoredMarker stored;
    };
    struct ToolCells
    {
        QVariant seq, tool, program, socket, station;
    };
    struct Operation
    {
        int number = 0;
        QString name;
        double tMin = 0, t = 0, tMax = 0, aMin = 0, a = 0, aMax = 0;
        int check = 0;
        bool expanded = false;
        int focusedTool = -1;
        QList<ToolCells> tools;
    };
    const std::vector<Marker>& markers() const { return m_markers; }
    const std::vector<Operation>& operations() const { return m_operations; }
    bool sequenceEqual(const JobSnapshot& other) const;
    bool jobValuesEqual(const JobSnapshot& other) const { return m_jobValues == other.m_jobValues; }
    bool boltRowsEqual(const JobSnapshot& other) const { return m_boltRows == other.m_boltRows; }
    int pictureChanges() const { return m_pictureChanges; }

private:
    void computeContent();

    std::vector<Marker> m_markers; // by bolt id
    int m_selectedBolt = 0;
    std::vector<Operation> m_operations;
    QStringList m_operationNames;
    int m_focusedOperation = -1;
    bool m_parallel = false;
    QVector<SequenceStep> m_steps[2];
    int m_frameHeight = 0;
    PropertyMap m_jobValues;
    QStringList m_jobListValues;
    bool m_imageChanged = false;
    int m_pictureChanges = 0;
    QVector<QVector<QVariant>> m_boltRows;
    QVector<QVector<QVariant>> m_targetRows;
    QByteArray m_content;
};
