#include "print/printwiring.h"

#include "print/frmdruck.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

namespace kalmero {

void registerPrint(Forms &forms, Eingang &eingang, std::function<QString()> helixRadius,
                   std::function<void(const Job &rows, const QString &helixRadius)> printed,
                   FrmDruck::PdfSources pdfSources)
{
    forms.registerForm(Window::frmdruck, [&forms, &eingang, helixRadius, printed, pdfSources] {
        auto *sheet = new FrmDruck(eingang, forms, helixRadius, pdfSources);
        if (printed)
            QObject::connect(sheet, &FrmDruck::printed, sheet, printed);
        return sheet;
    });
    // The sheet can be opened at any time; a fresh one fills itself as
    // `auftrag` takes the focus.
    QObject::connect(eingang.ui.Command2, &QPushButton::clicked, &eingang, [&forms] { forms.show(Window::frmdruck); });
}

} // namespace kalmero
