#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

namespace kalmero {

class Eingang;
class Forms;
class RecordEditor;
class TextBox;

// The machine dialog "Maschine": lists the machines of maschine.mdb; the
// shaft distance of the chosen one (or as typed) goes to the main window.
class FrmMas : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmmas;

    FrmMas(Eingang &eingang, Forms &forms);
    ~FrmMas() override;

    struct Ui
    {
        QPushButton *Command1;
        QLabel *Label1;
        TextBox *maschine;
        QLabel *Image1;
        QLabel *lbmeldung;
        QTableView *DataGrid1;
        QPushButton *neu;
        QPushButton *loeschen;
    } ui;

    // The click of the main window's "Maschine".
    static void open(Forms &forms);
    // "OK": the shaft distance as shown into the main window, then closes.
    void ok();


private:
    Eingang &m_eingang;
    Forms &m_forms;
    RecordEditor *m_editor;
};

} // namespace kalmero
