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

// The material dialog "Material": takes the tube diameter or material height
// as typed and hands it to the main window.
class FrmM : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmm;

    FrmM(Eingang &eingang, Forms &forms);

    struct Ui
    {
        QLabel *Label1;
        TextBox *material;
        QPushButton *Command1;
    } ui;

    // The click of the main window's "Materialdaten".
    static void open(Forms &forms);
    // "OK": the text as typed into the main window, then closes.
    void ok();

private:
    Eingang &m_eingang;
    Forms &m_forms;
};

} // namespace kalmero
