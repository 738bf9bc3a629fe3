/*
 * Builds the machine dialog: a shaft-distance field beside a sketch, and below them a grid of the
 * machine table with "neu" and "löschen", run by a RecordEditor. The editor keeps the field on the
 * grid's current record, so choosing a row shows its distance. ok copies the field into the main
 * window and unloads the dialog, and the destructor closes the table.
 */
#include "masterdata/frmmas.h"

#include "masterdata/dialoglook.h"
#include "masterdata/recordeditor.h"
#include "ui/kit/forms.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kalmero {

FrmMas::FrmMas(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmmas, "Maschine", dialogPlace(480, 330), dialogBlue())
    , m_eingang(eingang)
    , m_forms(forms)
{
    // Made in tab order: OK takes the focus when the dialog opens.
    ui.Command1 = addOkButton(this, QRect(284, 46, 72, 26));
    ui.Label1 = addLabel(this, "Label1", "Bitte Abstand der unteren Wellen Mitte-Mitte in mm. eingeben:",
                         QRect(8, 8, 260, 34));
    ui.maschine = addInputField(this, "maschine", QRect(276, 12, 80, 24));
    ui.Image1 = addSketch(this, ":/sketches/machine.svg", QRect(364, 8, 108, 112));
    ui.lbmeldung = addNoticeLine(this, QRect(8, 82, 348, 40));
    ui.DataGrid1 = addGrid(this, QRect(8, 128, 352, 194));
    ui.neu = addButton(this, "neu", "neu", QRect(368, 128, 104, 28));
    ui.loeschen = addButton(this, "loeschen", "löschen", QRect(368, 162, 104, 28));

    m_editor = new RecordEditor(machineTable(), forms, this, ui.DataGrid1, ui.neu, ui.loeschen, ui.lbmeldung);
    // The field follows column "Abstand" of the grid's current record.
    m_editor->bind(ui.maschine, "Abstand");
    connect(ui.Command1, &QPushButton::clicked, this, &FrmMas::ok);
}

FrmMas::~FrmMas()
{
    m_editor->closeTable();
}

void FrmMas::open(Forms &forms)
{
    if (auto *dialog = forms.show<FrmMas>())
        dialog->ui.Command1->setFocus();
}

void FrmMas::ok()
{
    Eingang::Ui &main = m_eingang.ui;
    // Whatever the field shows, a chosen row or a typed value, goes over as text.
    main.txtmas->setText(ui.maschine->text());
    main.lbmas->show();
    Forms::bringToFront(&m_eingang);
    m_forms.unload(Window::frmmas);
}


} // namespace kalmero
