#include "journal/auftragsbuch.h"

#include "journal/csvexport.h"
#include "journal/journal.h"
#include "journal/journalfile.h"
#include "journal/journalmodel.h"
#include "ui/kit/builders.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace kalmero {

namespace {

// The window's layout in pixels, as the master-data dialogs are laid out.
constexpr QRect kPlace(24, 40, 980, 620);
constexpr int kRow1 = 10, kRow2 = 40, kRowHeight = 24;
constexpr QRect kTable(10, 72, 960, 448);
constexpr QRect kCount(10, 528, 300, 24);
constexpr QRect kNotice(10, 558, 700, 52);
constexpr QRect kExport(724, 540, 120, 40), kClose(854, 540, 116, 40);
constexpr QSize kEntryViewSize(460, 600);
constexpr int kMinimumColumnWidth = 64, kTimeColumnWidth = 112, kOrderColumnWidth = 130;

QLineEdit *addFilterField(QWidget *parent, const char *name, const QString &caption, int left, int top, int labelWidth,
                          int fieldWidth)
{
    addLabel(parent, QByteArray(name).append("Label").constData(), caption, QRect(left, top, labelWidth, kRowHeight));
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(left + labelWidth, top, fieldWidth, kRowHeight);
    field->setClearButtonEnabled(true);
    return field;
}

} // namespace

Auftragsbuch::Auftragsbuch(journal::Journal &journal, Forms &forms)
    : DialogWindow(name, QStringLiteral("Auftragsbuch"), kPlace, look::dialogBlue)
    , m_journal(journal)
    , m_forms(forms)
    , m_model(new journal::JournalModel(this))
{
    ui.maschine = addFilterField(this, "maschine", QStringLiteral("Abstand Wellen:"), 10, kRow1, 104, 70);
    ui.rolle = addFilterField(this, "rolle", QStringLiteral("Radius Walzen:"), 196, kRow1, 98, 70);
    ui.material = addFilterField(this, "material", QStringLiteral("Material:"), 376, kRow1, 62, 70);
    addLabel(this, "artLabel", QStringLiteral("Art:"), QRect(560, kRow1, 32, kRowHeight));
    ui.art = new QComboBox(this);
    ui.art->setObjectName("art");
    ui.art->setGeometry(592, kRow1, 110, kRowHeight);
    ui.art->addItem(QStringLiteral("alle"));
    ui.art->addItem(journal::kindName(journal::Kind::Messung), int(journal::Kind::Messung));
    ui.art->addItem(journal::kindName(journal::Kind::Druck), int(journal::Kind::Druck));

    ui.auftrag = addFilterField(this, "auftrag", QStringLiteral("Auftrag enthält:"), 10, kRow2, 104, 180);
    ui.zeitraum = new QCheckBox(QStringLiteral("Zeitraum vom"), this);
    ui.zeitraum->setObjectName("zeitraum");
    ui.zeitraum->setGeometry(310, kRow2, 110, kRowHeight);
    const QDate today = QDate::currentDate();
    const auto dateEdit = [this, today](const char *name, int left) {
        auto *edit = new QDateEdit(today, this);
        edit->setObjectName(name);
        edit->setGeometry(left, kRow2, 110, kRowHeight);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        return edit;
    };
    ui.von = dateEdit("von", 420);
    addLabel(this, "bisLabel", QStringLiteral("bis"), QRect(536, kRow2, 24, kRowHeight));
    ui.bis = dateEdit("bis", 560);

    ui.eintraege = addGrid(this, kTable);
    ui.eintraege->setObjectName("eintraege");
    ui.eintraege->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.eintraege->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.eintraege->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.eintraege->verticalHeader()->hide();
    // Every row is as high as the first: the view need not measure 100,000
    // rows. Set before the model, so that no row is looked at one by one.
    ui.eintraege->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui.eintraege->verticalHeader()->setDefaultSectionSize(ui.eintraege->fontMetrics().height() + 6);
    ui.eintraege->setModel(m_model);
    // Wide enough for its title; measured on the titles alone, since the
    // entries are read only when they are shown.
    const QFontMetrics titles(ui.eintraege->horizontalHeader()->font());
    for (int column = 0; column < m_model->columnCount(); ++column)
        ui.eintraege->setColumnWidth(
            column, std::max(kMinimumColumnWidth, titles.horizontalAdvance(m_model->columnTitle(column)) + 16));
    ui.eintraege->setColumnWidth(journal::JournalModel::TimeColumn, kTimeColumnWidth);
    ui.eintraege->setColumnWidth(journal::JournalModel::OrderColumn, kOrderColumnWidth);
    ui.eintraege->setWordWrap(false);

    ui.anzahl = addLabel(this, "anzahl", QString(), kCount);
    ui.lbmeldung = addNoticeLine(this, kNotice);
    ui.exportieren = addButton(this, "exportieren", QStringLiteral("Exportieren…"), kExport, look::white);
    ui.schliessen = addButton(this, "schliessen", QStringLiteral("Schließen"), kClose, look::white);

    for (QLineEdit *field : {ui.maschine, ui.rolle, ui.material, ui.auftrag})
        connect(field, &QLineEdit::textChanged, this, &Auftragsbuch::applyFilter);
    connect(ui.art, &QComboBox::currentIndexChanged, this, &Auftragsbuch::applyFilter);
    connect(ui.zeitraum, &QCheckBox::toggled, this, [this](bool on) {
        ui.von->setEnabled(on);
        ui.bis->setEnabled(on);
        applyFilter();
    });
    connect(ui.von, &QDateEdit::dateChanged, this, &Auftragsbuch::applyFilter);
    connect(ui.bis, &QDateEdit::dateChanged, this, &Auftragsbuch::applyFilter);
    connect(ui.eintraege, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { showEntry(index.row()); });
    connect(ui.exportieren, &QPushButton::clicked, this, &Auftragsbuch::exportieren);
    connect(ui.schliessen, &QPushButton::clicked, this, [this] { m_forms.unload(name); });

    // A new entry shows as soon as it is read; the filter stays as it is.
    connect(&m_journal, &journal::Journal::written, m_model, &journal::JournalModel::refresh);
    connect(&m_journal, &journal::Journal::faultChanged, this, [this] { showProblem(); });
    // The count and the line follow the journal's answers; until the first,
    // the line says what the window waits for.
    connect(m_model, &journal::JournalModel::counted, this, &Auftragsbuch::updateCount);
    showProblem();
}

Auftragsbuch::~Auftragsbuch() = default;

void Auftragsbuch::hideEvent(QHideEvent *event)
{
    if (m_entryView)
        m_entryView->close();
    DialogWindow::hideEvent(event);
}

void Auftragsbuch::applyFilter()
{
    journal::Filter filter;
    filter.shaftDistance = ui.maschine->text();
    filter.rollRadius = ui.rolle->text();
    filter.material = ui.material->text();
    if (ui.art->currentIndex() > 0)
        filter.kind = journal::Kind(ui.art->currentData().toInt());
    filter.order = ui.auftrag->text();
    if (ui.zeitraum->isChecked()) {
        filter.from = ui.von->date();
        filter.to = ui.bis->date();
    }
    m_model->setFilter(filter);
}

void Auftragsbuch::updateCount()
{
    const int count = m_model->rowCount();
    ui.anzahl->setText(count == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(count));
    showProblem();
}

void Auftragsbuch::showProblem(const QString &line)
{
    if (!line.isEmpty())
        m_lastProblem = line;
    // What the window itself could not do, else why entries are lost, else
    // why the journal cannot be read.
    QString shown = m_lastProblem;
    if (shown.isEmpty())
        shown = m_journal.fault();
    if (shown.isEmpty())
        shown = m_model->problem();
    ui.lbmeldung->setText(shown);
    ui.lbmeldung->setVisible(!shown.isEmpty());
}

void Auftragsbuch::exportieren()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Auftragsbuch exportieren"),
                                                      QDir::home().filePath(QStringLiteral("auftragsbuch.csv")),
                                                      QStringLiteral("CSV-Dateien (*.csv)"));
    if (!path.isEmpty())
        exportTo(path);
}

bool Auftragsbuch::exportTo(const QString &path)
{
    // The entries are written on the journal's thread; the line says how far.
    const QMetaObject::Connection progress
        = connect(m_model, &journal::JournalModel::progressed, this, [this](int visited, int count) {
              ui.lbmeldung->setText(QStringLiteral("Export: %1 von %2 Einträgen …").arg(visited).arg(count));
              ui.lbmeldung->setVisible(true);
          });
    QString problem;
    const bool exported = journal::exportCsv(*m_model, path, problem);
    disconnect(progress);
    if (exported) {
        m_lastProblem.clear();
        showProblem();
        return true;
    }
    showProblem(problem);
    return false;
}

bool Auftragsbuch::markInvalid(qint64 id, const QString &reason)
{
    QString problem;
    if (!m_model->markInvalid(id, reason.trimmed(), QDateTime::currentDateTime(), problem)) {
        showProblem(QStringLiteral("Die Markierung wurde nicht gespeichert: ") + problem);
        return false;
    }
    m_lastProblem.clear();
    m_model->refresh();
    return true;
}

QWidget *Auftragsbuch::showEntry(int rowNumber)
{
    const journal::Row *found = m_model->row(rowNumber);
    if (!found)
        return nullptr;
    const journal::Row row = *found;
    if (m_entryView)
        m_entryView->close();
    // A window of its own in front of the journal, closed with it.
    auto *view = new QWidget(this, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_entryView = view;
    view->setObjectName("eintrag");
    view->setWindowTitle(QStringLiteral("Eintrag"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->resize(kEntryViewSize);
    auto *grid = new QGridLayout(view);
    int line = 0;
    const auto add = [&](const QString &caption, const QString &value, const char *name) {
        auto *label = new QLabel(caption + QLatin1Char(':'), view);
        auto *shown = new QLabel(value, view);
        shown->setObjectName(name);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        grid->addWidget(label, line, 0);
        grid->addWidget(shown, line, 1);
        ++line;
    };
    add(QStringLiteral("Zeit"), row.time, "zeit");
    add(QStringLiteral("Art"), row.kind, "art");
    add(QStringLiteral("Auftrag"), row.order, "auftrag");
    for (int i = 0; i < journal::kQuantityCount; ++i) {
        const auto quantity = journal::Quantity(i);
        // The value as the field showed it, and the number read from it where
        // that reads differently.
        QString value = row.texts[i];
        if (!row.numbers[i].isNull() && row.value(quantity) != value)
            value += QStringLiteral(" (") + row.value(quantity) + QLatin1Char(')');
        add(QString::fromUtf8(journal::quantityColumn(quantity).title), value,
            journal::quantityColumn(quantity).column);
    }
    add(QStringLiteral("Ungültig"), row.isInvalid() ? row.invalidReason : QStringLiteral("nein"), "ungueltig");

    auto *reason = new QLineEdit(view);
    reason->setObjectName("grund");
    reason->setPlaceholderText(QStringLiteral("Grund, z. B. Messwert vertippt"));
    reason->setMaxLength(200);
    auto *mark = new QPushButton(QStringLiteral("Als ungültig markieren"), view);
    mark->setObjectName("markieren");
    mark->setEnabled(false);
    reason->setEnabled(!row.isInvalid());
    auto *close = new QPushButton(QStringLiteral("Schließen"), view);
    close->setObjectName("schliessen");
    grid->addWidget(reason, line, 0, 1, 2);
    grid->addWidget(mark, line + 1, 0);
    grid->addWidget(close, line + 1, 1);
    connect(reason, &QLineEdit::textChanged, mark,
            [mark, reason, row] { mark->setEnabled(!row.isInvalid() && !reason->text().trimmed().isEmpty()); });
    connect(mark, &QPushButton::clicked, this, [this, view, reason, mark, id = row.id] {
        if (!markInvalid(id, reason->text()))
            return;
        reason->setEnabled(false);
        mark->setEnabled(false);
        if (auto *shown = view->findChild<QLabel *>("ungueltig"))
            shown->setText(reason->text().trimmed());
    });
    connect(close, &QPushButton::clicked, view, &QWidget::close);
    view->show();
    return view;
}

} // namespace kalmero
