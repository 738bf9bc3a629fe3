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

// The measuring-tool dialog "Werkzeug": lists the measuring bridges of
// test.mdb; the width and deduction of the chosen one (or as typed) go to
// the main window.
class FrmWkz : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmwkz;

    FrmWkz(Eingang &eingang, Forms &forms);
    ~FrmWkz() override;

    struct Ui
    {
        QPushButton *Command1;
        QLabel *Label1;
        TextBox *bruecke;
        QLabel *Label2;
        TextBox *abzug;
        QLabel *Label3;
        QLabel *Image1;
        QLabel *lbmeldung;
        QTableView *DataGrid1;
        QPushButton *neu;
        QPushButton *loeschen;
    } ui;

    // The click of the main window's "Werkzeug verwalten / auswählen".
    static void open(Forms &forms);
    // "OK": width, then deduction as shown into the main window, then closes.
    void ok();


private:
    Eingang &m_eingang;
    Forms &m_forms;
    RecordEditor *m_editor;
};

} // namespace kalmero
