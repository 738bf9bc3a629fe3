#pragma once

#include "core/job.h"
#include "print/jobsheetpdf.h"
#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPrinter;
class QThread;
class QPushButton;

namespace kalmero {

class Eingang;
class Forms;
class TextBox;

// The job sheet "Drucken": laid out as the printed page, it copies the values
// of the current job from the main window (and the helix radius from the
// helix window), takes an order number, and prints the image of itself.
class FrmDruck : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmdruck;

    // The radius of the open helix window, or an empty text; the one place
    // that knows every window tells the sheet where to find it.
    using HelixRadius = std::function<QString()>;

    // What the PDF job sheet takes from elsewhere, given by the one place
    // that knows every window: the sketch of the bend as it stands, drawn
    // for paper (asked on the window's thread, painted on any), the order's
    // measurements from the journal (asked off the window's thread: it may
    // wait for the disk or the server), what the springback window knows of
    // the job (grade, section, the infeed set) as rows of the sheet, and the
    // settings file that remembers the last folder.
    struct PdfSources
    {
        std::function<SketchPainter()> sketch;
        std::function<std::optional<QList<JobSheetMeasurement>>(const QString &order)> measurements;
        std::function<QList<JobSheetValue>()> springback;
        QString settingsFile;
    };

    FrmDruck(Eingang &eingang, Forms &forms, HelixRadius helixRadius, PdfSources pdfSources = {});
    ~FrmDruck() override;

    struct Ui
    {
        QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
            *Label12;
        // The sign between bridge width and deduction, and the words after the helix radius.
        QLabel *Label13, *Label14;
        TextBox *auftrag, *material, *maschine, *werkzeug, *messwkz, *abzug, *radius, *spiralrd, *zustellung, *swzust,
            *messwert, *verdrehung, *verdrlaenge;
        QPushButton *Command1, *Command2;
        // "Als PDF speichern…" and the line that says how saving went.
        QPushButton *pdf;
        QLabel *lbpdf;
    } ui;

    // Copies the job into the sheet; runs on every gain of the focus by `auftrag`.
    void fill();
    // The sheet's rows as a job, as they stand (an edited stepwise infeed as edited).
    Job printedJob() const;

    // "abbrechen": back to the main window, nothing printed.
    void abbrechen();
    // "DRUCKEN": the printer dialog, then the page on the printer chosen there.
    void drucken();
    // What "DRUCKEN" does once a printer is chosen: prints the sheet on it,
    // closes the sheet, and says so when nothing could be printed.
    void printAndUnload(QPrinter &printer);

    // "Als PDF speichern…": the file dialog, then the A4 job sheet written
    // off the window's thread; the sheet stays open.
    void saveAsPdf();
    // Writes the PDF job sheet to the file; the line under the buttons says
    // when it is done or why not.
    void savePdfTo(const QString &path);
    // The file the sheet proposes: in the folder last used (else the
    // documents folder), named after the order and the date.
    QString proposedFile() const;
    // Whether a PDF is being written.
    bool isSavingPdf() const { return m_saving != nullptr; }

signals:
    // The sheet reached the printer with these rows and this helix radius.
    void printed(const kalmero::Job &rows, const QString &helixRadius);
    // A PDF job sheet was written, or could not be (its line says why).
    void pdfSaved(bool ok);

private:
    // Turns the sheet into the page and prints it; false when the page did
    // not reach the printer, with the reason in problem when there is one
    // to tell (a file that could not be written).
    bool printOn(QPrinter &printer, QString &problem);
    // Paints the image of the sheet on the page of the device, at the top
    // and centred across.
    static bool paintPage(QPaintDevice &device, const QImage &image, QSize sheet);

    JobSheet jobSheet() const;
    void rememberFolder(const QString &file) const;

    Eingang &m_eingang;
    Forms &m_forms;
    HelixRadius m_helixRadius;
    PdfSources m_pdfSources;
    QThread *m_saving = nullptr;
};

} // namespace kalmero
