#include "masterdata/recordset.h"

#include "calc/numbers.h"
#include "core/numbertext.h"
#include "masterdata/servertable.h"
#include "masterdata/storethread.h"
#include "masterdata/tablefile.h"

#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kalmero {

namespace {

// Records read per query: enough to fill any grid, small enough to read at
// once.
constexpr int kRun = 256;
// Runs kept: a few screens in every direction, some hundred kilobytes.
constexpr std::size_t kRunsKept = 64;
// A save the server has not answered after this long is said to be waited for.
constexpr int kSlowAnswerMs = 300;
// Stored rows a dialog's grid takes into its list at a time: the grid's
// header keeps an entry per row, and making a million of them at once would
// hold the screen for over a frame. Some milliseconds' worth.
constexpr int kListedAtOnce = 50000;

QString join(const QStringList &parts)
{
    return parts.join(QStringLiteral(", "));
}

// SQLite reads an empty blob as a null byte array, which the driver would
// bind as NULL: the blob is handed back as an empty but not null one, so a
// value compares as it was read.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull())
        return QByteArray("", 0);
    return value;
}

} // namespace

RecordSet::RecordSet(const TableLayout &layout, QObject *parent, Answers answers)
    : QAbstractTableModel(parent)
    , m_layout(layout)
    , m_answers(answers)
    , m_held(std::make_shared<Held>())
    , m_selection(new QItemSelectionModel(this, this))
{
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this, &RecordSet::currentRowChanged);
    const ServerSetting setting = serverSetting();
    const bool server = setting.isSet();
    if (!server && answers == Answers::Awaited) {
        m_held->source = std::make_unique<TableFile>(layout);
        adopt(countRows(*m_held->source));
        return;
    }
    // For a dialog, a file is opened on the table's thread too: the check of
    // a large file for damage and the count of its records take longer than
    // the screen may wait.
    m_name = server ? ServerTable::nameOn(layout, setting) : layout.fileName;
    m_serverName = setting.serverName();
    m_thread = new StoreThread(QStringLiteral("tabelle ") + layout.tableName, this);
    // The line says what the dialog waits for when a write is slow to answer.
    m_slowAnswer = new QTimer(this);
    m_slowAnswer->setSingleShot(true);
    // The connection belongs to the table's thread and is closed there.
    m_thread->setFinish([held = m_held] { held->source.reset(); });
    m_opening = true;
    if (server)
        m_problem
            = QStringLiteral("Verbindung zum Server „") + setting.serverName() + QStringLiteral("“ wird aufgebaut …");
    auto counted = std::make_shared<Counted>();
    const auto open = [held = m_held, layout, setting, server, counted] {
        if (server)
            held->source = std::make_unique<ServerTable>(layout, setting);
        else
            held->source = std::make_unique<TableFile>(layout);
        *counted = countRows(*held->source);
    };
    if (answers == Answers::Awaited) {
        m_thread->call(open);
        adopt(*counted);
    } else {
        m_thread->post(open, [this, counted] { adopt(*counted); });
    }
}

RecordSet::Counted RecordSet::countRows(TableSource &source)
{
    // The largest row id and the number of rows, of one state of the file.
    Counted counted;
    if (!source.isOpen())
        return counted;
    const QSqlDatabase db = source.database();
    QSqlQuery control(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = control.exec(source.beginRead());
    QSqlError error = control.lastError();
    const auto single = [&](const QString &statement) {
        QVariant value;
        if (ok && q.exec(statement) && q.next())
            value = q.value(0);
        else if (ok)
            error = q.lastError();
        ok = ok && !error.isValid();
        q.finish();
        return value;
    };
    const QString table = quoted(source.layout().tableName);
    if (ok) {
        counted.lastKey
            = single(QStringLiteral("SELECT max(") + source.key() + QStringLiteral(") FROM ") + table).toLongLong();
        counted.rows = single(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
        control.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    }
    counted.ok = ok;
    if (!ok) {
        counted.lastKey = 0;
        counted.rows = 0;
        counted.reason = source.reasonOf(error);
    }
    return counted;
}

void RecordSet::adopt(const Counted &counted)
{
    beginResetModel();
    m_source = m_held->source.get();
    m_opening = false;
    m_open = m_source && m_source->isOpen();
    m_readOnly = m_source && m_source->isReadOnly();
    m_sourceProblem = m_source ? m_source->problem() : QString();
    m_line = m_source ? m_source->line() : nullptr;
    QString problem = m_sourceProblem;
    if (m_open && counted.ok) {
        m_lastKey = counted.lastKey;
        m_storedRows = counted.rows;
        if (m_answers == Answers::Posted && counted.rows > kListedAtOnce) {
            m_storedRows = kListedAtOnce;
            m_unlistedRows = counted.rows - kListedAtOnce;
            QTimer::singleShot(0, this, &RecordSet::listMore);
        }
    } else if (m_open) {
        problem
            = tableName() + QStringLiteral(" konnte nicht gelesen werden (") + counted.reason + QStringLiteral(").");
    }
    endResetModel();
    setProblem(problem);

    // The first records are read as the table opens, as the grid shows them.
    if (rowCount() > 0) {
        if (record(0))
            setCurrentRow(0);
        else
            m_currentOnArrival = true;
    }
    emit opened();
}

void RecordSet::listMore()
{
    if (m_unlistedRows <= 0 || !isOpen())
        return;
    // Before the records added here, which stay at the end of the list.
    const int count = qMin(m_unlistedRows, kListedAtOnce);
    beginInsertRows({}, m_storedRows, m_storedRows + count - 1);
    m_storedRows += count;
    m_unlistedRows -= count;
    endInsertRows();
    if (m_unlistedRows > 0)
        QTimer::singleShot(0, this, &RecordSet::listMore);
}

RecordSet::~RecordSet()
{
    close();
}

bool RecordSet::isOpen() const
{
    return m_open;
}

bool RecordSet::isReadOnly() const
{
    return m_readOnly;
}

bool RecordSet::isBusy() const
{
    return m_opening || !m_reading.empty() || isWriting() || m_unlistedRows > 0;
}

bool RecordSet::isWriting(int row) const
{
    return row >= 0 && m_writingRow.isValid() && m_writingRow.row() == row;
}

bool RecordSet::hasPendingEdits() const
{
    for (const auto &[first, run] : m_runs)
        for (const Record &r : run.records)
            if (!r.edits.isEmpty())
                return true;
    return std::any_of(m_added.cbegin(), m_added.cend(), [](const Record &r) { return !r.edits.isEmpty(); });
}

const QList<Column> &RecordSet::columns() const
{
    static const QList<Column> none;
    return m_source ? m_source->columns() : none;
}

void RecordSet::run(const std::function<void(TableSource &)> &work, std::function<void()> answer) const
{
    if (!m_thread) {
        work(*m_source);
        answer();
        return;
    }
    const auto job = [held = m_held, work] {
        if (held->source)
            work(*held->source);
    };
    if (m_answers == Answers::Awaited) {
        m_thread->call(job);
        answer();
        return;
    }
    m_thread->post(job, std::move(answer));
}

void RecordSet::request(const std::function<void(TableSource &)> &work, const QString &waiting,
                        std::function<void(bool answered)> then)
{
    if (!m_thread) {
        work(*m_source);
        then(true);
        return;
    }
    const auto job = [held = m_held, work] {
        if (held->source)
            work(*held->source);
    };
    if (m_answers == Answers::Awaited) {
        m_thread->call(job);
        then(true);
        return;
    }
    // A file answers within its own wait for a lock; only a server is given
    // a deadline. The caller says how it went; until then the line is as it
    // was, or says what the dialog waits for once the answer is slow.
    const QString before = m_problem;
    m_slowAnswer->disconnect();
    if (!waiting.isEmpty()) {
        connect(m_slowAnswer, &QTimer::timeout, this, [this, waiting] { setProblem(waiting); });
        m_slowAnswer->start(kSlowAnswerMs);
    }
    m_thread->post(
        job, m_line ? kServerAnswerDeadlineS * 1000 : -1,
        [line = m_line] {
            if (line)
                line->cut();
        },
        [this, before, waiting, then = std::move(then)](bool answered) {
            m_slowAnswer->stop();
            if (!waiting.isEmpty() && m_problem == waiting)
                setProblem(before);
            then(answered);
        });
}

QString RecordSet::waitingLine(const QString &what) const
{
    if (m_line)
        return QStringLiteral("Der Server „") + m_serverName
            + QStringLiteral("“ antwortet noch nicht; der Datensatz wird ") + what + QStringLiteral(" …");
    return QStringLiteral("Der Datensatz wird in ") + tableName() + QLatin1Char(' ') + what + QStringLiteral(" …");
}

int RecordSet::fieldIndex(const QString &field) const
{
    for (int c = 0; c < columns().size(); ++c)
        if (columns().at(c).name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int RecordSet::currentRow() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RecordSet::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        m_selection->clearCurrentIndex();
        m_selection->clearSelection();
        return;
    }
    const int column = qMax(0, fieldIndex(m_layout.fields.value(0)));
    m_selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RecordSet::currentRowChanged(const QModelIndex &, const QModelIndex &previous)
{
    if (m_dropping || !previous.isValid())
        return;
    // The record left behind is saved, with what its bound fields still hold.
    const QPersistentModelIndex left(previous);
    emit aboutToSave();
    if (left.isValid())
        save(left.row(), {});
}

bool RecordSet::taken(const std::function<void(Answer)> &start, const Answer &answer)
{
    auto answered = std::make_shared<std::optional<bool>>();
    start([answered, answer](bool ok) {
        *answered = ok;
        if (answer)
            answer(ok);
    });
    return answered->value_or(true);
}

void RecordSet::enqueue(Step step)
{
    m_steps.push_back(std::move(step));
    if (!m_stepRunning)
        runNextStep();
}

void RecordSet::runNextStep()
{
    if (m_steps.empty()) {
        m_stepRunning = false;
        emit writingChanged();
        return;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    m_stepRunning = true;
    emit writingChanged();
    step([this] { runNextStep(); });
}

bool RecordSet::update(Answer answer)
{
    if (!isOpen())
        return false;
    emit aboutToSave();
    const int row = currentRow();
    if (row < 0)
        return false;
    return taken([this, row](Answer answered) { save(row, std::move(answered)); }, answer);
}

void RecordSet::save(int row, Answer answer)
{
    const QPersistentModelIndex at(index(row, 0));
    // A record whose save is asked for already is not written twice (leaving
    // it right after "neu" asks again): the second answer is the first's.
    const bool asked = std::any_of(m_savesAsked.cbegin(), m_savesAsked.cend(),
                                   [&](const QPersistentModelIndex &other) { return other == at; });
    if (asked) {
        enqueue([this, at, answer = std::move(answer)](auto done) {
            const Record *r = record(at.isValid() ? at.row() : -1);
            if (answer)
                answer(r && r->key && r->edits.isEmpty());
            done();
        });
        return;
    }
    m_savesAsked << at;
    enqueue([this, at, answer = std::move(answer)](auto done) {
        saveNow(at, [this, at, answer, done](bool ok) {
            m_savesAsked.removeAll(at);
            m_savesAsked.removeAll(QPersistentModelIndex());
            if (answer)
                answer(ok);
            done();
        });
    });
}

bool RecordSet::addNew()
{
    if (!isOpen() || isReadOnly())
        return false;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    Record record;
    for (int c = 0; c < columns().size(); ++c)
        record.values << QVariant();
    m_added << record;
    endInsertRows();
    setCurrentRow(row);
    return true;
}

bool RecordSet::deleteCurrent(Answer answer)
{
    const int row = currentRow();
    if (!isOpen() || isReadOnly() || row < 0)
        return false;
    return taken(
        [this, at = QPersistentModelIndex(index(row, 0))](Answer answered) {
            enqueue([this, at, answered = std::move(answered)](auto done) {
                deleteNow(at, [answered, done](bool ok) {
                    answered(ok);
                    done();
                });
            });
        },
        answer);
}

void RecordSet::deleteNow(const QPersistentModelIndex &at, const Answer &answer)
{
    const int row = at.isValid() ? at.row() : -1;
    const Record *r = record(row);
    if (!isOpen() || isReadOnly() || !r)
        return answer(false);
    if (!r->key) {
        drop(row);
        return answer(true);
    }
    // Only the record as it was read goes: one that another program has
    // changed meanwhile stays.
    const QString statement = QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE ") + asRead();
    m_writingRow = at;
    emit writingChanged();
    write(statement, asReadArguments(*r), false, waitingLine(QStringLiteral("gelöscht")),
          [this, at, answer](const Written &written) {
              m_writingRow = QPersistentModelIndex();
              const int row = at.isValid() ? at.row() : -1;
              if (!written.ok) {
                  setProblem(tableName() + QStringLiteral(": Der Datensatz wurde nicht gelöscht (") + why(written)
                             + QStringLiteral(")."));
                  if (written.changedElsewhere)
                      return reread(at, [answer] { answer(false); });
                  return answer(false);
              }
              setProblem(m_sourceProblem);
              if (row >= 0)
                  drop(row);
              answer(true);
          });
}

bool RecordSet::savePending(Answer answer)
{
    if (!isOpen()) {
        if (answer)
            answer(true);
        return true;
    }
    emit aboutToSave();
    return taken(
        [this](Answer answered) {
            enqueue([this, answered = std::move(answered)](auto done) {
                // The records pending once the writes before have answered.
                // Only records at hand can hold edits. From the last one up,
                // so that a new record refused and taken out moves none
                // still to be saved.
                QList<int> pending;
                for (auto run = m_runs.cbegin(); run != m_runs.cend(); ++run)
                    for (int i = 0; i < run->second.records.size(); ++i)
                        if (!run->second.records.at(i).edits.isEmpty())
                            pending << run->first + i;
                for (int i = 0; i < m_added.size(); ++i)
                    if (!m_added.at(i).edits.isEmpty())
                        pending << m_storedRows + i;
                std::sort(pending.begin(), pending.end(), std::greater<int>());
                QList<QPersistentModelIndex> rows;
                for (const int row : std::as_const(pending))
                    rows << QPersistentModelIndex(index(row, 0));
                // The next write begins first: the answer may go on to what
                // waited for every write (the end of the program).
                saveRows(rows, true, [answered, done](bool saved) {
                    done();
                    answered(saved);
                });
            });
        },
        answer);
}

void RecordSet::saveRows(QList<QPersistentModelIndex> rows, bool saved, const Answer &answer)
{
    if (rows.isEmpty())
        return answer(saved);
    const QPersistentModelIndex at = rows.takeFirst();
    saveNow(at, [this, rows, saved, answer](bool ok) { saveRows(rows, saved && ok, answer); });
}

bool RecordSet::close()
{
    const bool saved = savePending();
    discard();
    return saved;
}

void RecordSet::discard()
{
    if (!isOpen())
        return;
    m_open = false;
    if (!m_thread)
        m_source->close();
    else
        m_thread->post([held = m_held] {
            if (held->source)
                held->source->close();
        });
}

int RecordSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_storedRows + int(m_added.size());
}

int RecordSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant RecordSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columns().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Record *r = record(index.row());
        return r ? text(*r, index.column()) : QString();
    }
    case Qt::TextAlignmentRole:
        return columns().at(index.column()).numeric ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                    : int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

bool RecordSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isOpen() || isReadOnly() || index.row() >= rowCount()
        || index.column() >= columns().size())
        return false;
    Record *r = record(index.row());
    if (!r || r->unread)
        return false;
    QString typed;
    switch (value.typeId()) {
    case QMetaType::Double:
        // A number handed over by code reads as the user would type it.
        typed = qtext(calc::FormatReal(value.toDouble(), separators()));
        break;
    case QMetaType::Int:
    case QMetaType::LongLong: typed = QString::number(value.toLongLong()); break;
    default: typed = value.toString(); break;
    }
    if (typed == text(*r, index.column()))
        return true;
    // A record being written takes no edits until its answer: they would
    // be taken for saved with it.
    if (isWriting(index.row()))
        return false;
    r->edits.insert(index.column(), typed);
    emit dataChanged(index, index);
    // Only the current record keeps edits pending.
    if (index.row() != currentRow())
        return taken([this, row = index.row()](Answer answered) { save(row, std::move(answered)); }, {});
    return true;
}

Qt::ItemFlags RecordSet::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isOpen() && !isReadOnly() && !isWriting(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecordSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns().size() ? QVariant(columns().at(section).name) : QVariant();
    // A record not yet in the file is marked as in a data grid.
    const int added = section - m_storedRows;
    if (added >= 0 && added < m_added.size() && !m_added.at(added).key)
        return QStringLiteral("*");
    return section + 1;
}

const RecordSet::Record *RecordSet::record(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (row >= m_storedRows)
        return &m_added.at(row - m_storedRows);
    auto run = m_runs.upper_bound(row);
    if (run == m_runs.begin() || row >= std::prev(run)->first + std::prev(run)->second.records.size()) {
        // A released file is not read again, and rows asked for are not
        // asked for again.
        if (!isOpen())
            return nullptr;
        const auto reading = m_reading.upper_bound(row);
        if (reading != m_reading.begin() && row < std::prev(reading)->second)
            return nullptr;
        readRun(row);
        run = m_runs.upper_bound(row);
        // A posted read answers later.
        if (run == m_runs.begin() || row >= std::prev(run)->first + std::prev(run)->second.records.size())
            return nullptr;
    }
    Run &found = std::prev(run)->second;
    found.used = ++m_uses;
    return &found.records.at(row - std::prev(run)->first);
}

RecordSet::Record *RecordSet::record(int row)
{
    return const_cast<Record *>(std::as_const(*this).record(row));
}

void RecordSet::readRun(int row) const
{
    // The run fills the gap around the row between the runs at hand and
    // the runs asked for, the row in its middle where there is room.
    const auto bound = [&](auto &&runEnd, auto &&readingEnd) {
        int start = 0, stop = m_storedRows;
        const auto next = m_runs.upper_bound(row);
        if (next != m_runs.end())
            stop = qMin(stop, next->first);
        if (next != m_runs.begin())
            start = qMax(start, runEnd(std::prev(next)));
        const auto nextReading = m_reading.upper_bound(row);
        if (nextReading != m_reading.end())
            stop = qMin(stop, nextReading->first);
        if (nextReading != m_reading.begin())
            start = qMax(start, readingEnd(std::prev(nextReading)));
        return std::pair{start, stop};
    };
    const auto [gapStart, gapEnd] = bound([](auto run) { return run->first + int(run->second.records.size()); },
                                          [](auto reading) { return reading->second; });
    int first = qMax(gapStart, row - kRun / 2);
    const int last = qMin(gapEnd, first + kRun);
    first = qMax(gapStart, last - kRun);

    // The run is found by its key next to a run at hand: the records after
    // the last one before it, or before the first one after it, or, at the
    // end of the table, the last ones. Only a run far from every other is
    // found by skipping the records before it, which reads them all.
    const QString &key = m_source->key();
    const auto keyOf = [](const Run &run, int at) -> std::optional<qint64> {
        const Record &r = run.records.at(at);
        return r.unread ? std::nullopt : r.key;
    };
    std::optional<qint64> after, before;
    const auto next = m_runs.lower_bound(last);
    if (next != m_runs.end() && next->first == last && !next->second.records.isEmpty())
        before = keyOf(next->second, 0);
    const auto previous = m_runs.lower_bound(first);
    if (previous != m_runs.begin()) {
        const auto &[start, run] = *std::prev(previous);
        if (start + int(run.records.size()) == first && !run.records.isEmpty())
            after = keyOf(run, int(run.records.size()) - 1);
    }
    QString statement = QStringLiteral("SELECT ") + key + QStringLiteral(", ") + readColumns()
        + QStringLiteral(" FROM ") + table() + QStringLiteral(" WHERE ") + storedRowsCondition();
    QVariantList arguments = storedRowsArguments();
    bool backwards = false;
    std::optional<qint64> lastOfTable;
    if (after) {
        statement
            += QStringLiteral(" AND ") + key + QStringLiteral(" > ? ORDER BY ") + key + QStringLiteral(" LIMIT ?");
        arguments << *after << last - first;
    } else if (before || (last == m_storedRows && m_droppedStoredRows == 0 && m_unlistedRows == 0)) {
        if (before) {
            statement += QStringLiteral(" AND ") + key + QStringLiteral(" < ?");
            arguments << *before;
        }
        statement += QStringLiteral(" ORDER BY ") + key + QStringLiteral(" DESC LIMIT ?");
        arguments << last - first;
        backwards = true;
        // Read from the end, the last record must be the one that was last
        // when the table opened; otherwise records were deleted elsewhere
        // and would be shown in wrong rows.
        if (!before)
            lastOfTable = m_lastKey;
    } else {
        statement += QStringLiteral(" ORDER BY ") + key + QStringLiteral(" LIMIT ? OFFSET ?");
        arguments << last - first << first;
    }
    const int n = int(columns().size());
    const bool versioned = !m_source->version().isEmpty();
    auto fetched = std::make_shared<Fetched>();
    m_reading.emplace(first, last);
    run(
        [statement, arguments, n, versioned, backwards, lastOfTable, fetched](TableSource &source) {
            QSqlQuery q(source.database());
            q.setForwardOnly(true);
            bool ok = q.prepare(statement);
            for (const QVariant &argument : arguments)
                q.addBindValue(argument);
            ok = ok && q.exec();
            while (ok && q.next()) {
                Record r;
                r.key = q.value(0).toLongLong();
                readInto(q, 1, n, versioned, r);
                fetched->records << r;
            }
            if (!ok || q.lastError().isValid()) {
                fetched->failed = true;
                fetched->reason = source.reasonOf(q.lastError());
            }
            q.finish();
            if (lastOfTable && !fetched->failed
                && (fetched->records.isEmpty() || fetched->records.first().key != *lastOfTable))
                fetched->records.clear();
            if (backwards)
                std::reverse(fetched->records.begin(), fetched->records.end());
            fetched->alignedToEnd = backwards;
        },
        [this, first, count = last - first, fetched, shape = m_shape] { placeRun(first, count, *fetched, shape); });
}

void RecordSet::placeRun(int first, int count, const Fetched &fetched, quint64 shape) const
{
    m_reading.erase(first);
    // Rows have moved since the read was asked for: it is asked for again
    // when its rows are shown.
    if (shape != m_shape || !isOpen())
        return;
    Run run;
    run.records = fetched.records;
    if (fetched.failed) {
        reportLater(tableName() + QStringLiteral(" konnte nicht ganz gelesen werden (") + fetched.reason
                    + QStringLiteral(")."));
    } else if (run.records.size() < count) {
        reportLater(tableName()
                    + QStringLiteral(" konnte nicht ganz gelesen werden (ein anderes Programm hat "
                                     "inzwischen Datensätze gelöscht)."));
    }
    // Rows the file did not give stay empty, and are not read again.
    Record unread;
    unread.unread = true;
    for (int c = 0; c < columns().size(); ++c)
        unread.values << QVariant();
    // Read from the end, the records found end where the run ends.
    while (run.records.size() < count)
        run.records.insert(fetched.alignedToEnd ? 0 : run.records.size(), unread);
    m_runs.emplace(first, std::move(run));

    // The runs used longest ago are forgotten, but never one that holds
    // the current record or edits.
    const int current = m_selection->currentIndex().isValid() ? m_selection->currentIndex().row() : -1;
    while (m_runs.size() > kRunsKept) {
        auto oldest = m_runs.end();
        for (auto r = m_runs.begin(); r != m_runs.end(); ++r) {
            const int size = int(r->second.records.size());
            if (r->first == first || (current >= r->first && current < r->first + size))
                continue;
            if (std::any_of(r->second.records.cbegin(), r->second.records.cend(),
                            [](const Record &record) { return !record.edits.isEmpty(); }))
                continue;
            if (oldest == m_runs.end() || r->second.used < oldest->second.used)
                oldest = r;
        }
        if (oldest == m_runs.end())
            break;
        m_runs.erase(oldest);
    }

    if (m_thread && m_answers == Answers::Posted) {
        auto *self = const_cast<RecordSet *>(this);
        emit self->dataChanged(index(first, 0), index(first + count - 1, columnCount() - 1));
        if (m_currentOnArrival && first == 0) {
            m_currentOnArrival = false;
            if (currentRow() < 0)
                self->setCurrentRow(0);
        }
    }
}

QString RecordSet::storedRowsCondition() const
{
    QString condition = m_source->key() + QStringLiteral(" <= ?");
    if (!m_addedAmongStoredRows.isEmpty()) {
        QStringList places;
        for (int i = 0; i < m_addedAmongStoredRows.size(); ++i)
            places << QStringLiteral("?");
        condition += QStringLiteral(" AND ") + m_source->key() + QStringLiteral(" NOT IN (") + join(places)
            + QLatin1Char(')');
    }
    return condition;
}

QVariantList RecordSet::storedRowsArguments() const
{
    QVariantList arguments{m_lastKey};
    for (const qint64 key : m_addedAmongStoredRows)
        arguments << key;
    return arguments;
}

void RecordSet::saveNow(const QPersistentModelIndex &at, const Answer &answer)
{
    const int row = at.isValid() ? at.row() : -1;
    if (!isOpen() || isReadOnly())
        return answer(false);
    const Record *r = record(row);
    if (!r || r->unread)
        return answer(false);
    if (r->key && r->edits.isEmpty())
        return answer(true);

    // Text that is no number in the user's locale never reaches a numeric
    // column: SQLite would take some of it for a number of its own format
    // ("1E999" as infinity), and a table of another program would keep it.
    // Nor does a number outside its field's range.
    const QString refused = refusal(*r);
    if (!refused.isEmpty())
        return afterFailedSave(at, {}, refused, [answer] { answer(false); });
    m_writingRow = at;
    emit writingChanged();
    write(saveStatement(*r), saveArguments(*r), true, waitingLine(QStringLiteral("gespeichert")),
          [this, at, answer](const Written &written) {
              m_writingRow = QPersistentModelIndex();
              // Asked afresh: reads may have answered, and rows moved, while
              // the save waited.
              Record *r = record(at.isValid() ? at.row() : -1);
              if (!r)
                  return answer(false);
              if (!written.ok)
                  return afterFailedSave(at, written, {}, [answer] { answer(false); });
              const int row = at.row();
              const bool added = !r->key;
              r->key = written.returned.value(0).toLongLong();
              r->values = written.returned.mid(1, columns().size());
              r->version = written.returned.value(1 + columns().size());
              r->edits.clear();
              if (added && *r->key <= m_lastKey)
                  m_addedAmongStoredRows << *r->key;
              setProblem(m_sourceProblem);
              emit dataChanged(index(row, 0), index(row, columnCount() - 1));
              emit headerDataChanged(Qt::Vertical, row, row);
              answer(true);
          });
}

void RecordSet::afterFailedSave(const QPersistentModelIndex &at, const Written &written, const QString &refused,
                                const std::function<void()> &done)
{
    // What was not saved is not kept: the record shows what the file holds.
    // Only when the server did not answer is it unknown what it holds; the
    // record then keeps what was typed, for the next save.
    const QString reason = refused.isEmpty() ? why(written) : refused;
    const Record *r = record(at.isValid() ? at.row() : -1);
    const bool added = r && !r->key;
    setProblem(tableName() + QStringLiteral(": Der Datensatz wurde nicht gespeichert (") + reason
               + QStringLiteral(")."));
    emit saveFailed(m_problem);
    // Asked afresh: the dialog's answer to the line may have read other runs.
    const int row = at.isValid() ? at.row() : -1;
    Record *now = record(row);
    if (written.unanswered || !now) {
        // Kept as typed.
    } else if (added) {
        drop(row);
    } else if (written.changedElsewhere) {
        return reread(at, done);
    } else {
        now->edits.clear();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    done();
}

QString RecordSet::saveStatement(const Record &r) const
{
    QStringList names;
    bool rowIdChosen = false;
    for (auto edit = r.edits.cbegin(); edit != r.edits.cend(); ++edit) {
        names << quoted(columns().at(edit.key()).name);
        rowIdChosen = rowIdChosen || columns().at(edit.key()).rowId;
    }
    if (!r.key)
        return m_source->insert(names, rowIdChosen) + m_source->returningKey();
    QStringList sets;
    for (const QString &name : std::as_const(names))
        sets << name + QStringLiteral(" = ?");
    // Optimistic locking: the record is changed only as it was read.
    return QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET ") + join(sets) + QStringLiteral(" WHERE ")
        + asRead() + m_source->returningKey();
}

QVariantList RecordSet::saveArguments(const Record &r) const
{
    QVariantList arguments;
    bool rowIdChosen = false;
    for (auto edit = r.edits.cbegin(); edit != r.edits.cend(); ++edit)
        rowIdChosen = rowIdChosen || columns().at(edit.key()).rowId;
    if (!r.key && m_source->takesLastKey(rowIdChosen))
        arguments << m_lastKey;
    for (auto edit = r.edits.cbegin(); edit != r.edits.cend(); ++edit)
        arguments << value(edit.value(), edit.key());
    if (r.key)
        arguments << asReadArguments(r);
    return arguments;
}

void RecordSet::reread(const QPersistentModelIndex &at, const std::function<void()> &done)
{
    const Record *r = record(at.isValid() ? at.row() : -1);
    if (!r || !r->key)
        return done();
    const QString statement = QStringLiteral("SELECT ") + readColumns() + QStringLiteral(" FROM ") + table()
        + QStringLiteral(" WHERE ") + m_source->key() + QStringLiteral(" = ?");
    const int n = int(columns().size());
    const bool versioned = !m_source->version().isEmpty();
    struct Reread
    {
        bool failed = true;
        bool found = false;
        Record record;
    };
    auto reread = std::make_shared<Reread>();
    request(
        [statement, key = *r->key, n, versioned, reread](TableSource &source) {
            QSqlQuery q(source.database());
            q.setForwardOnly(true);
            bool ok = q.prepare(statement);
            q.addBindValue(key);
            ok = ok && q.exec();
            reread->found = ok && q.next();
            reread->failed = !ok || q.lastError().isValid();
            if (reread->found && !reread->failed)
                readInto(q, 0, n, versioned, reread->record);
            q.finish();
        },
        {},
        [this, at, reread, done](bool answered) {
            const int row = at.isValid() ? at.row() : -1;
            Record *r = record(row);
            if (!r)
                return done();
            if (!answered || reread->failed) {
                // Unknown how the file holds it: the record stays as it was read.
                r->edits.clear();
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                return done();
            }
            if (!reread->found) {
                drop(row);
                return done();
            }
            r->values = reread->record.values;
            r->version = reread->record.version;
            r->edits.clear();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            done();
        });
}

void RecordSet::drop(int row)
{
    if (row == currentRow()) {
        m_dropping = true;
        m_selection->clearCurrentIndex();
        m_selection->clearSelection();
        m_dropping = false;
    }
    beginRemoveRows({}, row, row);
    if (row >= m_storedRows) {
        m_added.removeAt(row - m_storedRows);
    } else {
        // The file's later rows move up in the list as they do in the file.
        std::map<int, Run> runs;
        for (auto &[first, run] : m_runs) {
            const int size = int(run.records.size());
            if (row >= first && row < first + size) {
                run.records.removeAt(row - first);
                if (!run.records.isEmpty())
                    runs.emplace(first, std::move(run));
            } else {
                runs.emplace(first > row ? first - 1 : first, std::move(run));
            }
        }
        m_runs = std::move(runs);
        --m_storedRows;
        ++m_droppedStoredRows;
        ++m_shape;
    }
    endRemoveRows();
}

QString RecordSet::text(const Record &record, int column) const
{
    const auto edit = record.edits.constFind(column);
    if (edit != record.edits.cend())
        return *edit;
    const QVariant &v = record.values.at(column);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: return qtext(calc::FormatReal(v.toDouble(), separators()));
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QVariant RecordSet::value(const QString &text, int column) const
{
    const Column &c = columns().at(column);
    if (text.isEmpty() || (c.numeric && text.trimmed().isEmpty()))
        return QVariant();
    if (!c.numeric)
        return text;
    const std::optional<double> number = calc::ParseReal(text.toStdString(), separators());
    // Text that is no number stays text, which save() refuses.
    if (!number)
        return text;
    if (c.integer && std::trunc(*number) == *number && std::abs(*number) < 9.2e18)
        return qint64(*number);
    return *number;
}

QString RecordSet::refusal(const Record &record) const
{
    for (auto edit = record.edits.cbegin(); edit != record.edits.cend(); ++edit) {
        const QVariant v = value(edit.value(), edit.key());
        const Column &c = columns().at(edit.key());
        if (v.typeId() == QMetaType::QString && c.numeric)
            return QStringLiteral("„") + TableSource::shortened(edit.value()) + QStringLiteral("“ ist keine Zahl");
        const FieldRange *range = m_layout.range(c.name);
        if (!range || v.isNull())
            continue;
        const double number = v.toDouble();
        // Written so that no number, too, lies outside.
        if (!(number >= range->lowest && number <= range->highest))
            return range->name + QStringLiteral(" „") + TableSource::shortened(edit.value())
                + QStringLiteral("“ liegt nicht zwischen ") + qtext(calc::FormatReal(range->lowest, separators()))
                + QStringLiteral(" und ") + qtext(calc::FormatReal(range->highest, separators())) + QLatin1Char(' ')
                + range->unit;
    }
    return {};
}

void RecordSet::write(const QString &statement, const QVariantList &arguments, bool returning, const QString &waiting,
                      std::function<void(const Written &)> then)
{
    WriteJob job;
    job.statement = statement;
    job.arguments = arguments;
    job.returning = returning;
    // The values as stored, after the table's own conversions, are read in
    // the same transaction.
    job.reread = QStringLiteral("SELECT ") + readColumns() + QStringLiteral(" FROM ") + table()
        + QStringLiteral(" WHERE ") + m_source->key() + QStringLiteral(" = ?");
    job.columns = int(columns().size());
    job.versioned = !m_source->version().isEmpty();
    auto written = std::make_shared<Written>();
    request([job, written](TableSource &source) { *written = runWrite(source, job); }, waiting,
            [written, then = std::move(then)](bool answered) {
                if (answered) {
                    then(*written);
                    return;
                }
                Written unanswered;
                unanswered.unanswered = true;
                then(unanswered);
            });
}

RecordSet::Written RecordSet::runWrite(TableSource &source, const WriteJob &job)
{
    Written written;
    QSqlQuery control(source.database());
    const bool connected = source.database().isOpen();
    if (!connected || !control.exec(source.beginWrite())) {
        // A connection that could not be taken up again before is closed.
        written.error = connected
            ? control.lastError()
            : QSqlError(QString(), QStringLiteral("connection not open"), QSqlError::ConnectionError);
        // Nothing reached the table yet: a connection lost meanwhile (a
        // server restarted) is taken up once, and the save goes on.
        if (!source.reconnect(written.error))
            return written;
        control = QSqlQuery(source.database());
        if (!control.exec(source.beginWrite())) {
            written.error = control.lastError();
            return written;
        }
        written.error = {};
    }
    const QSqlDatabase db = source.database();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        written.ok = q.prepare(job.statement);
        for (const QVariant &argument : job.arguments)
            q.addBindValue(argument);
        written.ok = written.ok && q.exec();
        if (!written.ok) {
            written.error = q.lastError();
        } else if (job.returning) {
            if (q.next()) {
                written.returned << q.value(0);
            } else {
                written.ok = false;
                written.error = q.lastError();
                written.changedElsewhere = !written.error.isValid();
            }
        } else if (q.numRowsAffected() != 1) {
            written.ok = false;
            written.changedElsewhere = true;
        }
        q.finish();
    }
    if (written.ok && job.returning) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        written.ok = q.prepare(job.reread);
        q.addBindValue(written.returned.value(0));
        written.ok = written.ok && q.exec() && q.next();
        if (written.ok) {
            Record stored;
            readInto(q, 0, job.columns, job.versioned, stored);
            written.returned << stored.values << stored.version;
        } else {
            written.error = q.lastError();
        }
        q.finish();
    }
    // The screen has told the save as failed: it is not committed late.
    if (written.ok && StoreThread::abandoned())
        written.ok = false;
    else if (written.ok && !control.exec(QStringLiteral("COMMIT"))) {
        written.ok = false;
        written.error = control.lastError();
    }
    // Best effort: a transaction that failed has left nothing in the file.
    if (!written.ok)
        control.exec(QStringLiteral("ROLLBACK"));
    return written;
}

QString RecordSet::why(const Written &written) const
{
    if (written.unanswered)
        return QStringLiteral("der Server hat nicht innerhalb von %1 Sekunden geantwortet").arg(kServerAnswerDeadlineS);
    if (written.changedElsewhere)
        return QStringLiteral("er wurde inzwischen von einem anderen Programm geändert oder gelöscht");
    return m_source->reasonOf(written.error);
}

void RecordSet::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged(problem);
}

void RecordSet::reportLater(const QString &problem) const
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    QMetaObject::invokeMethod(
        const_cast<RecordSet *>(this), [this, problem] { emit const_cast<RecordSet *>(this)->problemChanged(problem); },
        Qt::QueuedConnection);
}

QString RecordSet::allColumns() const
{
    QStringList names;
    for (const Column &c : columns())
        names << quoted(c.name);
    return join(names);
}

QString RecordSet::readColumns() const
{
    const QString version = m_source->version();
    return version.isEmpty() ? allColumns() : allColumns() + QStringLiteral(", ") + version;
}

void RecordSet::readInto(const QSqlQuery &query, int first, int columns, bool versioned, Record &record)
{
    record.values.clear();
    for (int c = 0; c < columns; ++c)
        record.values << query.value(first + c);
    record.version = versioned ? query.value(first + columns) : QVariant();
}

QString RecordSet::asRead() const
{
    QString condition = m_source->key() + QStringLiteral(" = ?");
    if (!m_source->version().isEmpty())
        return condition + QStringLiteral(" AND ") + m_source->version() + QStringLiteral(" = ?");
    for (const Column &c : columns())
        condition += QStringLiteral(" AND ") + quoted(c.name) + QStringLiteral(" IS ?");
    return condition;
}

QVariantList RecordSet::asReadArguments(const Record &record) const
{
    QVariantList arguments{*record.key};
    if (!m_source->version().isEmpty())
        return arguments << record.version;
    for (const QVariant &v : record.values)
        arguments << bindable(v);
    return arguments;
}

} // namespace kalmero
