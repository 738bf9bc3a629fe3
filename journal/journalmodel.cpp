#include "journal/journalmodel.h"

#include "core/numbertext.h"
#include "masterdata/storethread.h"

#include <QFont>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace kalmero::journal {

namespace {

// Rows read in one query, and how many such pages are kept.
constexpr int kPageSize = 200;
constexpr int kKeptPages = 64;
// The rows a view is told of at once: its header sets up each row it is
// told of, a few milliseconds for this many, and a million at once would
// hold the screen for a frame or three.
constexpr int kRowsAtOnce = 50000;

QString selectColumns(const JournalStore &store)
{
    QStringList columns{QStringLiteral("a.id"), QStringLiteral("a.zeit"), QStringLiteral("a.art"),
                        QStringLiteral("a.auftrag")};
    // A journal of an earlier version shows the values it lacks as empty.
    const auto column = [&store](const QString &name, const QString &missing) {
        return store.hasColumn(name) ? QStringLiteral("a.") + quoted(name) : missing;
    };
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << column(QString::fromLatin1(quantityColumn(Quantity(i)).column), QStringLiteral("NULL"));
        columns << column(textColumn(Quantity(i)), QStringLiteral("''"));
    }
    columns << QStringLiteral("u.grund");
    return columns.join(QStringLiteral(", "));
}

Row readRow(const QSqlQuery &q)
{
    Row r;
    r.id = q.value(0).toLongLong();
    r.time = q.value(1).toString();
    r.kind = q.value(2).toString();
    r.order = q.value(3).toString();
    for (int i = 0; i < kQuantityCount; ++i) {
        r.numbers[i] = q.value(4 + 2 * i);
        r.texts[i] = q.value(5 + 2 * i).toString();
    }
    r.invalidReason = q.value(4 + 2 * kQuantityCount).toString();
    return r;
}

// A number equal to the one typed, as far as the fields' numbers go.
constexpr double kSameNumber = 1e-9;

// How often a long export says how far it has come.
constexpr int kProgressMs = 250;

// The order of the rows in SQL: by the column sorted by, then by the id in
// the same direction, so that every row has one place and a page ends where
// the next begins. Named on the journal's thread, where the file is known: a
// journal of an earlier version lacks some of the values and sorts as written.
QString orderBy(const JournalStore &store, int column, Qt::SortOrder order)
{
    const QString direction = order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString id = QStringLiteral("a.id") + direction;
    // Empty values last in both directions, on SQLite as on the server.
    const auto withEmptiesLast
        = [&](const QString &value) { return QStringLiteral("(%1 IS NULL), %1%2, %3").arg(value, direction, id); };
    switch (column) {
    case JournalModel::TimeColumn: return id;
    case JournalModel::KindColumn: return QStringLiteral("a.art") + direction + QStringLiteral(", ") + id;
    case JournalModel::OrderColumn: return QStringLiteral("a.auftrag") + direction + QStringLiteral(", ") + id;
    case JournalModel::kInvalidColumn: return withEmptiesLast(QStringLiteral("u.grund"));
    default: {
        const QString name
            = QString::fromLatin1(quantityColumn(Quantity(column - JournalModel::FirstValueColumn)).column);
        return store.hasColumn(name) ? withEmptiesLast(QStringLiteral("a.") + quoted(name)) : id;
    }
    }
}

const QString kSelect = QStringLiteral(" FROM auftragsbuch AS a LEFT JOIN ungueltig AS u ON u.eintrag = a.id");

} // namespace

// On the journal window's thread: the journal held open for reading while the
// window is open, and when it last could not be opened.
struct JournalModel::Reader
{
    std::unique_ptr<JournalStore> store;
    QString failure;
    QDateTime failedAt;

    // The journal open, or null with failure saying why. A journal that could
    // not be opened (or was not there yet) is looked for again after the
    // interval, or at once when asked to.
    JournalStore *open(bool again = false)
    {
        if (store && store->isOpen())
            return store.get();
        store.reset();
        if (!again && failedAt.isValid() && failedAt.secsTo(QDateTime::currentDateTimeUtc()) < kServerRetryIntervalS)
            return nullptr;
        failure.clear();
        failedAt = QDateTime();
        if (!JournalStore::mayExist())
            return nullptr;
        store = std::make_unique<JournalStore>(OpenFor::Reading);
        if (store->isOpen())
            return store.get();
        failure = store->problem();
        failedAt = QDateTime::currentDateTimeUtc();
        store.reset();
        return nullptr;
    }
};

QString Row::value(Quantity quantity) const
{
    const QVariant &number = numbers[int(quantity)];
    if (number.isNull())
        return texts[int(quantity)];
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number.toDouble(), 'f', QLocale::FloatingPointShortest);
}

QString Row::shownTime() const
{
    const QDateTime t = QDateTime::fromString(time.left(19), Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : time;
}

QDateTime Row::localMoment() const
{
    // The stored time carries its offset from UTC, so it is the same moment
    // wherever it was written.
    const QDateTime t = QDateTime::fromString(time, Qt::ISODate);
    return t.isValid() ? t.toLocalTime() : QDateTime();
}

QString Row::localTime() const
{
    const QDateTime t = localMoment();
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy, HH:mm 'Uhr'")) : time;
}

JournalModel::JournalModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_reader(std::make_shared<Reader>())
    , m_thread(new StoreThread(QStringLiteral("auftragsbuch lesen"), this))
{
    // The connection belongs to the window's thread and is closed there.
    m_thread->setFinish([reader = m_reader] { reader->store.reset(); });
    const ServerSetting setting = serverSetting();
    if (setting.isSet() && !setting.unusable)
        m_problem
            = QStringLiteral("Verbindung zum Server „") + setting.serverName() + QStringLiteral("“ wird aufgebaut …");
    // How far a reading has come, told every so often.
    m_progress = new QTimer(this);
    m_progress->setInterval(kProgressMs);
    connect(m_progress, &QTimer::timeout, this, [this] { emit progressed(*m_visited, m_count); });
    refresh();
}

JournalModel::~JournalModel()
{
    // A reading still running stops at its next entry; what it wrote is dropped.
    cancelReading();
}

void JournalModel::setFilter(const Filter &filter)
{
    m_filter = filter;
    count(false);
}

void JournalModel::refresh()
{
    count(true);
}

bool JournalModel::isBusy() const
{
    return m_counting || !m_asked.isEmpty() || m_shown != m_count;
}

void JournalModel::count(bool lookAgain)
{
    const int ticket = ++m_ticket;
    m_counting = true;
    QString clause;
    QVariantList values;
    const bool matches = where(Use::Count, clause, values);
    struct Counted
    {
        int count = 0;
        QString problem;
    };
    auto answer = std::make_shared<Counted>();
    m_thread->post(
        [reader = m_reader, matches, clause, values, answer, lookAgain] {
            JournalStore *store = reader->open(lookAgain);
            if (!store) {
                answer->problem = reader->failure;
                return;
            }
            if (!matches)
                return;
            QSqlQuery q(store->database());
            q.setForwardOnly(true);
            if (q.prepare(QStringLiteral("SELECT count(*) FROM auftragsbuch AS a") + clause)) {
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (q.exec() && q.next())
                    answer->count = q.value(0).toInt();
            }
            if (q.lastError().isValid()) {
                answer->problem = store->name() + QStringLiteral(" kann nicht gelesen werden (")
                    + store->reason(q.lastError()) + QStringLiteral(").");
                // Looked at afresh next time: the connection may be lost.
                if (ServerConnection::isConnectionLost(q.lastError()))
                    reader->store.reset();
            }
        },
        [this, ticket, answer] {
            // Only the answer for the newest filter counts.
            if (ticket != m_ticket)
                return;
            m_counting = false;
            m_count = answer->count;
            m_problem = answer->problem;
            forgetPages();
            followCount();
            emit counted();
        });
}

void JournalModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || (column == m_sortColumn && order == m_sortOrder))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The pages of the old order go at once, and an answer still on its
    // way for one of them does not count; a count on its way is asked again.
    if (m_counting) {
        count(false);
        return;
    }
    ++m_ticket;
    forgetPages();
}

void JournalModel::forgetPages()
{
    // Told as changed values, not as a new model: the view would set up each
    // of its rows again.
    m_pages.clear();
    m_asked.clear();
    if (m_shown > 0)
        emit dataChanged(index(0, 0), index(m_shown - 1, columnCount() - 1));
}

void JournalModel::followCount()
{
    m_following = false;
    if (m_shown > m_count) {
        beginRemoveRows({}, m_count, m_shown - 1);
        m_shown = m_count;
        endRemoveRows();
    }
    if (m_shown < m_count) {
        const int step = qMin(m_count - m_shown, kRowsAtOnce);
        beginInsertRows({}, m_shown, m_shown + step - 1);
        m_shown += step;
        endInsertRows();
    }
    if (m_shown < m_count) {
        m_following = true;
        QTimer::singleShot(0, this, [this] {
            if (m_following)
                followCount();
        });
    }
}

bool JournalModel::where(Use use, QString &clause, QVariantList &values) const
{
    QStringList conditions;
    const calc::Separators seps = separators();
    const auto addNumberFilter = [&](const QString &typed, const char *column) {
        if (typed.trimmed().isEmpty())
            return true;
        const std::optional<double> value = calc::ParseReal(typed.trimmed().toStdString(), seps);
        if (!value)
            return false;
        // A unary plus keeps SQLite from the index.
        conditions << (use == Use::Page ? QStringLiteral("+a.%1 BETWEEN ? AND ?")
                                        : QStringLiteral("a.%1 BETWEEN ? AND ?"))
                          .arg(quoted(QString::fromLatin1(column)));
        values << *value - kSameNumber << *value + kSameNumber;
        return true;
    };
    if (!addNumberFilter(m_filter.shaftDistance, quantityColumn(Quantity::ShaftDistance).column)
        || !addNumberFilter(m_filter.rollRadius, quantityColumn(Quantity::RollRadius).column)
        || !addNumberFilter(m_filter.material, quantityColumn(Quantity::Material).column))
        return false;
    if (m_filter.kind) {
        conditions << QStringLiteral("a.art = ?");
        values << kindName(*m_filter.kind);
    }
    if (!m_filter.order.isEmpty()) {
        // The typed text is found as it is: % and _ match only themselves.
        QString pattern = m_filter.order;
        pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        // Both sides in small letters: LIKE minds the case on a server.
        conditions << QStringLiteral("lower(a.auftrag) LIKE lower(?) ESCAPE '\\'");
        values << QLatin1Char('%') + pattern + QLatin1Char('%');
    }
    // The day an entry was made on stands at the head of its time, so a
    // time from the day on is no smaller than the day's date, and one up to
    // the day is smaller than the next day's date: compared whole, the times
    // are found through their index.
    if (m_filter.from) {
        conditions << QStringLiteral("a.zeit >= ?");
        values << m_filter.from->toString(Qt::ISODate);
    }
    if (m_filter.to) {
        conditions << QStringLiteral("a.zeit < ?");
        values << m_filter.to->addDays(1).toString(Qt::ISODate);
    }
    clause = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return true;
}

const QList<Row> *JournalModel::page(int pageIndex) const
{
    const auto found = m_pages.constFind(pageIndex);
    if (found != m_pages.constEnd())
        return &found.value();
    askPage(pageIndex);
    return nullptr;
}

void JournalModel::askPage(int pageIndex) const
{
    if (m_counting || m_asked.contains(pageIndex))
        return;
    QString clause;
    QVariantList values;
    if (!where(Use::Page, clause, values))
        return;
    m_asked.insert(pageIndex);
    // The page is found by its key next to a page at hand: the entries
    // older than the last of the page before it, or newer than the first of
    // the page after it, or, for the last page, the oldest entries. Only a
    // page far from every other is found by skipping the entries before it.
    const int size = int(qMin<qint64>(kPageSize, m_count - qint64(pageIndex) * kPageSize));
    const auto before = m_pages.constFind(pageIndex - 1);
    const auto after = m_pages.constFind(pageIndex + 1);
    const QString key = clause.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    // The columns are named on the journal's thread, where the file is
    // known: a journal of an earlier version lacks some of them.
    QString statement = QStringLiteral("SELECT %1") + kSelect + clause;
    bool reversed = false;
    // Sorted otherwise than newest first, the page is found by skipping the
    // entries before it: a value has no index, so the journal sorts the
    // entries of the filter for every page anyway, and skipping costs little
    // beside that. The order is made in SQL, never on the page at hand.
    const bool byKey = m_sortColumn == TimeColumn && m_sortOrder == Qt::DescendingOrder;
    if (!byKey) {
        statement += QStringLiteral(" ORDER BY %2 LIMIT ? OFFSET ?");
        values << kPageSize << qint64(pageIndex) * kPageSize;
    } else if (before != m_pages.constEnd() && before->size() == kPageSize) {
        statement += key + QStringLiteral("a.id < ? ORDER BY a.id DESC LIMIT ?");
        values << before->last().id << size;
    } else if (after != m_pages.constEnd() && !after->isEmpty()) {
        statement += key + QStringLiteral("a.id > ? ORDER BY a.id LIMIT ?");
        values << after->first().id << size;
        reversed = true;
    } else if (pageIndex > 0 && qint64(pageIndex + 1) * kPageSize >= m_count) {
        statement += QStringLiteral(" ORDER BY a.id LIMIT ?");
        values << size;
        reversed = true;
    } else {
        statement += QStringLiteral(" ORDER BY a.id DESC LIMIT ? OFFSET ?");
        values << kPageSize << qint64(pageIndex) * kPageSize;
    }
    auto rows = std::make_shared<QList<Row>>();
    m_thread->post(
        [reader = m_reader, statement, values, reversed, rows, column = m_sortColumn, order = m_sortOrder, byKey] {
            JournalStore *store = reader->open();
            if (!store)
                return;
            QSqlQuery q(store->database());
            q.setForwardOnly(true);
            const QString columns = selectColumns(*store);
            if (!q.prepare(byKey ? statement.arg(columns) : statement.arg(columns, orderBy(*store, column, order))))
                return;
            for (const QVariant &v : values)
                q.addBindValue(v);
            if (q.exec())
                while (q.next())
                    *rows << readRow(q);
            if (reversed)
                std::reverse(rows->begin(), rows->end());
        },
        [this, ticket = m_ticket, pageIndex, rows] { placePage(ticket, pageIndex, *rows); });
}

void JournalModel::placePage(int ticket, int pageIndex, const QList<Row> &rows) const
{
    if (ticket != m_ticket)
        return;
    m_asked.remove(pageIndex);
    if (m_pages.size() >= kKeptPages)
        m_pages.clear();
    m_pages.insert(pageIndex, rows);
    const int first = pageIndex * kPageSize;
    const int last = qMin(m_shown, first + kPageSize) - 1;
    if (last >= first)
        emit const_cast<JournalModel *>(this)->dataChanged(index(first, 0), index(last, columnCount() - 1));
}

const Row *JournalModel::row(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const QList<Row> *rows = page(row / kPageSize);
    const int at = row % kPageSize;
    return rows && at < rows->size() ? &rows->at(at) : nullptr;
}

bool JournalModel::readAll(std::function<void(const ReadRows &readRows)> work, std::function<void()> done)
{
    if (m_reading)
        return false;
    QString clause;
    QVariantList values;
    const bool matches = where(Use::Page, clause, values);
    const QString statement = QStringLiteral("SELECT %1") + kSelect + clause + QStringLiteral(" ORDER BY %2");
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_visited = std::make_shared<std::atomic<int>>(0);
    // A thread of its own: an export of a large journal takes many seconds,
    // and the window's pages and count must not wait behind it.
    m_reading = new StoreThread(QStringLiteral("auftragsbuch exportieren"), this);
    const ReadRows readRows = [matches, statement, values, column = m_sortColumn, order = m_sortOrder,
                               cancel = m_cancel, visited = m_visited](const std::function<void(const Row &)> &visit) {
        if (!JournalStore::mayExist())
            return Reading::Whole;
        JournalStore store(OpenFor::Reading);
        if (!store.isOpen())
            return Reading::Failed;
        if (!matches)
            return Reading::Whole;
        QSqlQuery q(store.database());
        q.setForwardOnly(true);
        if (!q.prepare(statement.arg(selectColumns(store), orderBy(store, column, order))))
            return Reading::Failed;
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return Reading::Failed;
        while (!*cancel && q.next()) {
            visit(readRow(q));
            ++*visited;
        }
        if (*cancel)
            return Reading::Cancelled;
        return q.lastError().isValid() ? Reading::Failed : Reading::Whole;
    };
    m_progress->start();
    m_reading->post([work = std::move(work), readRows] { work(readRows); },
                    [this, done = std::move(done)] {
                        m_progress->stop();
                        emit progressed(*m_visited, m_count);
                        // Goes once this answer has returned; the thread ends on its own.
                        m_reading->deleteLater();
                        m_reading = nullptr;
                        if (done)
                            done();
                        emit readingEnded();
                    });
    return true;
}

void JournalModel::cancelReading()
{
    if (m_cancel)
        *m_cancel = true;
}

void JournalModel::markInvalid(qint64 id, const QString &reason, const QDateTime &when)
{
    auto problem = std::make_shared<QString>();
    // A journal opened for writing is checked whole first: that reads the
    // whole file, on the window's thread.
    m_thread->post(
        [id, reason, when, problem] {
            JournalStore store;
            if (!store.markInvalid(id, reason, when)) {
                *problem = store.problem();
                if (problem->isEmpty())
                    *problem = store.name() + QStringLiteral(" kann nicht beschrieben werden.");
            }
        },
        [this, id, problem] { emit marked(id, *problem); });
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int JournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kInvalidColumn + 1;
}

QString JournalModel::columnTitle(int column)
{
    switch (column) {
    case TimeColumn: return QStringLiteral("Zeit");
    case KindColumn: return QStringLiteral("Art");
    case OrderColumn: return QStringLiteral("Auftrag");
    case kInvalidColumn: return QStringLiteral("Ungültig");
    default: return QString::fromUtf8(quantityColumn(Quantity(column - FirstValueColumn)).title);
    }
}

QString JournalModel::shownTitle(int column)
{
    // A long title on two lines, broken at the space nearest its middle, so
    // that the columns that matter fit beside each other.
    QString title = columnTitle(column);
    constexpr int kLongTitle = 10;
    if (title.size() <= kLongTitle)
        return title;
    int best = -1;
    for (int at = title.indexOf(QLatin1Char(' ')); at >= 0; at = title.indexOf(QLatin1Char(' '), at + 1))
        if (best < 0 || qAbs(at - title.size() / 2) < qAbs(best - title.size() / 2))
            best = at;
    if (best >= 0)
        title[best] = QLatin1Char('\n');
    return title;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return shownTitle(section);
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section >= 0 && section < columnCount())
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Row *r = row(index.row());
    if (!r)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case TimeColumn: return r->shownTime();
        case KindColumn: return r->kind;
        case OrderColumn: return r->order;
        case kInvalidColumn: return r->invalidReason;
        default: return r->value(Quantity(column - FirstValueColumn));
        }
    case Qt::FontRole:
        if (r->isInvalid()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole: return r->isInvalid() ? QStringLiteral("ungültig: ") + r->invalidReason : QVariant();
    case Qt::TextAlignmentRole:
        if (column >= FirstValueColumn && column < kInvalidColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

} // namespace kalmero::journal
