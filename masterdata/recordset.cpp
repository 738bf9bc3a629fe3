#include "recordset.h"

#include "calc/numbers.h"
#include "fieldtext.h"

#include <QItemSelectionModel>
#include <QSqlRecord>
#include <QSqlQuery>

#include <cmath>

namespace kalmero {

namespace {

// Rows read per query: enough to fill any grid, small enough that a table of
// any size opens at once.
constexpr int kChunk = 128;

QString join(const QStringList &parts) { return parts.join(QStringLiteral(", ")); }

} // namespace

RecordSet::RecordSet(const TableLayout &layout, QObject *parent)
    : QAbstractTableModel(parent)
    , m_file(std::make_unique<TableFile>(layout))
    , m_selection(new QItemSelectionModel(this, this))
{
    connect(m_selection, &QItemSelectionModel::currentRowChanged, this, &RecordSet::currentRowChanged);
    m_problem = m_file->problem();
    if (!m_file->isOpen())
        return;

    QSqlQuery q(m_file->database());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT max(") + m_file->key() + QStringLiteral(") FROM ") + table()) && q.next()) {
        if (!q.value(0).isNull()) {
            m_lastKey = q.value(0).toLongLong();
            m_atEnd = false;
        }
    } else {
        setProblem(fileName() + QStringLiteral(" konnte nicht gelesen werden (") + TableFile::reason(q.lastError())
                   + QStringLiteral(")."));
    }
    q.finish();

    fetchMore({});
    if (!m_records.isEmpty())
        setCurrentRow(0);
}

RecordSet::~RecordSet()
{
    close();
}

bool RecordSet::isOpen() const
{
    return m_file->isOpen();
}

bool RecordSet::isReadOnly() const
{
    return m_file->isReadOnly();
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
    if (row < 0 || row >= m_records.size()) {
        m_selection->clearCurrentIndex();
        m_selection->clearSelection();
        return;
    }
    const int column = qMax(0, fieldIndex(m_file->layout().fields.value(0)));
    m_selection->setCurrentIndex(index(row, column),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RecordSet::currentRowChanged(const QModelIndex &, const QModelIndex &previous)
{
    if (m_dropping || !previous.isValid())
        return;
    // The record left behind is saved, with what its bound fields still hold.
    const QPersistentModelIndex left(previous);
    emit aboutToSave();
    if (left.isValid())
        save(left.row());
}

bool RecordSet::update()
{
    if (!isOpen())
        return false;
    emit aboutToSave();
    const int row = currentRow();
    return row >= 0 && save(row);
}

bool RecordSet::addNew()
{
    if (!isOpen() || isReadOnly())
        return false;
    const int row = m_records.size();
    beginInsertRows({}, row, row);
    Record record;
    for (int c = 0; c < columns().size(); ++c)
        record.values << QVariant();
    m_records << record;
    endInsertRows();
    setCurrentRow(row);
    return true;
}

bool RecordSet::deleteCurrent()
{
    const int row = currentRow();
    if (!isOpen() || isReadOnly() || row < 0)
        return false;
    const Record &r = m_records.at(row);
    if (r.key) {
        // Only the record as it was read goes: one that another program has
        // changed meanwhile stays.
        QString statement = QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE ") + m_file->key()
            + QStringLiteral(" = ?");
        QVariantList arguments{*r.key};
        for (int c = 0; c < columns().size(); ++c) {
            statement += QStringLiteral(" AND ") + quoted(columns().at(c).name) + QStringLiteral(" IS ?");
            arguments << r.values.at(c);
        }
        const Written written = write(statement, arguments, false);
        if (!written.ok) {
            setProblem(fileName() + QStringLiteral(": Der Datensatz wurde nicht gelöscht (") + why(written)
                       + QStringLiteral(")."));
            return false;
        }
        setProblem(m_file->problem());
    }
    drop(row);
    return true;
}

bool RecordSet::savePending()
{
    if (!isOpen())
        return true;
    emit aboutToSave();
    bool saved = true;
    for (int row = m_records.size() - 1; row >= 0; --row)
        if (!m_records.at(row).edits.isEmpty())
            saved = save(row) && saved;
    return saved;
}

bool RecordSet::close()
{
    const bool saved = savePending();
    discard();
    return saved;
}

void RecordSet::discard()
{
    if (isOpen())
        m_file->close();
}

int RecordSet::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant RecordSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= columns().size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(m_records.at(index.row()), index.column());
    case Qt::TextAlignmentRole:
        return columns().at(index.column()).numeric ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                    : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool RecordSet::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isOpen() || isReadOnly() || index.row() >= m_records.size()
        || index.column() >= columns().size())
        return false;
    QString typed;
    switch (value.typeId()) {
    case QMetaType::Double:
        // A number handed over by code reads as the user would type it.
        typed = qtext(calc::FormatReal(value.toDouble(), separators()));
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        typed = QString::number(value.toLongLong());
        break;
    default:
        typed = value.toString();
        break;
    }
    Record &r = m_records[index.row()];
    if (typed == text(r, index.column()))
        return true;
    r.edits.insert(index.column(), typed);
    emit dataChanged(index, index);
    // Only the current record keeps edits pending.
    if (index.row() != currentRow())
        return save(index.row());
    return true;
}

Qt::ItemFlags RecordSet::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isOpen() && !isReadOnly())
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
    if (section >= 0 && section < m_records.size() && !m_records.at(section).key)
        return QStringLiteral("*");
    return section + 1;
}

bool RecordSet::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && isOpen() && !m_atEnd;
}

void RecordSet::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const QString &key = m_file->key();
    QString statement = QStringLiteral("SELECT ") + key + QStringLiteral(", ") + allColumns() + QStringLiteral(" FROM ")
        + table() + QStringLiteral(" WHERE ") + key + QStringLiteral(" <= ?");
    if (m_lastFetched)
        statement += QStringLiteral(" AND ") + key + QStringLiteral(" > ?");
    statement += QStringLiteral(" ORDER BY ") + key + QStringLiteral(" LIMIT ") + QString::number(kChunk);

    QSqlQuery q(m_file->database());
    q.setForwardOnly(true);
    bool ok = q.prepare(statement);
    q.addBindValue(m_lastKey);
    if (m_lastFetched)
        q.addBindValue(*m_lastFetched);
    ok = ok && q.exec();
    QList<Record> chunk;
    int read = 0;
    while (ok && q.next()) {
        ++read;
        const qint64 key = q.value(0).toLongLong();
        m_lastFetched = key;
        if (m_addedKeys.contains(key))
            continue;
        Record r;
        r.key = key;
        for (int c = 0; c < columns().size(); ++c)
            r.values << q.value(c + 1);
        chunk << r;
    }
    if (!ok || q.lastError().isValid()) {
        m_atEnd = true;
        setProblem(fileName() + QStringLiteral(" konnte nicht ganz gelesen werden (") + TableFile::reason(q.lastError())
                   + QStringLiteral(")."));
    } else if (read < kChunk) {
        m_atEnd = true;
    }
    q.finish();

    if (chunk.isEmpty())
        return;
    const int first = m_records.size();
    beginInsertRows({}, first, first + chunk.size() - 1);
    m_records << chunk;
    endInsertRows();
}

bool RecordSet::save(int row)
{
    if (!isOpen() || isReadOnly() || row < 0 || row >= m_records.size())
        return false;
    Record &r = m_records[row];
    if (r.key && r.edits.isEmpty())
        return true;

    Written written;
    // Text that is no number in the user's locale never reaches a numeric
    // column: SQLite would take some of it for a number of its own format
    // ("1E999" as infinity), and a table of another program would keep it.
    const QString refused = refusedText(r);
    if (refused.isEmpty())
        written = write(saveStatement(r), saveArguments(r), true);
    if (written.ok) {
        const bool added = !r.key;
        r.key = written.returned.value(0).toLongLong();
        r.values = written.returned.mid(1);
        r.edits.clear();
        if (added)
            m_addedKeys.insert(*r.key);
        setProblem(m_file->problem());
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
        return true;
    }

    // What was not saved is not kept: the record shows what the file holds.
    const QString reason
        = refused.isEmpty() ? why(written) : QStringLiteral("„") + TableFile::shortened(refused) + QStringLiteral("“ ist keine Zahl");
    setProblem(fileName() + QStringLiteral(": Der Datensatz wurde nicht gespeichert (") + reason
               + QStringLiteral(")."));
    if (!r.key) {
        drop(row);
    } else {
        r.edits.clear();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    return false;
}

QString RecordSet::saveStatement(const Record &r) const
{
    QStringList names;
    for (auto edit = r.edits.cbegin(); edit != r.edits.cend(); ++edit)
        names << quoted(columns().at(edit.key()).name);
    QString statement;
    if (!r.key && names.isEmpty()) {
        statement = QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" DEFAULT VALUES");
    } else if (!r.key) {
        QStringList places;
        for (int i = 0; i < names.size(); ++i)
            places << QStringLiteral("?");
        statement = QStringLiteral("INSERT INTO ") + table() + QStringLiteral(" (") + join(names)
            + QStringLiteral(") VALUES (") + join(places) + QLatin1Char(')');
    } else {
        QStringList sets;
        for (const QString &name : names)
            sets << name + QStringLiteral(" = ?");
        // Optimistic locking: the record is changed only as it was read.
        statement = QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET ") + join(sets)
            + QStringLiteral(" WHERE ") + m_file->key() + QStringLiteral(" = ?");
        for (const Column &c : columns())
            statement += QStringLiteral(" AND ") + quoted(c.name) + QStringLiteral(" IS ?");
    }
    // The values as stored, after the table's own conversions. SQLite 3.40
    // gives the row id in RETURNING the type of the first column, so it is
    // cast back.
    return statement + QStringLiteral(" RETURNING CAST(") + m_file->key() + QStringLiteral(" AS INTEGER), ")
        + allColumns();
}

QVariantList RecordSet::saveArguments(const Record &r) const
{
    QVariantList arguments;
    for (auto edit = r.edits.cbegin(); edit != r.edits.cend(); ++edit)
        arguments << value(edit.value(), edit.key());
    if (r.key) {
        arguments << *r.key;
        arguments << r.values;
    }
    return arguments;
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
    m_records.removeAt(row);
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
    case QMetaType::Double:
        return qtext(calc::FormatReal(v.toDouble(), separators()));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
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

QString RecordSet::refusedText(const Record &record) const
{
    for (auto edit = record.edits.cbegin(); edit != record.edits.cend(); ++edit)
        if (value(edit.value(), edit.key()).typeId() == QMetaType::QString && columns().at(edit.key()).numeric)
            return edit.value();
    return {};
}

RecordSet::Written RecordSet::write(const QString &statement, const QVariantList &arguments, bool returning)
{
    Written written;
    const QSqlDatabase db = m_file->database();
    QSqlQuery control(db);
    // The write lock is taken at once, so a second program waits here
    // rather than failing halfway.
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        written.error = control.lastError();
        return written;
    }
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        written.ok = q.prepare(statement);
        for (const QVariant &argument : arguments)
            q.addBindValue(argument);
        written.ok = written.ok && q.exec();
        if (!written.ok) {
            written.error = q.lastError();
        } else if (returning) {
            if (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    written.returned << q.value(i);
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
    if (written.ok && !control.exec(QStringLiteral("COMMIT"))) {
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
    if (written.changedElsewhere)
        return QStringLiteral("er wurde inzwischen von einem anderen Programm geändert oder gelöscht");
    return TableFile::reason(written.error);
}

void RecordSet::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged(problem);
}

QString RecordSet::allColumns() const
{
    QStringList names;
    for (const Column &c : columns())
        names << quoted(c.name);
    return join(names);
}

} // namespace kalmero
