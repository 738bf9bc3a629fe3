#include "helixwiring.h"

#include "eingang.h"
#include "forms.h"
#include "frmwendel.h"

#include <QPushButton>

namespace kalmero {

void registerHelix(Forms &forms, Eingang &eingang)
{
    forms.registerForm("FRMWENDEL", [&forms, &eingang] { return new FrmWendel(eingang, forms); });
    QObject::connect(eingang.ui.wendel, &QPushButton::clicked, &eingang, [&forms, &eingang] {
        if (!eingang.masterDataGuards())
            return;
        forms.show("FRMWENDEL");
    });
}

} // namespace kalmero
