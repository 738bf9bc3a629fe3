/*
 * Builds the measuring-tool dialog: bridge-width and deduction fields beside a sketch, and below
 * them a grid of the tool table with "neu" and "löschen", run by a RecordEditor. Both fields
 * follow the grid's current record. ok copies width, then deduction, into the main window, shows
 * their labels, brings the main window forward and unloads the dialog; the destructor closes the
 * table.
 */
#include "masterdata/frmwkz.h"

#include "masterdata/dialoglook.h"
#include "masterdata/recordeditor.h"
#include "ui/kit/forms.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kalmero {

FrmWkz::FrmWkz(Eingang &eingang, Forms &forms)
    : DialogWindow(Window::frmwkz, "Werkzeug", dialogPlace(480, 404), dialogBlue())
    , m_eingang(eingang)
    , m_forms(forms)
{
    // Made in tab order: OK takes the focus when the dialog opens.
    ui.Command1 = addOkButton(this, QRect(284, 92, 72, 26));
    ui.Label1 = addLabel(this, "Label1", "Breite der Messbrücke in mm.:", QRect(8, 8, 260, 24));
    ui.bruecke = addInputField(this, "bruecke", QRect(276, 8, 80, 24));
    ui.Label2 = addLabel(this, "Label2", "evtl. Abzug für Stärke Messbrücke in mm.:", QRect(8, 38, 260, 24));
    ui.abzug = addInputField(this, "abzug", QRect(276, 38, 80, 24));
    // This label only explains when the deduction is needed; it has no field of its own.
    ui.Label3 = addLabel(this, "Label3", "(nur erforderlich wenn Messung oberhalb von 0 beginnt !)",
                         QRect(8, 64, 350, 22));
    ui.Image1 = addSketch(this, ":/sketches/tool.svg", QRect(364, 8, 108, 110));
    ui.lbmeldung = addNoticeLine(this, QRect(8, 124, 464, 30));
    ui.DataGrid1 = addGrid(this, QRect(8, 158, 464, 200));
    ui.neu = addButton(this, "neu", "neu", QRect(8, 366, 104, 28));
    ui.loeschen = addButton(this, "loeschen", "löschen", QRect(368, 366, 104, 28));

    m_editor = new RecordEditor(toolTable(), forms, this, ui.DataGrid1, ui.neu, ui.loeschen, ui.lbmeldung);
    // Two bindings: the width follows column "Messbrücke", the deduction column "Abzug", both of
    // the grid's current record.
    m_editor->bind(ui.bruecke, "Messbrücke");
    m_editor->bind(ui.abzug, "Abzug");
    connect(ui.Command1, &QPushButton::clicked, this, &FrmWkz::ok);
}

FrmWkz::~FrmWkz()
{
    m_editor->closeTable();
}

void FrmWkz::open(Forms &forms)
{
    if (auto *dialog = forms.show<FrmWkz>())
        dialog->ui.Command1->setFocus();
}

void FrmWkz::ok()
{
    Eingang::Ui &main = m_eingang.ui;
    main.txtbruecke->setText(ui.bruecke->text());
    main.lbbruecke->show();
    // The deduction goes over even when it still shows its initial "0".
    main.txtabzug->setText(ui.abzug->text());
    main.lbabzug->show();
    Forms::bringToFront(&m_eingang);
    m_forms.unload(Window::frmwkz);
}


} // namespace kalmero
