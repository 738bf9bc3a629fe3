#include "ui/main/frmradius.h"

#include "calc/infeed.h"
#include "ui/kit/builders.h"
#include "ui/kit/commandbutton.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/messages.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"

#include <QLabel>
#include <QPushButton>

namespace kalmero {

namespace {

QString refusalMessage(calc::InfeedRefusal refusal)
{
    switch (refusal) {
    case calc::InfeedRefusal::NoMachine: return messages::kNoMachine;
    case calc::InfeedRefusal::NoRoll: return messages::kNoRoll;
    case calc::InfeedRefusal::NoRadius: return messages::kNoRadius;
    case calc::InfeedRefusal::RadiusTooSmall: return messages::kRadiusTooSmall;
    }
    return {};
}

// Inside the dialog, whose size and place are given in twips, the controls
// stand at pixel places of their own: a column of captions on the left, a
// column of fields on the right.
constexpr QRect kPromptPlace(8, 4, 200, 34);
constexpr QRect kRadiusPlace(214, 9, 94, 24);
constexpr QRect kHelixRadiusPlace(214, 42, 94, 20);
constexpr QRect kHelixNotePlace(8, 38, 200, 28);
constexpr QRect kConfirmNotePlace(8, 72, 220, 48);
constexpr QRect kOkPlace(236, 98, 72, 24);

} // namespace

FrmRadius::FrmRadius(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmradius, "Biegeradius", twipsRect(7068, 840, 4752, 1932))
    , m_eingang(eingang)
    , m_forms(forms)
{
    ui.Label1 = addLabel(this, "Label1", "gewünschter Biegeradius (aussen) in mm.:", kPromptPlace, LabelLines::Wrapped);
    ui.radius = addInputField(this, "radius", kRadiusPlace);
    ui.Command1 = addButton(this, "Command1", "OK", kOkPlace, look::okGreen);

    ui.wr = addField(this, "wr", kHelixRadiusPlace);
    ui.wr->setBorderless();
    ui.wr->setLocked(true);
    ui.wr->setFocusPolicy(Qt::NoFocus);
    ui.wr->hide();

    ui.Label2 = hidden(
        addLabel(this, "Label2", "notwendig zum Erreichen des Wendelradius", kHelixNotePlace, LabelLines::Wrapped));
    ui.labelw = hidden(addLabel(this, "labelw",
                                "Bitte bestätigen Sie durch klicken auf \"OK\" um die Zustellung der Mittelwalze zu "
                                "berechnen",
                                kConfirmNotePlace, LabelLines::Wrapped));

    connect(ui.Command1, &QPushButton::clicked, this, &FrmRadius::ok);
}

void FrmRadius::open(Forms &forms, Eingang &eingang)
{
    if (!eingang.masterDataGuards())
        return;
    auto *dialog = forms.show<FrmRadius>();
    if (!dialog)
        return;
    dialog->ui.radius->setText(eingang.ui.txtradius->text());
    if (dialog->ui.radius->hasFocus())
        dialog->ui.radius->selectAll();
}

void FrmRadius::ok()
{
    Eingang::Ui &main = m_eingang.ui;
    const calc::Separators seps = separators();

    main.lbradius->show();
    main.txtradius->setText(ui.radius->text());

    // An infeed worked from nothing real would be set on the machine: the
    // dialog then empties both infeeds and names what is missing instead.
    const std::optional<calc::InfeedRefusal> refusal
        = calc::CheckInfeedInputs(text(main.txtrolle), text(ui.radius), text(main.txtmas), seps);
    if (refusal) {
        main.txts->clear();
        main.txtdz->clear();
        // Nor is a reading predicted for a bend that cannot be made: the
        // write of the infeed above worked one for the refused radius, or
        // left the last radius's standing.
        main.txtmw->clear();
    } else {
        const calc::Infeed infeed = calc::ComputeInfeed(text(main.txtrolle), text(ui.radius), text(main.txtmas), seps);
        main.txts->setText(qtext(infeed.stepwise));
        main.txtdz->setText(qtext(infeed.direct)); // shows the expected reading, inside the write
    }
    main.lbdz->show();
    main.lbs->show();
    m_eingang.resultsComputed({main.txts, main.txtdz}, {main.txtmas, main.txtrolle, main.txtradius});
    emit infeedComputed();
    m_forms.unload(Window::frmradius);
    if (refusal)
        m_eingang.notice(refusalMessage(*refusal));
}

} // namespace kalmero
