#include "print/frmdruck.h"

#include "calc/bendgeometry.h"
#include "core/numbertext.h"
#include "files/wholefile.h"
#include "ui/kit/builders.h"
#include "ui/kit/commandbutton.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/messages.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace kalmero {

namespace {

// Places on the sheet, in logical pixels.
constexpr int kLabelLeft = 24, kLabelWidth = 176;
constexpr int kFieldLeft = 204, kFieldWidth = 150, kFieldHeight = 24;
constexpr int kFirstRowTop = 24, kRowStep = 36;

constexpr int rowTop(int row)
{
    return kFirstRowTop + (row - 1) * kRowStep;
}

QLabel *rowLabel(QWidget *parent, const char *name, const QString &caption, int row)
{
    return addLabel(parent, name, caption, QRect(kLabelLeft, rowTop(row), kLabelWidth, kFieldHeight));
}

// A value copied from the job: it reads as printed text, in a light-blue box
// of its own that stays light blue when the sheet turns white for the page.
TextBox *copiedField(QWidget *parent, const char *name, int row, int left = kFieldLeft, int width = kFieldWidth)
{
    TextBox *t = addField(parent, name, QRect(left, rowTop(row), width, kFieldHeight));
    t->setFrame(false);
    look::setBackground(t, look::panelBlue);
    t->setLocked(true);
    t->setFocusPolicy(Qt::NoFocus);
    return t;
}

// A copied value that the operator may still correct before printing.
TextBox *editableCopiedField(QWidget *parent, const char *name, int row)
{
    TextBox *t = copiedField(parent, name, row);
    t->setLocked(false);
    t->setFocusPolicy(Qt::StrongFocus);
    return t;
}

} // namespace

FrmDruck::FrmDruck(Eingang &eingang, Forms &forms, HelixRadius helixRadius, PdfSources pdfSources)
    : DialogWindow(Window::frmdruck, "Drucken", twipsRect(1200, 600, 8400, 8700), look::panelBlue)
    , m_eingang(eingang)
    , m_forms(forms)
    , m_helixRadius(std::move(helixRadius))
    , m_pdfSources(std::move(pdfSources))
{
    ui.Label1 = rowLabel(this, "Label1", "Auftrag:", 1);
    ui.auftrag = new TextBox("auftrag", this);
    ui.auftrag->setGeometry(kFieldLeft, rowTop(1), kFieldWidth, kFieldHeight);
    ui.auftrag->setMaxLength(20);
    QPalette white = ui.auftrag->palette();
    white.setColor(QPalette::Base, look::white);
    ui.auftrag->setPalette(white);

    ui.Label2 = rowLabel(this, "Label2", "Materialdurchmesser:", 2);
    ui.material = copiedField(this, "material", 2);
    ui.Label3 = rowLabel(this, "Label3", "Biegemaschine:", 3);
    ui.maschine = copiedField(this, "maschine", 3);
    ui.Label4 = rowLabel(this, "Label4", "Biegewerkzeug:", 4);
    ui.werkzeug = copiedField(this, "werkzeug", 4);

    // Bridge width "X" deduction share one row.
    ui.Label5 = rowLabel(this, "Label5", "Messwerkzeug:", 5);
    ui.messwkz = copiedField(this, "messwkz", 5, kFieldLeft, 110);
    ui.Label13
        = addLabel(this, "Label13", "X", QRect(318, rowTop(5), 24, kFieldHeight), LabelLines::One, Qt::AlignCenter);
    ui.Label13->setFont(look::boldFont(ui.Label13, 13.5));
    ui.abzug = copiedField(this, "abzug", 5, 346, 110);

    ui.Label6 = rowLabel(this, "Label6", "Biegeradius:", 6);
    ui.radius = copiedField(this, "radius", 6);

    ui.Label7 = rowLabel(this, "Label7", "um Wendelradius von", 7);
    ui.spiralrd = editableCopiedField(this, "spiralrd", 7);
    ui.Label14
        = addLabel(this, "Label14", "zu erreichen", QRect(kFieldLeft + kFieldWidth + 6, rowTop(7), 120, kFieldHeight));

    ui.Label8 = rowLabel(this, "Label8", "Zustellung:", 8);
    ui.zustellung = copiedField(this, "zustellung", 8);

    // The one label with a background of its own: it stays light blue on the page.
    ui.Label9 = rowLabel(this, "Label9", "schrittweise Zustellung", 9);
    look::setBackground(ui.Label9, look::panelBlue);
    ui.swzust = editableCopiedField(this, "swzust", 9);
    ui.swzust->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ui.Label10 = rowLabel(this, "Label10", "Messwert:", 10);
    ui.messwert = copiedField(this, "messwert", 10);
    ui.Label11 = rowLabel(this, "Label11", "Rohrverdrehung Grad:", 11);
    ui.verdrehung = copiedField(this, "verdrehung", 11);
    ui.Label12 = rowLabel(this, "Label12", "Rohrverdrehung mm.:", 12);
    ui.verdrlaenge = copiedField(this, "verdrlaenge", 12);

    // The buttons at the lower right, "abbrechen" above "DRUCKEN".
    constexpr int buttonWidth = 116, buttonHeight = 34, margin = 24, gap = 12;
    const int buttonLeft = width() - margin - buttonWidth;
    const int lowerTop = height() - margin - buttonHeight;
    ui.Command1 = addButton(this, "Command1", "abbrechen",
                            QRect(buttonLeft, lowerTop - gap - buttonHeight, buttonWidth, buttonHeight), look::red);

    ui.Command2
        = addButton(this, "Command2", "DRUCKEN", QRect(buttonLeft, lowerTop, buttonWidth, buttonHeight), look::okGreen);

    // Left of "DRUCKEN": the job sheet as a PDF file, with its line above.
    constexpr int pdfWidth = 172;
    ui.pdf = addButton(this, "pdf", "Als PDF speichern…",
                       QRect(buttonLeft - gap - pdfWidth, lowerTop, pdfWidth, buttonHeight), look::white);
    ui.lbpdf = addLabel(this, "lbpdf", QString(),
                        QRect(margin, lowerTop - gap - buttonHeight, buttonLeft - gap - margin, buttonHeight),
                        LabelLines::Wrapped);
    connect(ui.pdf, &QPushButton::clicked, this, &FrmDruck::saveAsPdf);

    setTabOrder(ui.auftrag, ui.spiralrd);
    setTabOrder(ui.spiralrd, ui.swzust);
    setTabOrder(ui.swzust, ui.Command1);
    setTabOrder(ui.Command1, ui.Command2);
    setTabOrder(ui.Command2, ui.pdf);

    // The sheet starts with the job's order; the operator may still change it here.
    ui.auftrag->setText(eingang.job().text(JobField::Order));
    connect(ui.auftrag, &TextBox::gotFocus, this, &FrmDruck::fill);
    connect(ui.Command1, &QPushButton::clicked, this, &FrmDruck::abbrechen);
    connect(ui.Command2, &QPushButton::clicked, this, &FrmDruck::drucken);
}

void FrmDruck::fill()
{
    const Job job = m_eingang.job();
    // A result computed before its inputs changed is printed marked, never
    // as if it belonged to the job on the sheet.
    const auto copied = [&job](JobField field) {
        return job.isOutdated(field) ? job.text(field) + QStringLiteral(" (veraltet)") : job.text(field);
    };
    ui.material->setText(job.text(JobField::Material));
    ui.maschine->setText(job.text(JobField::ShaftDistance));
    ui.radius->setText(job.text(JobField::DesiredRadius));
    ui.zustellung->setText(copied(JobField::DirectInfeed));
    ui.swzust->setText(copied(JobField::StepwiseInfeed));
    ui.messwkz->setText(job.text(JobField::BridgeWidth));
    ui.messwert->setText(copied(JobField::Reading));
    ui.werkzeug->setText(job.text(JobField::RollRadius));
    ui.verdrehung->setText(copied(JobField::Twist));
    ui.verdrlaenge->setText(copied(JobField::TwistOnLength));
    ui.abzug->setText(job.text(JobField::Deduction));
    // The helix radius belongs to the helix whose twist the main window
    // shows: once the bending radius has changed since that helix was
    // computed, it is another job's, and left out.
    const bool helixOfAnotherJob = job.isOutdated(JobField::Twist);
    ui.spiralrd->setText(m_helixRadius && !helixOfAnotherJob ? m_helixRadius() : QString());
}

Job FrmDruck::printedJob() const
{
    std::array<QString, kJobFieldCount> rows;
    const std::pair<JobField, const TextBox *> printed[] = {
        {JobField::Order, ui.auftrag},          {JobField::Material, ui.material},
        {JobField::ShaftDistance, ui.maschine}, {JobField::RollRadius, ui.werkzeug},
        {JobField::BridgeWidth, ui.messwkz},    {JobField::Deduction, ui.abzug},
        {JobField::DesiredRadius, ui.radius},   {JobField::DirectInfeed, ui.zustellung},
        {JobField::StepwiseInfeed, ui.swzust},  {JobField::Reading, ui.messwert},
        {JobField::Twist, ui.verdrehung},       {JobField::TwistOnLength, ui.verdrlaenge},
    };
    for (const auto &[field, box] : printed)
        rows[int(field)] = box->text();
    return Job(rows, separators());
}

void FrmDruck::abbrechen()
{
    Forms::bringToFront(&m_eingang);
    m_forms.unload(Window::frmdruck);
}

void FrmDruck::drucken()
{
    QPrinter printer(QPrinter::HighResolution);
    bool chosen = false;
    {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle("Drucken");
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        // Printed to a file, the sheet goes where the operator keeps his
        // documents, named after the order: the toolkit would propose
        // "print.pdf" among the table files of the data folder. Set in the
        // dialog's field, not on the printer, which would make the file the
        // printer chosen.
        if (auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
            fileName->setText(proposedFile());
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (chosen) {
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            rememberFolder(printer.outputFileName());
        printAndUnload(printer);
        return;
    }
    // A cancel closes the sheet without a word.
    m_forms.unload(Window::frmdruck);
}

void FrmDruck::printAndUnload(QPrinter &printer)
{
    QString problem;
    const bool done = printOn(printer, problem);
    if (done)
        emit printed(printedJob(), ui.spiralrd->text());
    m_forms.unload(Window::frmdruck);
    // The operator would otherwise wait at the printer for a sheet that never comes.
    if (!done)
        m_eingang.notice(problem.isEmpty() ? messages::kNotPrinted
                                           : messages::kNotPrinted + QLatin1Char(' ') + problem);
}

bool FrmDruck::paintPage(QPaintDevice &device, const QImage &image, QSize sheet)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole window on the printable area, its shape kept, at the top and
    // centred across.
    const QRect area = painter.viewport();
    QRect target(QPoint(), sheet.scaled(area.size(), Qt::KeepAspectRatio));
    target.moveTopLeft(QPoint(area.left() + (area.width() - target.width()) / 2, area.top()));
    painter.drawImage(target, image);
    return painter.end();
}

bool FrmDruck::printOn(QPrinter &printer, QString &problem)
{
    // Without the focus no field draws its text cursor on the page, and hiding
    // a focused "DRUCKEN" does not pass the focus on to `auftrag`, whose
    // filling would undo the rows the operator corrected.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QPalette p = palette();
    p.setColor(QPalette::Window, look::white);
    setPalette(p);
    ui.Command1->hide();
    ui.Command2->hide();
    ui.pdf->hide();
    ui.lbpdf->hide();

    // Painting the widgets straight onto a high-resolution printer takes
    // seconds and hundreds of megabytes; an image at twice the window's size
    // is sharp enough on paper and quick to make.
    constexpr qreal ratio = 2;
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(look::white);
    render(&image);

    if (!printer.isValid())
        return false;
    // Printed to a file, the page is made in memory and the file written
    // whole: the printer's own file would be cut on a full disk, replace an
    // earlier one, and still count as printed.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&pdf);
            writer.setPdfVersion(printer.pdfVersion());
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            writer.setTitle(printer.docName());
            writer.setCreator(printer.creator());
            if (!paintPage(writer, image, size()))
                return false;
        }
        WholeFile file(printer.outputFileName());
        if (file.open()) {
            file.write(pdf.data());
            if (file.commit())
                return true;
        }
        problem = file.problem();
        return false;
    }
    return paintPage(printer, image, size()) && printer.printerState() != QPrinter::Error;
}

FrmDruck::~FrmDruck()
{
    // A PDF being written finishes first: it holds nothing of the window's.
    // Its thread is this window's to delete once the answer cannot come.
    if (m_saving) {
        m_saving->wait();
        delete m_saving;
    }
}

QString FrmDruck::proposedFile() const
{
    QString folder;
    if (!m_pdfSources.settingsFile.isEmpty())
        folder = QSettings(m_pdfSources.settingsFile, QSettings::IniFormat)
                     .value(QStringLiteral("Auftragszettel/Ordner"))
                     .toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(proposedSheetFileName(ui.auftrag->text(), QDate::currentDate()));
}

void FrmDruck::rememberFolder(const QString &file) const
{
    if (m_pdfSources.settingsFile.isEmpty())
        return;
    QSettings settings(m_pdfSources.settingsFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Auftragszettel/Ordner"), QFileInfo(file).absolutePath());
}

void FrmDruck::saveAsPdf()
{
    if (m_saving)
        return;
    QFileDialog dialog(this, QStringLiteral("Auftragszettel als PDF speichern"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("PDF-Dateien (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QString proposed = proposedFile();
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    rememberFolder(path);
    savePdfTo(path);
}

JobSheet FrmDruck::jobSheet() const
{
    const Job job = m_eingang.job();
    // The main window's results the sheet's rows do not show, marked as the
    // rows are when they no longer belong to the job.
    const auto result = [&job](JobField field) {
        return job.isOutdated(field) ? job.text(field) + QStringLiteral(" (veraltet)") : job.text(field);
    };
    // The measured-value row says which reading it is: the sheet's other
    // readings (the sketch's, the journal's) are named as well. After an
    // evaluation it is the reading less the bridge's deduction, and the
    // reading as taken stands before it.
    const QString reading = ui.messwert->text();
    JobSheetValue readingRow{QStringLiteral("Messwert (abgelesen)"), reading, QStringLiteral("mm")};
    std::optional<JobSheetValue> takenRow;
    if (job.takenReading() && !reading.isEmpty()) {
        readingRow.caption = QStringLiteral("Messwert nach Abzug");
        takenRow = JobSheetValue{QStringLiteral("Messwert (abgelesen)"), *job.takenReading(), QStringLiteral("mm")};
    } else if (const std::optional<std::string> expected
               = calc::ComputeBendGeometry(job.bendTexts(), job.separators()).reading;
               expected && !reading.isEmpty() && job.text(JobField::Reading) == qtext(*expected)) {
        // The reading the gauge is expected to show for the desired radius,
        // as the sketch shows it.
        readingRow.caption = QStringLiteral("erwarteter Messwert");
    }
    JobSheet sheet;
    sheet.order = ui.auftrag->text();
    sheet.made = QDateTime::currentDateTime();
    const QString mm = QStringLiteral("mm");
    const JobSheetValue values[] = {
        {QStringLiteral("Materialdurchmesser"), ui.material->text(), mm},
        {QStringLiteral("Biegemaschine, Abstand der Wellen"), ui.maschine->text(), mm},
        {QStringLiteral("Biegewerkzeug, Radius der Walzen"), ui.werkzeug->text(), mm},
        {QStringLiteral("Messwerkzeug, Breite der Messbrücke"), ui.messwkz->text(), mm},
        {QStringLiteral("Abzug der Messbrücke"), ui.abzug->text(), mm},
        {QStringLiteral("Biegeradius (aussen)"), ui.radius->text(), mm},
        {QStringLiteral("Wendelradius, der damit erreicht wird"), ui.spiralrd->text(), mm},
        {QStringLiteral("Direkte Zustellung"), ui.zustellung->text(), mm},
        {QStringLiteral("Schrittweise Zustellung"), ui.swzust->text(), mm},
        takenRow.value_or(JobSheetValue{}),
        readingRow,
        {QStringLiteral("Radius bei Messwert"), result(JobField::RadiusReached), mm},
        {QStringLiteral("Zustellung korrigieren um"), result(JobField::Correction), mm},
        {QStringLiteral("Rohrverdrehung"), ui.verdrehung->text(), QStringLiteral("Grad")},
        {QStringLiteral("Rohrverdrehung auf Länge"), ui.verdrlaenge->text(), mm},
        {QStringLiteral("Rohrlänge innerhalb der Biegung"), result(JobField::TubeLength), mm},
    };
    // A value the job has none of is left off rather than printed empty.
    for (const JobSheetValue &value : values)
        if (!value.value.isEmpty())
            sheet.values << value;
    if (m_pdfSources.springback)
        for (const JobSheetValue &value : m_pdfSources.springback())
            if (!value.value.isEmpty())
                sheet.values << value;
    if (m_pdfSources.sketch)
        sheet.sketch = m_pdfSources.sketch();
    return sheet;
}

void FrmDruck::savePdfTo(const QString &path)
{
    if (m_saving)
        return;
    // Without the values the sheet shows: filled as `auftrag` would fill it,
    // unless it is filled already.
    if (ui.material->text().isEmpty() && ui.maschine->text().isEmpty())
        fill();
    JobSheet sheet = jobSheet();
    const auto measurements = m_pdfSources.measurements;
    ui.pdf->setEnabled(false);
    ui.lbpdf->setText(QStringLiteral("Der Auftragszettel wird als PDF gespeichert …"));
    auto outcome = std::make_shared<QString>();
    m_saving = QThread::create([sheet = std::move(sheet), measurements, path, outcome]() mutable {
        if (measurements)
            sheet.measurements = measurements(sheet.order);
        else
            sheet.measurements = QList<JobSheetMeasurement>();
        WholeFile file(path);
        if (file.open()) {
            file.write(jobSheetPdf(sheet));
            if (file.commit())
                return;
        }
        *outcome = file.problem();
    });
    connect(m_saving, &QThread::finished, this, [this, path, outcome] {
        m_saving->deleteLater();
        m_saving = nullptr;
        ui.pdf->setEnabled(true);
        const bool ok = outcome->isEmpty();
        ui.lbpdf->setText(ok ? QStringLiteral("Gespeichert: %1").arg(QDir::toNativeSeparators(path))
                             : QStringLiteral("Nicht gespeichert: %1").arg(*outcome));
        emit pdfSaved(ok);
    });
    m_saving->start();
}

} // namespace kalmero
