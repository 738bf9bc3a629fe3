#include "journal/csvexport.h"

#include "journal/journalmodel.h"

#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace kalmero::journal {

namespace {

bool startsLikeAFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
        || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

QString quotedField(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A number the program itself writes, with the decimal comma whatever the
// user's own settings are: the file is read by German spreadsheet programs.
// It is never guarded: "-0,8" is a correction and stays a number.
QString numberField(double value)
{
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(value, 'f', QLocale::FloatingPointShortest);
}

// A value of an entry: the number read from the field, or else the field's
// text as it was typed, which is the operator's text and guarded.
QString valueField(const Row &row, Quantity quantity)
{
    const QVariant &value = row.numbers[int(quantity)];
    if (value.isNull())
        return csvField(row.texts[int(quantity)]);
    return numberField(value.toDouble());
}

// The moment in the time of this computer, as a German spreadsheet reads a
// date and time. It begins with a digit and is never taken for a formula; a
// time that is no ISO time is the stored text, guarded.
QString dateField(const Row &row)
{
    const QDateTime moment = row.localMoment();
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : csvField(row.time);
}

} // namespace

QString csvField(const QString &text)
{
    if (startsLikeAFormula(text))
        return quotedField(QLatin1Char('\'') + text);
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        return quotedField(text);
    return text;
}

bool exportCsv(JournalModel &model, const QString &path, std::function<void(const ExportResult &)> done,
               DiskCalls calls)
{
    auto result = std::make_shared<ExportResult>();
    return model.readAll(
        [path, calls, result](const JournalModel::ReadRows &readRows) {
            const bool earlier = QFileInfo::exists(path);
            WholeFile file(path, calls);
            if (!file.open()) {
                result->problem = file.problem();
                return;
            }
            const auto line = [&file](const QStringList &fields) {
                file.write((fields.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8());
            };
            file.write("\xEF\xBB\xBF");
            QStringList titles;
            for (int column = 0; column <= JournalModel::kInvalidColumn; ++column)
                titles << csvField(JournalModel::columnTitle(column));
            titles << csvField(QString::fromUtf8(kIsoTimeTitle));
            line(titles);
            int count = 0;
            // Every cell of text is guarded, not only the order number and the
            // reason typed by the operator: the time and the kind are the
            // program's own, but on a shared server any program may have
            // written them, and a text that is legitimately there never begins
            // like a formula.
            const JournalModel::Reading read = readRows([&](const Row &row) {
                QStringList fields{dateField(row), csvField(row.kind), csvField(row.order)};
                for (int i = 0; i < kQuantityCount; ++i)
                    fields << valueField(row, Quantity(i));
                fields << csvField(row.invalidReason) << csvField(row.time);
                line(fields);
                ++count;
            });
            if (read != JournalModel::Reading::Whole) {
                file.cancel();
                result->cancelled = read == JournalModel::Reading::Cancelled;
                result->problem = result->cancelled ? QStringLiteral("Der Export wurde abgebrochen; ")
                        + (earlier ? QStringLiteral("die frühere Datei bleibt unverändert.")
                                   : QStringLiteral("es wurde keine Datei geschrieben."))
                                                    : QStringLiteral("Das Auftragsbuch kann nicht gelesen werden.");
                return;
            }
            if (!file.commit()) {
                result->problem = file.problem();
                return;
            }
            result->written = true;
            result->count = count;
        },
        [result, done = std::move(done)] { done(*result); });
}

} // namespace kalmero::journal
