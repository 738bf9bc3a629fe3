#include "journal/auftragsbuch.h"

#include "journal/csvexport.h"
#include "journal/entrywindow.h"
#include "journal/journal.h"
#include "journal/journalmodel.h"
#include "journal/journalstore.h"
#include "masterdata/server.h"
#include "ui/kit/builders.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>

#include <algorithm>

namespace kalmero {

namespace {

// The window's layout in pixels, as the master-data dialogs are laid out,
// at the size it opens with the first time. The table takes what the window
// grows by; the count, the line and the buttons keep their distance from the
// window's bottom and right edges.
constexpr QRect kPlace(24, 40, 980, 620);
constexpr QSize kSmallest(760, 420);
constexpr int kRow1 = 10, kRow2 = 40, kRowHeight = 24;
constexpr QRect kTable(10, 72, 960, 448);
constexpr QRect kCount(10, 528, 300, 24);
constexpr QRect kNotice(10, 558, 700, 52);
constexpr QRect kExport(724, 540, 120, 40), kClose(854, 540, 116, 40);

// The window's rectangle for a size, its left and top edges as they are.
QRect below(const QRect &atStart, const QSize &size)
{
    return QRect(atStart.x(), atStart.y() - kPlace.height() + size.height(), atStart.width(), atStart.height());
}
QRect grown(const QRect &atStart, const QSize &size)
{
    return QRect(atStart.topLeft(), atStart.size() + (size - kPlace.size()));
}
QRect right(const QRect &atStart, const QSize &size)
{
    return below(atStart, size).translated(size.width() - kPlace.width(), 0);
}

// Where the window's size and place, and the export's folder, are kept.
const QString kGeometryKey = QStringLiteral("Auftragsbuch/Fenster");
const QString kExportFolderKey = QStringLiteral("Auftragsbuch/Exportordner");
constexpr int kTitleRoom = 30, kMinimumColumnWidth = 64, kTimeColumnWidth = 112, kOrderColumnWidth = 130;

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
    buildFilterRows();
    buildTable();
    buildCountNoticeAndButtons();
    orderColumns();

    // Resizable, at the size and place it was left at the last time.
    setMinimumSize(kSmallest);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    restoreGeometry(QSettings(settingsFile(), QSettings::IniFormat).value(kGeometryKey).toByteArray());

    connectControls();
    connectJournal();
    showProblem();
}

void Auftragsbuch::buildFilterRows()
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
}

void Auftragsbuch::buildTable()
{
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
    // Wide enough for its title and the arrow of the sort; measured on the
    // titles alone, since the entries are read only when they are shown.
    const QFontMetrics titles(ui.eintraege->horizontalHeader()->font());
    for (int column = 0; column < m_model->columnCount(); ++column)
        ui.eintraege->setColumnWidth(
            column, std::max(kMinimumColumnWidth, titles.size(0, m_model->shownTitle(column)).width() + kTitleRoom));
    ui.eintraege->setColumnWidth(journal::JournalModel::TimeColumn, kTimeColumnWidth);
    ui.eintraege->setColumnWidth(journal::JournalModel::OrderColumn, kOrderColumnWidth);
    ui.eintraege->setWordWrap(false);
}

void Auftragsbuch::buildCountNoticeAndButtons()
{
    ui.anzahl = addLabel(this, "anzahl", QString(), kCount);
    ui.lbmeldung = addNoticeLine(this, kNotice);
    ui.exportieren = addButton(this, "exportieren", QStringLiteral("Exportieren…"), kExport, look::white);
    ui.schliessen = addButton(this, "schliessen", QStringLiteral("Schließen"), kClose, look::white);
}

void Auftragsbuch::orderColumns()
{
    // What a foreman looks for stands first; the view moves the columns, the
    // model keeps its numbers.
    QHeaderView *header = ui.eintraege->horizontalHeader();
    const QList<int> order = shownColumnOrder();
    for (int at = 0; at < order.size(); ++at)
        header->moveSection(header->visualIndex(order.at(at)), at);
    // A click on a title sorts by it, the journal sorting; newest first to start.
    header->setSortIndicator(journal::JournalModel::TimeColumn, Qt::DescendingOrder);
    ui.eintraege->setSortingEnabled(true);
}

void Auftragsbuch::connectControls()
{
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
    // The one button starts an export, and cancels it while it runs.
    connect(ui.exportieren, &QPushButton::clicked, this, [this] {
        if (m_model->isReading())
            cancelExport();
        else
            exportieren();
    });
    connect(ui.schliessen, &QPushButton::clicked, this, [this] { m_forms.unload(name); });
}

void Auftragsbuch::connectJournal()
{
    // A new entry shows as soon as it is read; the filter stays as it is.
    connect(&m_journal, &journal::Journal::written, m_model, &journal::JournalModel::refresh);
    connect(&m_journal, &journal::Journal::faultChanged, this, [this] { showProblem(); });
    // The count and the line follow the journal's answers; until the first,
    // the line says what the window waits for.
    connect(m_model, &journal::JournalModel::counted, this, &Auftragsbuch::updateCount);
    // The line says how far an export has come, until it is cancelled.
    connect(m_model, &journal::JournalModel::progressed, this, [this](int visited) {
        if (!m_model->isReading() || !ui.exportieren->isEnabled())
            return;
        m_waiting = QStringLiteral("Export: %1 von %2 Einträgen …").arg(visited).arg(m_exportCount);
        showProblem();
    });
}

Auftragsbuch::~Auftragsbuch() = default;

QList<int> Auftragsbuch::shownColumnOrder()
{
    using M = journal::JournalModel;
    using Q = journal::Quantity;
    const auto value = [](Q quantity) { return M::FirstValueColumn + int(quantity); };
    QList<int> order{M::TimeColumn,
                     M::KindColumn,
                     value(Q::DesiredRadius),
                     value(Q::DirectInfeed),
                     value(Q::StepwiseInfeed),
                     value(Q::Reading),
                     value(Q::NetReading),
                     value(Q::RadiusReached),
                     value(Q::Correction),
                     M::kInvalidColumn,
                     M::OrderColumn};
    // The rest as the model numbers them.
    for (int column = 0; column <= M::kInvalidColumn; ++column)
        if (!order.contains(column))
            order << column;
    return order;
}

void Auftragsbuch::hideEvent(QHideEvent *event)
{
    if (m_entryView)
        m_entryView->close();
    QSettings(settingsFile(), QSettings::IniFormat).setValue(kGeometryKey, saveGeometry());
    DialogWindow::hideEvent(event);
}

void Auftragsbuch::resizeEvent(QResizeEvent *event)
{
    const QSize size = this->size();
    ui.eintraege->setGeometry(grown(kTable, size));
    ui.anzahl->setGeometry(below(kCount, size));
    ui.lbmeldung->setGeometry(below(grown(kNotice, QSize(size.width(), kPlace.height())), size));
    ui.exportieren->setGeometry(right(kExport, size));
    ui.schliessen->setGeometry(right(kClose, size));
    DialogWindow::resizeEvent(event);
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
    m_lastExport.clear();
    if (ui.zeitraum->isChecked()) {
        filter.from = ui.von->date();
        filter.to = ui.bis->date();
    }
    m_model->setFilter(filter);
}

void Auftragsbuch::updateCount()
{
    const int count = m_model->count();
    // A new count shows other entries in the rows: nothing stays chosen.
    ui.eintraege->selectionModel()->clear();
    ui.anzahl->setText(count == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(count));
    showProblem();
}

void Auftragsbuch::showProblem(const QString &line)
{
    if (!line.isEmpty())
        m_lastProblem = line;
    // What the window waits for, else what it could not do, else why
    // entries are lost, else why the journal cannot be read.
    QString shown = m_waiting;
    if (shown.isEmpty())
        shown = m_lastProblem;
    if (shown.isEmpty())
        shown = m_journal.fault();
    if (shown.isEmpty())
        shown = m_model->problem();
    if (shown.isEmpty())
        shown = m_lastExport;
    ui.lbmeldung->setText(shown);
    ui.lbmeldung->setVisible(!shown.isEmpty());
}

void Auftragsbuch::exportieren()
{
    // Proposed in the folder of the last export, else in the home folder.
    QString folder = QSettings(settingsFile(), QSettings::IniFormat).value(kExportFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Auftragsbuch exportieren"),
                                                      QDir(folder).filePath(QStringLiteral("auftragsbuch.csv")),
                                                      QStringLiteral("CSV-Dateien (*.csv)"));
    if (!path.isEmpty())
        exportTo(path);
}

bool Auftragsbuch::exportTo(const QString &chosen)
{
    // A name without an ending gets ".csv", so that the spreadsheet opens it.
    const QString path
        = QFileInfo(chosen).suffix().isEmpty() && !QFileInfo(chosen).isDir() ? chosen + QStringLiteral(".csv") : chosen;
    // The entries and the file are written on a thread of the journal's.
    const bool started = journal::exportCsv(
        *m_model, path, [this, path](const journal::ExportResult &result) { exportDone(path, result); },
        DiskCalls::system());
    if (!started)
        return false;
    m_exportCount = m_model->count();
    ui.exportieren->setText(QStringLiteral("Abbrechen"));
    m_waiting = QStringLiteral("Export: 0 von %1 Einträgen …").arg(m_exportCount);
    showProblem();
    return true;
}

void Auftragsbuch::cancelExport()
{
    if (!m_model->isReading())
        return;
    m_model->cancelReading();
    // Until the reading has dropped what it wrote.
    ui.exportieren->setEnabled(false);
    m_waiting = QStringLiteral("Der Export wird abgebrochen …");
    showProblem();
}

void Auftragsbuch::exportDone(const QString &path, const journal::ExportResult &result)
{
    ui.exportieren->setText(QStringLiteral("Exportieren…"));
    ui.exportieren->setEnabled(true);
    m_waiting = m_marking > 0 ? QStringLiteral("Die Markierung wird gespeichert …") : QString();
    if (result.written) {
        const QFileInfo file(path);
        QSettings(settingsFile(), QSettings::IniFormat).setValue(kExportFolderKey, file.absolutePath());
        const QString where = QDir::toNativeSeparators(file.absoluteFilePath());
        m_lastExport = result.count == 1
            ? QStringLiteral("1 Eintrag exportiert nach %1").arg(where)
            : QStringLiteral("%1 Einträge exportiert nach %2").arg(QString::number(result.count), where);
        m_lastProblem.clear();
        showProblem();
    } else {
        showProblem(result.problem);
    }
    emit exportEnded(result.written);
}

void Auftragsbuch::markInvalid(qint64 id, const QString &reason, std::function<void(bool stored)> answered)
{
    ++m_marking;
    m_waiting = QStringLiteral("Die Markierung wird gespeichert …");
    showProblem();
    // The answer for this entry; the connection goes with it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = connect(m_model, &journal::JournalModel::marked, this,
                  [this, id, connection, answered = std::move(answered)](qint64 marked, const QString &problem) {
                      if (marked != id)
                          return;
                      disconnect(*connection);
                      if (--m_marking == 0 && !m_model->isReading())
                          m_waiting.clear();
                      if (problem.isEmpty()) {
                          m_lastProblem.clear();
                          showProblem();
                          m_model->refresh();
                      } else {
                          showProblem(QStringLiteral("Die Markierung wurde nicht gespeichert: ") + problem);
                      }
                      answered(problem.isEmpty());
                  });
    m_model->markInvalid(id, reason.trimmed(), QDateTime::currentDateTime());
}

QWidget *Auftragsbuch::showEntry(int rowNumber)
{
    const journal::Row *found = m_model->row(rowNumber);
    if (!found)
        return nullptr;
    const journal::Row row = *found;
    if (m_entryView)
        m_entryView->close();
    auto *view = new EntryWindow(
        row,
        [this](qint64 id, const QString &reason, std::function<void(bool)> answered) {
            markInvalid(id, reason, std::move(answered));
        },
        this);
    m_entryView = view;
    view->show();
    return view;
}

} // namespace kalmero
