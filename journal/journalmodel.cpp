#include "journal/journalmodel.h"

#include "ui/kit/fieldtext.h"

#include <QFont>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace kalmero::journal {

namespace {

// Rows read in one query, and how many such pages are kept.
constexpr int kPageSize = 200;
constexpr int kKeptPages = 64;

QString selectColumns(const JournalFile &file)
{
    QStringList columns{QStringLiteral("a.id"), QStringLiteral("a.zeit"), QStringLiteral("a.art"),
                        QStringLiteral("a.auftrag")};
    // A journal of an earlier version shows the values it lacks as empty.
    const auto column = [&file](const QString &name, const QString &missing) {
        return file.hasColumn(name) ? QStringLiteral("a.") + quoted(name) : missing;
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

} // namespace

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

JournalModel::JournalModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    refresh();
}

JournalModel::~JournalModel() = default;

void JournalModel::setFilter(const Filter &filter)
{
    m_filter = filter;
    refresh();
}

void JournalModel::refresh()
{
    beginResetModel();
    m_pages.clear();
    m_count = 0;
    m_problem.clear();
    if (!m_file || !m_file->isOpen()) {
        m_file.reset();
        if (JournalFile::mayExist()) {
            m_file = std::make_unique<JournalFile>(TableFile::Access::Read);
            m_problem = m_file->problem();
        }
    }
    if (m_file && m_file->isOpen()) {
        QString clause;
        QVariantList values;
        if (where(Use::Count, clause, values)) {
            QSqlQuery q(m_file->database());
            q.setForwardOnly(true);
            if (q.prepare(QStringLiteral("SELECT count(*) FROM auftragsbuch AS a") + clause)) {
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (q.exec() && q.next())
                    m_count = q.value(0).toInt();
            }
            if (q.lastError().isValid())
                m_problem = m_file->name() + QStringLiteral(" kann nicht gelesen werden (")
                    + m_file->reason(q.lastError()) + QStringLiteral(").");
        }
    }
    endResetModel();
}

bool JournalModel::where(Use use, QString &clause, QVariantList &values) const
{
    QStringList conditions;
    const calc::Separators seps = separators();
    const auto number = [&](const QString &typed, const char *column) {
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
    if (!number(m_filter.shaftDistance, quantityColumn(Quantity::ShaftDistance).column)
        || !number(m_filter.rollRadius, quantityColumn(Quantity::RollRadius).column)
        || !number(m_filter.material, quantityColumn(Quantity::Material).column))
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
    // The day an entry was made on stands at the head of its time.
    if (m_filter.from) {
        conditions << QStringLiteral("substr(a.zeit, 1, 10) >= ?");
        values << m_filter.from->toString(Qt::ISODate);
    }
    if (m_filter.to) {
        conditions << QStringLiteral("substr(a.zeit, 1, 10) <= ?");
        values << m_filter.to->toString(Qt::ISODate);
    }
    clause = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return true;
}

bool JournalModel::select(QSqlQuery &q, const QString &tail, const QVariantList &tailValues) const
{
    if (!m_file || !m_file->isOpen())
        return false;
    QString clause;
    QVariantList values;
    if (!where(Use::Page, clause, values))
        return false;
    q = QSqlQuery(m_file->database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ") + selectColumns(*m_file)
                   + QStringLiteral(" FROM auftragsbuch AS a LEFT JOIN ungueltig AS u ON u.eintrag = a.id") + clause
                   + QStringLiteral(" ORDER BY a.id DESC") + tail))
        return false;
    for (const QVariant &v : values + tailValues)
        q.addBindValue(v);
    return q.exec();
}

const QList<Row> *JournalModel::page(int number) const
{
    const auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd())
        return &found.value();
    QSqlQuery q;
    QList<Row> rows;
    if (select(q, QStringLiteral(" LIMIT ? OFFSET ?"), {kPageSize, qint64(number) * kPageSize}))
        while (q.next())
            rows << readRow(q);
    if (m_pages.size() >= kKeptPages)
        m_pages.clear();
    return &m_pages.insert(number, rows).value();
}

const Row *JournalModel::row(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const QList<Row> *rows = page(row / kPageSize);
    const int at = row % kPageSize;
    return at < rows->size() ? &rows->at(at) : nullptr;
}

bool JournalModel::forEachRow(const std::function<void(const Row &)> &visit) const
{
    QSqlQuery q;
    if (!select(q, QString(), {}))
        return m_file == nullptr;
    while (q.next())
        visit(readRow(q));
    return !q.lastError().isValid();
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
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

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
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
