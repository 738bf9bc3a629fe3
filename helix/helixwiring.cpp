/*
 * Registers how the helix window is built and makes the main window's helix button show it, but
 * only when the master-data guards pass.
 */
#include "helix/helixwiring.h"

#include "helix/frmwendel.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

#include <utility>

namespace kalmero {

void registerHelix(Forms &forms, Eingang &eingang, FrmWendel::OpenInfeed openInfeed)
{
    // Forms and the main window are held by reference, so they must outlive the registration; each
    // new window gets its own copy of openInfeed.
    forms.registerForm(Window::FRMWENDEL, [&forms, &eingang, openInfeed = std::move(openInfeed)] {
        return new FrmWendel(eingang, forms, openInfeed);
    });
    QObject::connect(eingang.ui.wendel, &QPushButton::clicked, &eingang, [&forms, &eingang] {
        if (!eingang.masterDataGuards())
            return;
        forms.show(Window::FRMWENDEL);
    });
}

} // namespace kalmero
