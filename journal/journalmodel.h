#pragma once

#include "journal/entry.h"
#include "journal/journalstore.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class QTimer;

namespace kalmero {
class StoreThread;
}

namespace kalmero::journal {

// What the journal window shows: every field may stay empty.
struct Filter
{
    // Numbers as typed, in the user's locale.
    QString shaftDistance, rollRadius, material;
    std::optional<Kind> kind;
    // Part of the order number.
    QString order;
    // The days the entries were made on, both included.
    std::optional<QDate> from, to;
};

// One entry as read back.
struct Row
{
    qint64 id = 0;
    QString time, kind, order;
    std::array<QVariant, kQuantityCount> numbers;
    std::array<QString, kQuantityCount> texts;
    // The reason it was marked "ungültig"; empty while it counts.
    QString invalidReason;

    bool isInvalid() const { return !invalidReason.isEmpty(); }
    // The value in the user's number format, or the text shown when it was no number.
    QString value(Quantity quantity) const;
    // "14.12.2026 09:30", as the entry was made.
    QString shownTime() const;
    // The moment in the time of this computer; invalid when the time is no
    // ISO time.
    QDateTime localMoment() const;
    // "14.12.2026, 09:30 Uhr" in the time of this computer, or the time as
    // stored when it is no ISO time.
    QString localTime() const;
};

// The entries of the journal, newest first, for the window's table. The
// number of entries is counted when the filter is set, and the entries are
// read when they are shown, a page at a time, each page by a query read to
// its end: no statement stays open between two reads, so the journal can be
// written while the window is open, and 100,000 entries open as quickly as
// ten. Only a bounded number of pages is kept. A page next to one at hand is
// found by its key (the entries before or after that page's first or last),
// so that paging reads only the page and not every entry before it.
//
// Every statement runs on a thread of the window's own (StoreThread), with
// its own connection that is kept while the window is open: a journal on a
// server that is slow or does not answer never holds up the screen. The
// count and the pages answer later; only the answer for the newest filter
// counts. A connection that failed is tried again only after
// kServerRetryIntervalS, not on every key typed into a filter.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The columns before the values and after them.
    enum Column { TimeColumn, KindColumn, OrderColumn, FirstValueColumn };
    static constexpr int kInvalidColumn = FirstValueColumn + kQuantityCount;

    explicit JournalModel(QObject *parent = nullptr);
    ~JournalModel() override;

    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }
    // Reads the journal afresh (after an entry was written or marked), and
    // looks for a journal that could not be opened before; the rows shown
    // stay until the new count answers.
    void refresh();
    // The entries the filter lets through. The table's rows follow it a
    // step at a time (see followCount), so rowCount() may be smaller a
    // moment longer.
    int count() const { return m_count; }
    // Why the journal cannot be read, or that the connection to its server
    // is being made; empty when it can be read (or does not exist yet).
    QString problem() const { return m_problem; }
    // Whether a count or a page is still to answer, or the rows have not yet
    // reached the count.
    bool isBusy() const;

    // The row when it is at hand; null otherwise, and it is then asked for.
    const Row *row(int row) const;

    // What a reading of every entry came to.
    enum class Reading { Whole, Failed, Cancelled };
    // Hands every entry the filter lets through, in the table's order, to
    // visit, on the reading's thread, until the end or cancelReading().
    using ReadRows = std::function<Reading(const std::function<void(const Row &)> &visit)>;
    // Runs work on a thread and a connection of its own, so that the count
    // and the pages go on answering meanwhile; work reads the entries through
    // the ReadRows it is given, and done then answers here, followed by
    // readingEnded(). Returns at once; false when a reading runs already.
    // progressed() tells how far it has come.
    bool readAll(std::function<void(const ReadRows &readRows)> work, std::function<void()> done);
    // Makes the reading stop at its next entry; it then comes to Cancelled.
    // A window that goes cancels its reading too.
    void cancelReading();
    bool isReading() const { return m_reading != nullptr; }

    // Marks the entry "ungültig" on the journal's thread and returns at once:
    // a journal file opened for writing is checked whole first, which takes
    // seconds on a large one. marked() answers, with the reason the journal
    // refused or an empty one.
    void markInvalid(qint64 id, const QString &reason, const QDateTime &when);

    // Sorts by the column, the entries with the same value in the order they
    // were written (their id) in the same direction: the journal sorts, and
    // every page and the export follow. The time sorts as the entries were
    // written; newest first is where the window starts. A value sorts by its
    // number, and an entry without one stands last in both directions.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

signals:
    // The count of the newest filter has answered: count() and problem()
    // hold it.
    void counted();
    // The reading has handed so many of the entries counted to its work.
    void progressed(int visited, int count);
    // The reading has ended, and its done has been called.
    void readingEnded();
    // The mark of the entry has been stored, or refused with problem.
    void marked(qint64 id, const QString &problem);

public:
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The title as the export writes it, and as the table's header shows it.
    static QString columnTitle(int column);
    static QString shownTitle(int column);

private:
    // The WHERE clause of the filter and its values; false when a typed
    // number is no number, so that nothing matches. The count finds the
    // machine through its index; the pages walk the entries newest first
    // and stop at the page's end, which is quicker than sorting every entry
    // of a machine.
    enum class Use { Count, Page };
    // Counts the entries of the filter; a journal that could not be opened
    // is looked for again only when asked to (see Reader).
    void count(bool lookAgain);
    bool where(Use use, QString &clause, QVariantList &values) const;
    const QList<Row> *page(int pageIndex) const;
    void askPage(int pageIndex) const;
    void placePage(int ticket, int pageIndex, const QList<Row> &rows) const;
    // The pages at hand go, and the rows shown are read again.
    void forgetPages();
    // Brings the rows the view knows of to the count, a step in each turn
    // of the event loop, so that a large count never holds the screen.
    void followCount();

    // The journal as the window's thread holds it open.
    struct Reader;
    std::shared_ptr<Reader> m_reader;
    StoreThread *m_thread;
    Filter m_filter;
    // Newest first, the order the pages are found in by their key.
    int m_sortColumn = TimeColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QString m_problem;
    int m_count = 0;
    // The rows the view has been told of, and whether a step is on its way.
    int m_shown = 0;
    bool m_following = false;
    // Only the answers for the newest filter count.
    int m_ticket = 0;
    bool m_counting = false;
    mutable QHash<int, QList<Row>> m_pages;
    mutable QSet<int> m_asked;
    // The reading running, on its thread; its flag to stop, and how many
    // entries it has handed on so far.
    StoreThread *m_reading = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<std::atomic<int>> m_visited;
    QTimer *m_progress = nullptr;
};

} // namespace kalmero::journal
