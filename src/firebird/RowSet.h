#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class FbStatement;
class FbTransaction;

// The table behind an editable row set: its name, the key columns that address a row when
// it is modified or deleted (by their values before the edit), the columns that the insert
// and modify statements write (empty: every column of the select), and optionally the
// generator that fills a key column when a row is inserted or appended.
struct RowSetTable
{
    QString name;
    QStringList keyColumns;
    QStringList updatableColumns;
    QString generator;       // e.g. "GEN_PART_ID"
    QString generatorColumn; // the column it fills, e.g. "PART"
};

// An editable set of rows read by one select, in the style of a data-aware grid's data
// set. The rows are held in memory as variants; one of them is current.
//
// Parameters: the select is written with ":NAME" markers, which are sent as '?' and bound
// from setParam() values when the set opens (values are never formatted into the text).
//
// Editing: edit(), insert() (before the current row) or append() start a change of the
// current row, setValue() changes it, post() writes it with a statement built from the
// table declaration (every value bound as a parameter; modify and delete address the row by
// oldValue() of its key columns), cancel() drops it. remove() deletes the current row. A row
// set without a table declaration is read-only and refuses every change with an FbError.
// Moving to another row (first(), next(), locate(), ...) posts a pending change first.
//
// Rules hang at the hook points (beforeInsert ... afterOpen); an exception thrown by a
// rule stops the operation that ran it and reaches its caller.
//
// Views follow the signals; disableControls()/enableControls() (counted) suspend them, and
// the last enableControls() tells the views to read everything again.
class RowSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Event { BeforeInsert, AfterInsert, BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterOpen };
    using Hook = std::function<void(RowSet&)>;
    using TransactionSource = std::function<FbTransaction&()>;

    // `transaction` is asked for the transaction each time a statement is prepared, so the
    // row set survives reconnects of the session.
    explicit RowSet(TransactionSource transaction, const QString& name = QString(), QObject* parent = nullptr);
    ~RowSet() override;

    const QString& name() const { return m_name; }
    // The transaction the set reads and writes in (for statements that go with its changes).
    FbTransaction& transaction() const { return m_transaction(); }

    // --- statement and parameters
    void setSql(const QString& sql); // closes the set
    const QString& sql() const { return m_sql; }
    QStringList paramNames() const { return m_paramNames; }
    void setParam(const QString& name, const QVariant& value); // case-insensitive; unknown names throw FbError
    QVariant param(const QString& name) const;
    void setTable(const RowSetTable& table);
    const RowSetTable& table() const { return m_table; }
    bool isReadOnly() const { return m_table.name.isEmpty(); }
    // Columns read as raw bytes (QByteArray) instead of text of the connection's code page.
    void setRawColumns(const QStringList& columns) { m_rawColumns = columns; }
    // Columns the select reads beside the set's own: not among columnNames(), never written
    // nor shown; a blob among them is held as its id (an unsigned 64-bit number), never
    // read. A row's values of them by sideValue() (invalid for NULL and for new rows).
    void setSideColumns(const QStringList& columns) { m_sideColumns = columns; }
    QVariant sideValue(int row, const QString& column) const;
    // Whether the rows read last have side column `column`.
    bool hasSideColumn(const QString& column) const { return m_sideNames.contains(column, Qt::CaseInsensitive); }
    // true: open() reads every row at once; false: rows are read as they are needed.
    void setFetchAll(bool all) { m_fetchAll = all; }
    // true: the select stays prepared between a close and the next open of the same text on
    // the same connection (a set that a path opens again and again, one exchange fewer each time).
    void setKeepPrepared(bool keep) { m_keepPrepared = keep; }

    // --- opening
    void open();   // prepares, binds, executes; afterOpen rules run; throws FbError
    // Opens the set holding `rows` of `columns` as if its select had read them, without
    // running it: for a caller that read exactly these rows in a statement of its own
    // together with other rows (fewer exchanges with a server). afterOpen rules run.
    void openWith(const QStringList& columns, const QVector<QVector<QVariant>>& rows);
    // As open() for a set that reads every row at once, but only its first `rows` rows are
    // read before it returns: the rest are read when the event loop runs next, or as soon as
    // anything asks for them (recordCount(), locate(), ...). A failure reading them then is
    // told by restUnread(); the rows read stay.
    void openFirstRows(int rows);
    // A select read in two pieces, so that a server far away answers the first rows without
    // making the rest first: the set's own select reads at most as many rows as its parameter
    // :FIRST_ROWS says, which the set binds itself (the rows openFirstRows() reads at once;
    // for open() no limit); once they are read, `sql` reads the rows after them, with the
    // same columns. Its parameters are the set's own and, for a column C of the set, :LAST_C,
    // the value of C in the last row read. Empty: the select reads every row itself. Closes
    // the set.
    void setRestSql(const QString& sql);
    const QString& restSql() const { return m_restSql; }
    void close();  // drops the rows and any pending change
    void reopen() { close(); open(); }
    // Runs the statement once without keeping a result (insert, update, procedure call);
    // the set stays closed. Throws FbError.
    void execSql();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // --- rows
    QStringList columnNames() const { return m_columns; }
    int columnIndex(const QString& column) const; // -1 when absent (case-insensitive)
    int rowCount() const { return int(m_rows.size()); } // rows held, a pending new row included
    bool canFetchMore() const;
    int fetchMore(int count); // reads up to `count` further rows, answers how many
    void fetchAll();
    // Rows of the result (all of them are read), not counting a new row not yet posted.
    int recordCount();
    bool isEmpty() { return recordCount() == 0 && m_state != State::Insert; }
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& column) const { return valueAt(row, columnIndex(column)); }
    // Every row held, a pending new row included, for a caller that puts them back with
    // restoreRows().
    QVector<QVector<QVariant>> heldRows() const;
    // The open set holds exactly these rows of its columns, as if it had read them; nothing
    // is written. The first row becomes current; the views read everything again.
    void restoreRows(const QVector<QVector<QVariant>>& rows);

    // --- current row
    int currentRow() const { return m_current; } // -1 when there is none
    bool setCurrentRow(int row);                  // posts a pending change first
    bool first();
    bool next();    // false (and eof()) after the last row
    bool prior();
    bool last();
    bool eof() const { return m_eof; }
    // Exact search from the first row: every column equal to its value (numbers compare by
    // value). Becomes current when found.
    bool locate(const QStringList& columns, const QVariantList& values);
    bool locate(const QString& column, const QVariant& value) { return locate(QStringList{column}, QVariantList{value}); }
    QVariant value(const QString& column) const;  // of the current row; invalid when none
    QVariant value(int column) const;
    int integer(const QString& column) const { return value(column).toInt(); }
    QString text(const QString& column) const { return value(column).toString(); }

    using Bookmark = quint64;
    Bookmark bookmark() const; // 0 when there is no current row
    bool gotoBookmark(Bookmark bookmark);

    // --- changing
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row after the last one
    void setValue(const QString& column, const QVariant& value); // needs Edit or Insert
    void post();
    void cancel();
    void remove(); // deletes the current row (a pending new row is just cancelled)
    // The value the current row had before the pending change (invalid for a new row).
    QVariant oldValue(const QString& column) const;
    bool isModified() const { return m_modified; }
    // Posts a pending change if anything was set, else cancels it.
    void checkBrowseMode();

    // --- rules
    void on(Event event, Hook hook) { m_hooks[int(event)].append(std::move(hook)); }

    // --- views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void currentChanged(int row);
    // open() has read the rows of a new execution of the select (all of them when the set
    // reads every row at once); sent before the views are told.
    void rowsRead();
    // The rows that openFirstRows() left for later could not be read (the database's text).
    void restUnread(const QString& error);

private:
    struct Row
    {
        QVector<QVariant> values;
        QVector<QVariant> side; // of the side columns
        Bookmark id = 0;
    };
    // limit: rows read at once, -1 for every row; firstPiece: the rows the select itself is
    // to read before the rest's select takes over (-1: all of them)
    void openReading(int limit, int firstPiece = -1);
    bool restDue() const;
    void startRest();
    std::unique_ptr<FbStatement> keptOrPrepared(std::unique_ptr<FbStatement>& kept, const QString& sql);
    void readRestBeforeEnd();
    void run(Event event);
    void requireBrowse(const char* what) const;
    void requireEditable(const char* what) const;
    bool readRow(QVector<Row>& into);
    QStringList writableColumns() const;
    bool viewsFollow() const { return m_disabled == 0; }
    int columnOrThrow(const QString& column) const;
    void startNewRow(int position);
    void writeInsert();
    void writeUpdate();
    void writeDelete();
    void setCurrent(int row);
    void resetViews();
    bool sameValue(const QVariant& a, const QVariant& b) const;

    TransactionSource m_transaction;
    QString m_name;
    QString m_sql;
    QString m_sentSql;
    QStringList m_paramNames; // one per '?', in order
    QHash<QString, QVariant> m_params;
    RowSetTable m_table;
    QStringList m_rawColumns;
    QStringList m_sideColumns;
    bool m_fetchAll = true;

    std::unique_ptr<FbStatement> m_select;
    bool m_keepPrepared = false;
    std::unique_ptr<FbStatement> m_kept; // the closed select, still prepared
    // The select of the rest (setRestSql): its text, its parameters, the statement kept
    // prepared, and how far the first piece got.
    QString m_restSql;
    QString m_restSentSql;
    QStringList m_restParamNames;
    std::unique_ptr<FbStatement> m_restKept;
    bool m_readingRest = false;  // m_select is the rest's select
    int m_firstPiece = -1;       // rows the first piece is limited to (-1: no rest to read)
    int m_firstPieceRows = 0;    // rows the first piece gave so far
    QVector<QVariant> m_lastRead; // the own values of the last row read
    bool m_restBeforeEnd = false; // the rest is read when the transaction ends first
    bool m_cursorOpen = false;
    quint64 m_openSerial = 0; // counts opens and closes
    QStringList m_columns;
    QVector<bool> m_raw;
    QVector<int> m_ownSource;  // per column: its place in the select
    QStringList m_sideNames;   // the side columns the select has
    QVector<int> m_sideSource; // per side column: its place in the select
    QVector<bool> m_sideBlob;
    QVector<Row> m_rows;
    Bookmark m_nextId = 1;

    State m_state = State::Inactive;
    int m_current = -1;
    bool m_eof = true;
    QVector<QVariant> m_oldValues; // the row before edit()
    bool m_modified = false;
    int m_newRow = -1; // index of the pending new row

    QList<Hook> m_hooks[7];
    int m_disabled = 0;
};
