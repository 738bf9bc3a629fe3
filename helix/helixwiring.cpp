#include "helix/helixwiring.h"

#include "helix/frmwendel.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

namespace kalmero {

void registerHelix(Forms &forms, Eingang &eingang)
{
    forms.registerForm(Window::FRMWENDEL, [&forms, &eingang] { return new FrmWendel(eingang, forms); });
    QObject::connect(eingang.ui.wendel, &QPushButton::clicked, &eingang, [&forms, &eingang] {
        if (!eingang.masterDataGuards())
            return;
        forms.show(Window::FRMWENDEL);
    });
}

} // namespace kalmero
