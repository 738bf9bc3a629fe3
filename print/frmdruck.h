#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPrinter;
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

    FrmDruck(Eingang &eingang, Forms &forms, HelixRadius helixRadius);

    struct Ui
    {
        QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
            *Label12;
        // The sign between bridge width and deduction, and the words after the helix radius.
        QLabel *Label13, *Label14;
        TextBox *auftrag, *material, *maschine, *werkzeug, *messwkz, *abzug, *radius, *spiralrd, *zustellung, *swzust,
            *messwert, *verdrehung, *verdrlaenge;
        QPushButton *Command1, *Command2;
    } ui;

    // Copies the job into the sheet; runs on every gain of the focus by `auftrag`.
    void fill();

    // "abbrechen": back to the main window, nothing printed.
    void abbrechen();
    // "DRUCKEN": the printer dialog, then the page on the printer chosen there.
    void drucken();
    // What "DRUCKEN" does once a printer is chosen: prints the sheet on it,
    // closes the sheet, and says so when nothing could be printed.
    void printAndUnload(QPrinter &printer);

signals:
    // The sheet reached the printer; its rows are still as printed.
    void printed();

private:
    // Turns the sheet into the page and prints it; false when the page did
    // not reach the printer, with the reason in problem when there is one
    // to tell (a file that could not be written).
    bool printOn(QPrinter &printer, QString &problem);
    // Paints the image of the sheet on the page of the device, at the top
    // and centred across.
    static bool paintPage(QPaintDevice &device, const QImage &image, QSize sheet);

    Eingang &m_eingang;
    Forms &m_forms;
    HelixRadius m_helixRadius;
};

} // namespace kalmero
