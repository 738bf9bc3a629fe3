/*
 * Registers a factory with Forms for each master-data window and connects the main window's
 * buttons to their open calls. The grade dialog gets only a factory and the chosen-record
 * callback; machine, roll and tool are TableDialogs made from a design each.
 */
#include "masterdata/masterdatawiring.h"

#include "masterdata/frmm.h"
#include "masterdata/tabledialog.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

#include <utility>

namespace kalmero {

void registerMasterData(Forms &forms, Eingang &eingang, GradeChosen gradeChosen)
{
    // gradeChosen is moved into the factory, which connects it to every grade dialog it makes.
    forms.registerForm(gradeDialog.name, [&eingang, &forms, gradeChosen = std::move(gradeChosen)] {
        auto *dialog = new TableDialog(gradeDialog, eingang, forms);
        QObject::connect(dialog, &TableDialog::chosen, dialog, gradeChosen);
        return dialog;
    });

    forms.registerForm(Window::frmm, [&] { return new FrmM(eingang, forms); });
    QObject::connect(eingang.ui.material, &QPushButton::clicked, &eingang, [&forms] { FrmM::open(forms); });

    const std::pair<QPushButton *, const TableDialogDesign *> tableDialogs[]{
        {eingang.ui.maschine, &machineDialog},
        {eingang.ui.rolle, &rollDialog},
        {eingang.ui.werkzeug, &toolDialog},
    };
    for (const auto &[button, design] : tableDialogs) {
        // The design pointer is captured, not the array entry, which lives only during this call.
        forms.registerForm(design->name,
                           [&eingang, &forms, design] { return new TableDialog(*design, eingang, forms); });
        QObject::connect(button, &QPushButton::clicked, &eingang,
                         [&forms, design] { TableDialog::open(forms, *design); });
    }
}

} // namespace kalmero
