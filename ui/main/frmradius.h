#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kalmero {

class Eingang;
class Forms;
class TextBox;

// The infeed dialog "Biegeradius": asks for the desired outer bending radius
// and works out the stepwise and the direct infeed of the middle roll.
class FrmRadius : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmradius;

    FrmRadius(Eingang &eingang, Forms &forms);

    struct Ui
    {
        QLabel *Label1;
        TextBox *radius;
        QPushButton *Command1;
        TextBox *wr;
        QLabel *Label2;
        QLabel *labelw;
    } ui;

    // The click of the main window's "berechnen": the guards, then the dialog
    // with the radius last written on the main window.
    static void open(Forms &forms, Eingang &eingang);

    // The infeed computation behind "OK".
    void ok();

signals:
    // OK has written the radius and both infeeds (or emptied them for a
    // refused radius) into the main window, just before the dialog closes.
    void infeedComputed();

private:
    Eingang &m_eingang;
    Forms &m_forms;
};

} // namespace kalmero
