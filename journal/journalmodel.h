#pragma once

#include "journal/entry.h"
#include "journal/journalfile.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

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
};

// The entries of the journal, newest first, for the window's table. The
// number of entries is counted when the filter is set, and the entries are
// read when they are shown, a page at a time, each page by a query read to
// its end: no statement stays open between two reads, so the journal can be
// written while the window is open, and 100,000 entries open as quickly as
// ten. Only a bounded number of pages is kept.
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
    // Reads the journal afresh (after an entry was written or marked).
    void refresh();
    // Why the journal cannot be read; empty when it can (or does not exist yet).
    QString problem() const { return m_problem; }

    const Row *row(int row) const;
    // Every entry the filter lets through, in the table's order; false when
    // the journal could not be read to the end.
    bool forEachRow(const std::function<void(const Row &)> &visit) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString columnTitle(int column);

private:
    // The WHERE clause of the filter and its values; false when a typed
    // number is no number, so that nothing matches. The count finds the
    // machine through its index; the pages walk the entries newest first
    // and stop at the page's end, which is quicker than sorting every entry
    // of a machine.
    enum class Use { Count, Page };
    bool where(Use use, QString &clause, QVariantList &values) const;
    bool select(QSqlQuery &query, const QString &tail, const QVariantList &tailValues) const;
    const QList<Row> *page(int number) const;

    std::unique_ptr<JournalFile> m_file;
    Filter m_filter;
    QString m_problem;
    int m_count = 0;
    mutable QHash<int, QList<Row>> m_pages;
};

} // namespace kalmero::journal
