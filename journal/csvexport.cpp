#include "journal/csvexport.h"

#include "journal/journalmodel.h"
#include "masterdata/tablefile.h"

#include <QLocale>
#include <QSaveFile>

#include <cerrno>

namespace kalmero::journal {

namespace {

QString field(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quotedValue = value;
    quotedValue.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quotedValue + QLatin1Char('"');
}

// The decimal comma whatever the user's own settings are: the file is read
// by German spreadsheet programs.
QString number(const Row &row, Quantity quantity)
{
    const QVariant &value = row.numbers[int(quantity)];
    if (value.isNull())
        return row.texts[int(quantity)];
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

} // namespace

bool exportCsv(const JournalModel &model, const QString &path, QString &problem)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        problem = QStringLiteral("Die Datei kann nicht geschrieben werden (") + TableFile::systemReason(errno)
            + QStringLiteral(").");
        return false;
    }
    const auto line = [&file](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << field(f);
        file.write((out.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
    };
    file.write("\xEF\xBB\xBF");
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << JournalModel::columnTitle(column);
    line(titles);
    const bool read = model.forEachRow([&](const Row &row) {
        QStringList fields{row.time, row.kind, row.order};
        for (int i = 0; i < kQuantityCount; ++i)
            fields << number(row, Quantity(i));
        fields << row.invalidReason;
        line(fields);
    });
    if (!read) {
        file.cancelWriting();
        problem = QStringLiteral("Das Auftragsbuch kann nicht gelesen werden.");
        return false;
    }
    if (!file.commit()) {
        problem = QStringLiteral("Die Datei kann nicht geschrieben werden (") + TableFile::systemReason(errno)
            + QStringLiteral(").");
        return false;
    }
    return true;
}

} // namespace kalmero::journal
