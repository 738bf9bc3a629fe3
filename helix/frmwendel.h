#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include "helix/helixsheet.h"

#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;

namespace kalmero {

class Eingang;
class Forms;
class TextBox;

// The helix window "WENDEL": the operator describes a spiral-staircase
// stringer, the inputs complete each other as fields are left, and "OK"
// works out the helix, hands the outer bending radius, twist and tube length
// to the main window and opens the infeed dialog with that radius. It writes
// into the main window; the infeed dialog it reaches only through the step
// the wiring hands it.
class FrmWendel : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::FRMWENDEL;

    // Opens the infeed dialog with the outer bending radius filled in and
    // locked, showing the helix radius beside it.
    using OpenInfeed = std::function<void(const QString &radius, const QString &helixRadius)>;

    FrmWendel(Eingang &eingang, Forms &forms, OpenInfeed openInfeed);
    ~FrmWendel() override;

    struct Ui
    {
        QPushButton *Command1;
        // The captions beside the fields.
        QLabel *lbR, *lbRFase, *lbuw, *lbgh, *lbabr, *lbsh, *lbast, *lbs, *lbstw, *lbKWG, *lbKWL;
        // The explanatory drawings and their letters.
        QLabel *Image1, *Image2, *Image3, *Image4;
        QLabel *letterU, *letterR, *letterH, *letterT, *letterS, *letterX, *letterY, *letterT2;
        // Green marks beside the inputs of the main computation, red ones
        // beside the inputs of the completions, and the rules between the rows.
        std::array<QLabel *, 4> greenMarks;
        std::array<QLabel *, 6> redMarks;
        std::array<QFrame *, 4> lines;
        std::array<QFrame *, 2> redLines;
    } ui;

    // The text box of a field of the helix sheet; the window has one for
    // each, named as the field, the intermediates hidden.
    TextBox *field(std::string helix::HelixSheet::*member) const;

    // The window's fields as the helix sheet, and back.
    helix::HelixSheet sheet() const;
    void setSheet(const helix::HelixSheet &sheet);

    // The choice of completion when "OK" gets the focus.
    void completeHelixInputs();
    // The click of "OK".
    void ok();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    void buildDecoration();
    // Runs one procedure of the helix sheet on the window's fields.
    void run(void (*procedure)(helix::HelixSheet &, const calc::Separators &));
    void transferHelixResult();

    Eingang &m_eingang;
    Forms &m_forms;
    OpenInfeed m_openInfeed;
    std::array<std::pair<std::string helix::HelixSheet::*, TextBox *>, 23> m_sheetFields{};
};

} // namespace kalmero
