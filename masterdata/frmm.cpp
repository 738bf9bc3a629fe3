/*
 * Builds the material dialog (a prompt, one input field and OK) at the fixed dialog place, and
 * carries the typed value to the main window. open shows the dialog through Forms and readies the
 * field; ok writes the text into the main window, shows the matching label, brings the main window
 * forward and unloads the dialog.
 */
#include "masterdata/frmm.h"

#include "masterdata/dialogplace.h"
#include "ui/kit/builders.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <QLabel>
#include <QPushButton>

namespace kalmero {

namespace {

// The window and its controls, in pixels.
constexpr QSize kSize(360, 92);
constexpr QRect kPromptPlace(8, 10, 240, 24);
constexpr QRect kFieldPlace(256, 10, 96, 24);
constexpr QRect kOkPlace(280, 54, 72, 26);

} // namespace

FrmM::FrmM(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmm, "Material", dialogPlace(kSize), look::dialogBlue)
    , m_eingang(eingang)
    , m_forms(forms)
{
    // Made in tab order: the field takes the focus when the dialog opens.
    ui.Label1 = addLabel(this, "Label1", "Rohrdurchmesser / Materialhöhe in mm.:", kPromptPlace, LabelLines::Wrapped);
    ui.material = addInputField(this, "material", kFieldPlace);
    ui.Command1 = addOkButton(this, kOkPlace);
    connect(ui.Command1, &QPushButton::clicked, this, &FrmM::ok);
}

void FrmM::open(Forms &forms)
{
    auto *dialog = forms.show<FrmM>();
    if (!dialog)
        return;
    // Focus and selection are set after showing, so typing at once replaces the whole value.
    dialog->ui.material->setFocus();
    dialog->ui.material->selectAll();
}

void FrmM::ok()
{
    Eingang::Ui &main = m_eingang.ui;
    // The text goes over as typed, unchecked and unconverted: "48,3" stays "48,3".
    main.txtmat->setText(ui.material->text());
    main.lbmat->show();
    Forms::bringToFront(&m_eingang);
    m_forms.unload(Window::frmm);
}

} // namespace kalmero
