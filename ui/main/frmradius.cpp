#include "ui/main/frmradius.h"

#include "calc/infeed.h"
#include "ui/kit/commandbutton.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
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
    case calc::InfeedRefusal::NoMachine:
        return messages::kNoMachine;
    case calc::InfeedRefusal::NoRoll:
        return messages::kNoRoll;
    case calc::InfeedRefusal::NoRadius:
        return messages::kNoRadius;
    case calc::InfeedRefusal::RadiusTooSmall:
        return messages::kRadiusTooSmall;
    }
    return {};
}

} // namespace

FrmRadius::FrmRadius(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmradius, "Biegeradius", twipsRect(7068, 840, 4752, 1932))
    , m_eingang(eingang)
    , m_forms(forms)
{

    ui.Label1 = new QLabel("gewünschter Biegeradius (aussen) in mm.:", this);
    ui.Label1->setObjectName("Label1");
    ui.Label1->setGeometry(8, 4, 200, 34);
    ui.Label1->setWordWrap(true);

    ui.radius = new TextBox("radius", this);
    ui.radius->setGeometry(214, 9, 94, 24);
    ui.radius->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.radius->setText("0");
    ui.radius->setSelectAllOnFocus(true);

    ui.Command1 = new CommandButton("Command1", "OK", QColor(0, 255, 0), this);
    ui.Command1->setGeometry(236, 98, 72, 24);

    ui.wr = new TextBox("wr", this);
    ui.wr->setGeometry(214, 42, 94, 20);
    ui.wr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.wr->setBorderless();
    ui.wr->setLocked(true);
    ui.wr->setFocusPolicy(Qt::NoFocus);
    ui.wr->hide();

    ui.Label2 = new QLabel("notwendig zum Erreichen des Wendelradius", this);
    ui.Label2->setObjectName("Label2");
    ui.Label2->setGeometry(8, 38, 200, 28);
    ui.Label2->setWordWrap(true);
    ui.Label2->hide();

    ui.labelw = new QLabel("Bitte bestätigen Sie durch klicken auf \"OK\" um die Zustellung der Mittelwalze zu "
                           "berechnen",
                           this);
    ui.labelw->setObjectName("labelw");
    ui.labelw->setWordWrap(true);
    ui.labelw->setGeometry(8, 72, 220, 48);
    ui.labelw->hide();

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
