#include "masterdata/masterdatawiring.h"

#include "masterdata/frmm.h"
#include "masterdata/frmmas.h"
#include "masterdata/frmrol.h"
#include "masterdata/frmwkz.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

namespace kalmero {

void registerMasterData(Forms &forms, Eingang &eingang)
{
    forms.registerForm(Window::frmm, [&] { return new FrmM(eingang, forms); });
    forms.registerForm(Window::frmmas, [&] { return new FrmMas(eingang, forms); });
    forms.registerForm(Window::frmrol, [&] { return new FrmRol(eingang, forms); });
    forms.registerForm(Window::frmwkz, [&] { return new FrmWkz(eingang, forms); });

    QObject::connect(eingang.ui.material, &QPushButton::clicked, &eingang, [&forms] { FrmM::open(forms); });
    QObject::connect(eingang.ui.maschine, &QPushButton::clicked, &eingang, [&forms] { FrmMas::open(forms); });
    QObject::connect(eingang.ui.rolle, &QPushButton::clicked, &eingang, [&forms] { FrmRol::open(forms); });
    QObject::connect(eingang.ui.werkzeug, &QPushButton::clicked, &eingang, [&forms] { FrmWkz::open(forms); });
}

} // namespace kalmero
