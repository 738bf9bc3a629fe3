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

// The roll dialog "Walzen": lists the bending rolls of walzen.mdb; the inner
// radius of the chosen one (or as typed) goes to the main window.
class FrmRol : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmrol;

    FrmRol(Eingang &eingang, Forms &forms);
    ~FrmRol() override;

    struct Ui
    {
        QPushButton *Command1;
        QLabel *Label1;
        TextBox *rolle;
        QLabel *Image1;
        QLabel *lbmeldung;
        QTableView *DataGrid1;
        QPushButton *neu;
        QPushButton *loeschen;
    } ui;

    // The click of the main window's "Biegewerkzeug / -Rolle".
    static void open(Forms &forms);
    // "OK": the roll radius as shown into the main window, then closes.
    void ok();


private:
    Eingang &m_eingang;
    Forms &m_forms;
    RecordEditor *m_editor;
};

} // namespace kalmero
