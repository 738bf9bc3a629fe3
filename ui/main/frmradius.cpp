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

} // namespace

FrmRadius::FrmRadius(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmradius, "Biegeradius", twipsRect(7068, 840, 4752, 1932))
    , m_eingang(eingang)
    , m_forms(forms)
{
    ui.Label1 = addLabel(this, "Label1", "gewünschter Biegeradius (aussen) in mm.:", QRect(8, 4, 200, 34),
                         LabelLines::Wrapped);
    ui.radius = addInputField(this, "radius", QRect(214, 9, 94, 24));
    ui.Command1 = addButton(this, "Command1", "OK", QRect(236, 98, 72, 24), look::okGreen);

    ui.wr = addField(this, "wr", QRect(214, 42, 94, 20));
    ui.wr->setBorderless();
    ui.wr->setLocked(true);
    ui.wr->setFocusPolicy(Qt::NoFocus);
    ui.wr->hide();

    ui.Label2 = hidden(addLabel(this, "Label2", "notwendig zum Erreichen des Wendelradius", QRect(8, 38, 200, 28),
                                LabelLines::Wrapped));
    ui.labelw = hidden(addLabel(this, "labelw",
                                "Bitte bestätigen Sie durch klicken auf \"OK\" um die Zustellung der Mittelwalze zu "
                                "berechnen",
                                QRect(8, 72, 220, 48), LabelLines::Wrapped));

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
    } else {
        const calc::Infeed infeed = calc::ComputeInfeed(text(main.txtrolle), text(ui.radius), text(main.txtmas), seps);
        main.txts->setText(qtext(infeed.stepwise));
        main.txtdz->setText(qtext(infeed.direct)); // shows the expected reading, inside the write
    }
    main.lbdz->show();
    main.lbs->show();
    m_forms.unload(Window::frmradius);
    if (refusal)
        m_eingang.notice(refusalMessage(*refusal));
}

} // namespace kalmero
