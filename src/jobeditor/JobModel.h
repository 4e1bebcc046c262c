#pragma once

#include "jobeditor/JobError.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/PropertyList.h"
#include "jobeditor/tSST.h"
#include "sequence/BoltSteps.h"
#include "sequence/SequenceHost.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <map>
#include <memory>
#include <tuple>

class JobView;
struct SaveBatches;
struct StoredJobRows;
class RowSet;
class TDBModule;
class TextCodec;
class tTighteningFrame;
struct ProgramSettings;

// The job being edited: its bolt records (markers), operations with their tool rows, the
// sequence frame, and the job, task and action property lists. Loading reads the stored
// job into this model and deletes its stored actions, tool assignments and sequence
// entries inside the open transaction; saving validates the model and writes all of it
// back, all or nothing; closing commits or rolls back.
//
// The model lends itself to the sequence frame (SequenceHost). A window attaches itself
// as the JobView to get marker controls and draw them; without one the model works alone.
class JobModel : public QObject, public SequenceHost
{
    Q_OBJECT
public:
    using BoltMarkers = std::map<int, std::unique_ptr<tSST>>;
    static constexpr int AllSteps = -2;

    JobModel(TDBModule& db, const ProgramSettings& settings, QObject* parent = nullptr);
    ~JobModel() override;

    TDBModule& db() const { return m_db; }
    const ProgramSettings& settings() const { return m_settings; }
    void setView(JobView* view) { m_view = view; }
    void setFrame(tTighteningFrame* frame);
    tTighteningFrame& frame() const { return *m_frame; }
    RowSet& bolts() const;

    // --- state
    const BoltMarkers& boltMarkers() const { return m_boltMarkers; }
    tSST* record(int bolt) const;
    tSST* currentMarker() const { return m_currentMarker; }
    void setCurrentMarker(tSST* record) { m_currentMarker = record; }
    int selectedBolt() const { return m_selectedBolt; }
    void setSelectedBolt(int bolt) { m_selectedBolt = bolt; }
    int stageView() const { return m_stageView; }
    void setStageView(int stageView);
    int jobPart() const { return m_jobPart; }
    OperationList& operations() { return m_operations; }
    PropertyList& taskProperties() { return m_taskList; }
    PropertyList& actionProperties() { return m_actionList; }
    PropertyList& jobProperties() { return m_jobList; }
    // The "Task prefix" of new bolts' names.
    QString taskPrefix = QStringLiteral("S");
    // The stage names, translated once.
    static QString stageName(int stage);

    // --- loading, saving, closing
    // Fills the model with job `part`. Throws FbError, JobError.
    void LoadJob(int part);
    // Validates and writes the job; on any failure nothing of it is written and the model
    // stays as it was. Throws JobError (and FbError).
    void SaveJob();
    // The checks before saving, in order: every problem found (none when the job may be
    // saved). Programs left empty become 0.
    QList<JobProblem> CheckJob();
    // Runs the checks; throws JobCheckError with every problem found.
    void ValidateJob();
    // Ends the editing of the job: the transaction is committed (modal result 1) or
    // rolled back, both keeping it open; errors of either are ignored.
    void CloseJob(int modalResult);
    // What the planner is told once when the job has been read: stored rows it shares
    // with other jobs, markers whose stored values cannot be drawn as they are. Empty when
    // there is nothing to tell.
    QString loadNotice() const;
    // Whether another job's action uses the operation number (by VAR1 or VAR2): its stored
    // rows are never deleted by this job.
    bool isSharedOperation(int number) const;

    // --- bolts and markers
    void DrawMarker(tSST& record, bool selected);
    void RedrawMarkers() override;
    void ClearMarkers();
    void EnsureCurrentMarker();
    // Makes the record the bolt every bolt command acts on: the current marker, drawn
    // selected with its task properties, and the bolt data's current row (the bolt list
    // follows). The list, the picture and the property view then show one bolt.
    void SelectBolt(tSST& record);
    // Refreshes the record's step numbers and operations from the saved sequence.
    void BoltStepNumbers(tSST& record) const;
    // A new bolt with its marker at the fractions of the picture, its final-torque step
    // appended; answers its record (none when the database refused it).
    tSST* AddBoltAt(const QPointF& position);
    // The bolt focused in the bolt list, when it is not placed, gets its marker at the
    // fractions of the picture; false when there is no such bolt.
    bool PlaceFocusedBolt(const QPointF& position);
    // Deletes the current marker's bolt with its steps, then selects the bolt now at its
    // place in the list; false when there is none. A deletion the database refuses is shown
    // and changes nothing.
    bool DeleteBolt();
    // Deletes every bolt of the job (after the person confirmed).
    void DeleteAllBolts();
    // The marker menu's resizing of the current marker.
    void ResizeCurrentMarker(bool increase);
    // A click with Ctrl or Shift on a marker.
    void ClickResize(tSST& record, bool ctrl, bool shift);
    // Every other record gets the current marker's size.
    void ApplySizeForAll();
    // A marker dropped at these fractions.
    void MoveMarker(tSST& record, const QPointF& position);
    // The bolt list's focus moved to this bolt.
    void BoltRowFocused(int bolt);
    // A bolt dragged onto the row of `targetSeq` in the bolt list; answers whether the
    // stored procedure ran (the list is read again either way).
    bool ChangeBoltSeq(int bolt, int part, int targetSeq);
    // A bolt list row was edited: its record takes name and position sensor.
    void BoltRowEdited(int row);

    // --- the picture
    // The job's picture from the thumbnail cache (null when it has none).
    QImage jobImage() const;
    // "change image" with the file the person chose: the job gets the file's picture
    // (stored as its thumbnail with the image state 0), or the picture stays as it was and
    // the outcome carries the message to show (a refused name, or the reader's error; none
    // when the database refused the store, whose error the data module has shown). Closing
    // the job without saving gives the catalog's cache the stored picture back.
    struct ImageChange
    {
        bool changed = false;
        QString message;
        bool error = false;
    };
    ImageChange ChangeImage(const QString& file);
    static QStringList pictureFilters();
    // Whether "change image" stored a new picture since the job was read.
    bool imageChanged() const { return m_imageChanged; }

    // --- properties
    void ShowTaskProperties(tSST& record);
    void ShowActionProperties(int bolt, int stage) override;
    void SetStageOperation(int stage, int bolt, int operation);
    // The task property list's rows by meaning.
    struct TaskRows
    {
        int name = -1, number = -1, posSensor = -1;
        int stepNo[3] = {-1, -1, -1};
        int operation[3] = {-1, -1, -1};
    };
    const TaskRows& taskRows() const { return m_taskRows; }
    // Why `name` cannot be a bolt's name: it must fit BOLT.NAME and leave room for the
    // action names made of it ("S3 final torque"), in the station's code page. Empty when
    // it can.
    QString boltNameProblem(const QString& name) const;
    // The most characters a bolt's name may have.
    int boltNameRoom() const;
    // The station's code page.
    const TextCodec& codec() const;

    // --- SequenceHost
    int BoltNumber(int bolt) const override;
    std::optional<QString> boltName(int bolt) const override;
    QList<int> boltIds() const override;
    bool LocateBolt(int bolt) override;
    QString OperationText(int operation) const override;
    int FindOperationByName(const QString& name) const override;
    QStringList operationNames() const override;
    void boltFocused(int bolt) override;
    void showActionDescription(const QString& text) override;

signals:
    // The action description memo shows this text.
    void actionDescriptionShown(const QString& text);
    // The bolt list should focus this bolt's row.
    void boltListFocus(int bolt);
    // The job was loaded: views read everything again.
    void jobLoaded();
    // A bolt that was not placed got its marker.
    void boltPlaced(int bolt);

private:
    // Takes and puts back the whole job (undo and redo).
    friend class JobSnapshot;
    tSST& addRecord(int bolt);
    int focusedListBolt() const;
    void buildPropertyLists();
    PropertyList::Entry taskEntry(int row, const QString& text);
    PropertyList::Entry actionEntry(int row, const QString& text);
    // A value typed into a property row: numbers of integer and real rows by the number
    // rule (stored with "." as the mark), every value by the text rule of its column.
    PropertyList::Entry propertyValue(const PropertyList::Row& row, const QString& text) const;
    void loadJobProperties(const StoredJobRows& stored);
    void saveJobProperties(SaveBatches& batches);
    void loadOperations(int part, const StoredJobRows& stored);
    void loadToolRows(const StoredJobRows& stored);
    void loadSequence(const StoredJobRows& stored);
    void writeJob(SaveBatches& batches);
    void writeOperations(SaveBatches& batches);
    void writeSequence(SaveBatches& batches);
    bool usedInSequences(int operation) const;
    void closeJobDataSets();
    void readBolts();
    void readBoltProperties(const StoredJobRows& stored);
    void readSharing(const StoredJobRows& stored);
    // The VAR2 the action of this bolt, stage and operation was stored with.
    int storedVar2(int bolt, int stage, int operation) const;

    TDBModule& m_db;
    const ProgramSettings& m_settings;
    JobView* m_view = nullptr;
    tTighteningFrame* m_frame = nullptr;
    BoltMarkers m_boltMarkers;
    tSST* m_currentMarker = nullptr;
    int m_selectedBolt = 0;
    int m_stageView = AllSteps;
    int m_jobPart = 0;
    OperationList m_operations;
    PropertyList m_taskList;
    PropertyList m_actionList;
    PropertyList m_jobList;
    TaskRows m_taskRows;
    bool m_imageChanged = false;
    int m_pictureChanges = 0; // pictures stored by "change image" since the job was read
    PropertyMap m_jobValues; // job property values by name, configured or not
    // Operations read with the job whose tool rows were missing: deleted at save.
    QList<int> m_droppedOperations;
    // Operation numbers that other jobs' actions use, read with the job.
    QSet<int> m_sharedOperations;
    // VAR2 of the job's actions whose VAR2 differs from their VAR1, by bolt, stage and VAR1.
    std::map<std::tuple<int, int, int>, int> m_storedVar2;
    QStringList m_sharingNotes;
    QStringList m_markerNotes;
    // "Err -11-" is shown once per job.
    bool m_markerErrorShown = false;
    // Every bolt's steps while RedrawMarkers runs.
    const QHash<int, BoltSteps>* m_allSteps = nullptr;
    mutable QHash<int, int> m_boltNumbers; // bolt -> SEQ, rebuilt after the list changed
    mutable bool m_boltNumbersValid = false;
};
