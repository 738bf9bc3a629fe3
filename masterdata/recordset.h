#pragma once

#include "masterdata/tablesource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QSqlError>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QItemSelectionModel;
class QTimer;
class QSqlQuery;

namespace kalmero {

class StoreThread;

// The records of one master-data table as the dialog works on them: the
// records stored when it was opened, in the stored order, plus the ones
// added here, after them. Every field is a column headed by its name; values
// travel as text in the user's locale. A record's edits stay pending until
// the record is saved (by update(), or when another record becomes current);
// a saved record is stored at once. The table is a file or a table on
// the workshop's server (see TableSource); the record set is the same for
// both.
//
// Not a QSqlTableModel: that model reads the table through one open SQLite
// statement and resets it on every write, so rows fetched after an edit
// start again from the first record, and while the statement is open a
// write is not committed and other programs cannot write. Here the number of
// records is counted when the table opens, so the grid knows the last one
// at once, and the records are read when they are shown, a run of them per
// query read to its end; only a bounded number of runs is kept, so a table
// of a million records costs no more memory than a small one. Every save is
// a short transaction of its own. A dialog's grid takes a large table into
// its list 50,000 records per turn of the event loop, since its header
// makes an entry per record (a million at once would hold the screen for
// over a frame); the whole list is there some tens of milliseconds later.
//
// For a dialog (Answers::Posted) the table is worked on by a thread of its
// own (StoreThread): the dialog shows at once, on a server with a line
// saying that the connection is being made, and the records as they arrive.
// A save or a deletion is handed to that thread too and answered later, on
// a server within kServerAnswerDeadlineS or told as failed, with what was
// typed kept; the writes run one after the other in the order asked for,
// each on the record it was asked for, and a record being written takes no
// edits until its answer. A caller without a screen waits for every answer
// where it asks; a file is then read and written on the caller's own thread.
class RecordSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    // How the answers of a server come: awaited where they are asked (for a
    // caller without a screen), or posted, so that opening and reading never
    // hold up the screen (for a dialog).
    enum class Answers { Awaited, Posted };

    explicit RecordSet(const TableLayout &layout, QObject *parent = nullptr, Answers answers = Answers::Awaited);
    ~RecordSet() override;

    // The table answered its opening: open, or problem() says why not.
    bool isReady() const { return !m_opening; }
    // Whether a posted opening, read or write is still to answer.
    bool isBusy() const;
    // Whether a write is under way or waits for one: of the row, or of any.
    bool isWriting(int row) const;
    bool isWriting() const { return m_stepRunning || !m_steps.empty(); }
    // The stored records the list holds once it has taken them all in.
    int storedCount() const { return m_storedRows + m_unlistedRows; }
    // Whether a record holds edits not saved yet.
    bool hasPendingEdits() const;
    bool isOpen() const;
    bool isReadOnly() const;
    // One line for the operator: why the table cannot be used, or why the
    // last save failed; empty when all is well.
    QString problem() const { return m_problem; }
    // The table as the operator's lines name it: its file, or the table on
    // its server.
    QString tableName() const { return m_source ? m_source->name() : m_name; }
    int fieldIndex(const QString &field) const;

    // The current row is the current record; the grid shares this model.
    QItemSelectionModel *selectionModel() const { return m_selection; }
    int currentRow() const;
    // -1 leaves no record current.
    void setCurrentRow(int row);

    // The answer of a write: whether it succeeded. For a dialog it comes
    // later; the functions below then return whether the write was taken
    // up, and for a caller without a screen its answer, which has come.
    using Answer = std::function<void(bool ok)>;

    // The pending edits of the current record are stored; with nothing
    // pending nothing changes. Fails without a current record and when the
    // table refuses a value, which is then dropped.
    bool update(Answer answer = {});
    // Appends an empty record and makes it current.
    bool addNew();
    // Removes the record current now from the table and the list, after
    // the writes asked for before; afterwards no record is current.
    bool deleteCurrent(Answer answer = {});
    // Saves every record with pending edits once the writes asked for before
    // have answered; false when one of them could not be saved, problem()
    // then says which table and why. The table stays open either way. A new
    // record nothing was typed into is not saved.
    bool savePending(Answer answer = {});
    // Saves what is pending and releases the table; false when a pending save
    // failed (the table is released all the same).
    bool close();
    // Releases the table without saving what is pending.
    void discard();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The current record is about to be saved: fields bound to it hand over
    // what was typed into them.
    void aboutToSave();
    void problemChanged(const QString &problem);
    // A record could not be saved: problem() says why. Told for every failed
    // save, also when its line is the same as the one before.
    void saveFailed(const QString &problem);
    // The table has answered its opening; its fields are known now.
    void opened();
    // A write began or answered (see isWriting()).
    void writingChanged();

private:
    struct Record
    {
        // The row's key in the table; none until the record is saved.
        std::optional<qint64> key;
        QVariantList values;
        // The record's version where the table keeps one (see
        // TableSource::version()).
        QVariant version;
        // The text typed per column and not saved yet.
        QMap<int, QString> edits;
        // A stored record that could not be read: it shows nothing and
        // is never written.
        bool unread = false;
    };
    // Stored records at consecutive rows, read by one query.
    struct Run
    {
        QList<Record> records;
        quint64 used = 0;
    };

    // The record of a row, read from the table if it is not at hand; null for
    // a row that does not exist or can no longer be read.
    const Record *record(int row) const;
    Record *record(int row);
    void readRun(int row) const;
    // A write waits for the one before it to answer: done() starts the next.
    using Step = std::function<void(std::function<void()> done)>;
    void enqueue(Step step);
    void runNextStep();
    // Runs a step's function and returns its answer if it has come.
    static bool taken(const std::function<void(Answer)> &start, const Answer &answer);
    void save(int row, Answer answer);
    // The save itself, once no other write is under way.
    void saveNow(const QPersistentModelIndex &at, const Answer &answer);
    void deleteNow(const QPersistentModelIndex &at, const Answer &answer);
    // Saves the rows one after the other, from the first of the list.
    void saveRows(QList<QPersistentModelIndex> rows, bool saved, const Answer &answer);
    QString saveStatement(const Record &record) const;
    QVariantList saveArguments(const Record &record) const;
    // After a conflict: the record is read again, or taken out of the list
    // when the table no longer holds it.
    void reread(const QPersistentModelIndex &at, const std::function<void()> &done);
    // Takes the record out of the list, leaving no record current if it was.
    void drop(int row);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    QString text(const Record &record, int column) const;
    QVariant value(const QString &text, int column) const;
    // Why the record's edits may not be saved: a text that is no number, or
    // a number outside its field's range; empty when they may.
    QString refusal(const Record &record) const;
    struct Written
    {
        bool ok = false;
        // The record is no longer stored as it was read: another
        // program changed or deleted it.
        bool changedElsewhere = false;
        QSqlError error;
        // The row id of a RETURNING clause, the values of that row and its
        // version.
        QVariantList returned;
        // The server did not answer within kServerAnswerDeadlineS: whether
        // the statement reached it is unknown, and what was typed is kept.
        bool unanswered = false;
    };
    // A statement of a save and what it needs, as handed to the table's
    // thread.
    struct WriteJob
    {
        QString statement, reread;
        QVariantList arguments;
        bool returning = false;
        int columns = 0;
        bool versioned = false;
    };
    static Written runWrite(TableSource &source, const WriteJob &job);
    // Tells a failed save and leaves the record as the table holds it, or
    // as typed where that is unknown.
    void afterFailedSave(const QPersistentModelIndex &at, const Written &written, const QString &refused,
                         const std::function<void()> &done);
    // The largest key and the number of rows when the table opens.
    struct Counted
    {
        bool ok = false;
        qint64 lastKey = 0;
        int rows = 0;
        QString reason;
    };
    static Counted countRows(TableSource &source);
    void adopt(const Counted &counted);
    // Takes the next stored rows into the list.
    void listMore();
    // Records read by one query on the table's thread.
    struct Fetched
    {
        QList<Record> records;
        bool failed = false;
        QString reason;
        // Read backwards from a key: the records belong at the run's end.
        bool alignedToEnd = false;
    };
    void placeRun(int first, int count, const Fetched &fetched, quint64 shape) const;
    // Takes a record's values and version from a query, from its column
    // first on.
    static void readInto(const QSqlQuery &query, int first, int columns, bool versioned, Record &record);
    // Runs work on the table: at once for a file, on the table's thread for
    // a server, its answer awaited or posted (see Answers).
    void run(const std::function<void(TableSource &)> &work, std::function<void()> answer) const;
    // Runs work on the table and answers whether it was done: for a server
    // false when kServerAnswerDeadlineS passed first. Posted for a dialog,
    // whose line says what it waits for (waiting) when the answer is slow.
    void request(const std::function<void(TableSource &)> &work, const QString &waiting,
                 std::function<void(bool answered)> then);
    // Runs one statement in a transaction of its own, so that it is in the
    // file once it answers ok. A statement with a RETURNING clause must
    // return the row id of a row, which is then read; any other must touch
    // exactly one row.
    void write(const QString &statement, const QVariantList &arguments, bool returning, const QString &waiting,
               std::function<void(const Written &)> then);
    // The line of a write that is slow to answer.
    QString waitingLine(const QString &what) const;
    QString why(const Written &written) const;
    void setProblem(const QString &problem);
    // For reads made while the grid paints: the line changes at once, the
    // dialog hears of it once the painting is done.
    void reportLater(const QString &problem) const;
    const QList<Column> &columns() const;
    QString table() const { return quoted(m_layout.tableName); }
    QString allColumns() const;
    // The columns and, where the table keeps one, the version: what is read
    // of a record.
    QString readColumns() const;

    // The condition that finds a record only as it was read, and its
    // arguments: by its version, or by every value.
    QString asRead() const;
    QVariantList asReadArguments(const Record &record) const;
    // The condition that selects the table's stored rows listed here, and
    // its arguments.
    QString storedRowsCondition() const;
    QVariantList storedRowsArguments() const;

    TableLayout m_layout;
    Answers m_answers;
    // The table, made and used on the table's thread for a server; read
    // here only for what it found when it opened (its columns, its key, its
    // name), once the opening has answered.
    struct Held
    {
        std::unique_ptr<TableSource> source;
    };
    std::shared_ptr<Held> m_held;
    TableSource *m_source = nullptr;
    StoreThread *m_thread = nullptr;
    std::shared_ptr<ConnectionLine> m_line;
    QString m_name;
    QString m_sourceProblem;
    // The server as the line of a slow save names it.
    QString m_serverName;
    bool m_opening = false;
    bool m_open = false;
    bool m_readOnly = false;
    // The first record becomes current when it arrives.
    mutable bool m_currentOnArrival = false;
    // Changes whenever rows move up; a read posted before is then dropped.
    quint64 m_shape = 0;
    // Stored rows taken out of the list here.
    int m_droppedStoredRows = 0;
    // The rows asked for and not yet answered: first row, and the one after
    // the last.
    mutable std::map<int, int> m_reading;
    // The stored rows listed here are those with a row id up to the largest
    // one when the table was opened, in the order of their row ids, at the
    // rows from 0 to m_storedRows - 1; runs of them are kept by their first
    // row. The records added here follow them.
    qint64 m_lastKey = 0;
    int m_storedRows = 0;
    // Stored rows counted but not yet in the list, which takes them a run
    // at a time after them (listMore()).
    int m_unlistedRows = 0;
    mutable std::map<int, Run> m_runs;
    mutable quint64 m_uses = 0;
    QList<Record> m_added;
    // Added records whose row id the operator chose among the stored ones.
    QList<qint64> m_addedAmongStoredRows;
    QItemSelectionModel *m_selection = nullptr;
    bool m_dropping = false;
    // The writes asked for and not yet begun, and whether one is under way,
    // and of which record.
    std::deque<Step> m_steps;
    bool m_stepRunning = false;
    QPersistentModelIndex m_writingRow;
    // The records whose save is asked for and has not answered.
    QList<QPersistentModelIndex> m_savesAsked;
    QTimer *m_slowAnswer = nullptr;
    mutable QString m_problem;
};

} // namespace kalmero
