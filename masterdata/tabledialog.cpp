#include "tabledialog.h"

#include "dialoglook.h"
#include "forms.h"
#include "recordeditor.h"
#include "textbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace kalmero {

namespace {

// The prompt labels in the order of a design.
constexpr std::array<QLabel *TableDialog::Ui::*, 3> kPromptLabels{
    &TableDialog::Ui::Label1, &TableDialog::Ui::Label2, &TableDialog::Ui::Label3};

constexpr TableDialogPrompt kMachinePrompts[]{
    {.text = "Bitte Abstand der unteren Wellen Mitte-Mitte in mm. eingeben:",
     .place = QRect(8, 8, 260, 34),
     .field = &TableDialog::Ui::maschine,
     .fieldName = "maschine",
     .fieldPlace = QRect(276, 12, 80, 24),
     .column = "Abstand",
     .target = &Eingang::Ui::txtmas,
     .targetCaption = &Eingang::Ui::lbmas},
};

constexpr TableDialogPrompt kRollPrompts[]{
    {.text = "Inneren Radius der Biegerollen in mm.:",
     .place = QRect(8, 8, 260, 34),
     .field = &TableDialog::Ui::rolle,
     .fieldName = "rolle",
     .fieldPlace = QRect(276, 12, 80, 24),
     .column = "Radius",
     .target = &Eingang::Ui::txtrolle,
     .targetCaption = &Eingang::Ui::lbrolle},
};

constexpr TableDialogPrompt kToolPrompts[]{
    {.text = "Breite der Messbrücke in mm.:",
     .place = QRect(8, 8, 260, 24),
     .field = &TableDialog::Ui::bruecke,
     .fieldName = "bruecke",
     .fieldPlace = QRect(276, 8, 80, 24),
     .column = "Messbrücke",
     .target = &Eingang::Ui::txtbruecke,
     .targetCaption = &Eingang::Ui::lbbruecke},
    {.text = "evtl. Abzug für Stärke Messbrücke in mm.:",
     .place = QRect(8, 38, 260, 24),
     .field = &TableDialog::Ui::abzug,
     .fieldName = "abzug",
     .fieldPlace = QRect(276, 38, 80, 24),
     .column = "Abzug",
     .target = &Eingang::Ui::txtabzug,
     .targetCaption = &Eingang::Ui::lbabzug},
    {.text = "(nur erforderlich wenn Messung oberhalb von 0 beginnt !)", .place = QRect(8, 64, 350, 22)},
};

} // namespace

// The machine and roll dialogs have one field and "neu" and "löschen" beside
// the grid at its right; the measuring-tool dialog has two fields and a note,
// and the buttons below the grid's left and right ends.
const TableDialogDesign machineDialog{
    .name = "frmmas",
    .caption = "Maschine",
    .size = QSize(480, 330),
    .table = machineTable,
    .okPlace = QRect(284, 46, 72, 26),
    .prompts = kMachinePrompts,
    .sketch = ":/sketches/machine.svg",
    .sketchPlace = QRect(364, 8, 108, 112),
    .noticePlace = QRect(8, 82, 348, 40),
    .gridPlace = QRect(8, 128, 352, 194),
    .neuPlace = QRect(368, 128, 104, 28),
    .loeschenPlace = QRect(368, 162, 104, 28),
};

const TableDialogDesign rollDialog{
    .name = "frmrol",
    .caption = "Walzen",
    .size = QSize(480, 330),
    .table = rollTable,
    .okPlace = QRect(284, 46, 72, 26),
    .prompts = kRollPrompts,
    .sketch = ":/sketches/roll.svg",
    .sketchPlace = QRect(364, 8, 108, 112),
    .noticePlace = QRect(8, 82, 348, 40),
    .gridPlace = QRect(8, 128, 352, 194),
    .neuPlace = QRect(368, 128, 104, 28),
    .loeschenPlace = QRect(368, 162, 104, 28),
};

const TableDialogDesign toolDialog{
    .name = "frmwkz",
    .caption = "Werkzeug",
    .size = QSize(480, 404),
    .table = toolTable,
    .okPlace = QRect(284, 92, 72, 26),
    .prompts = kToolPrompts,
    .sketch = ":/sketches/tool.svg",
    .sketchPlace = QRect(364, 8, 108, 110),
    .noticePlace = QRect(8, 124, 464, 30),
    .gridPlace = QRect(8, 158, 464, 200),
    .neuPlace = QRect(8, 366, 104, 28),
    .loeschenPlace = QRect(368, 366, 104, 28),
};

TableDialog::TableDialog(const TableDialogDesign &design, Eingang &eingang, Forms &forms)
    : DialogWindow(design.name, design.caption, dialogPlace(design.size), dialogBlue())
    , m_design(design)
    , m_eingang(eingang)
    , m_forms(forms)
{
    // Made in tab order: OK takes the focus when the dialog opens.
    ui.Command1 = addOkButton(this, design.okPlace);
    for (std::size_t i = 0; i < design.prompts.size(); ++i) {
        const TableDialogPrompt &prompt = design.prompts[i];
        const QByteArray labelName = "Label" + QByteArray::number(qulonglong(i + 1));
        ui.*kPromptLabels.at(i) = addLabel(this, labelName.constData(), prompt.text, prompt.place);
        if (prompt.field)
            ui.*prompt.field = addInputField(this, prompt.fieldName, prompt.fieldPlace);
    }
    ui.Image1 = addSketch(this, design.sketch, design.sketchPlace);
    ui.lbmeldung = addNoticeLine(this, design.noticePlace);
    ui.DataGrid1 = addGrid(this, design.gridPlace);
    ui.neu = addButton(this, "neu", "neu", design.neuPlace);
    ui.loeschen = addButton(this, "loeschen", "löschen", design.loeschenPlace);

    m_editor = new RecordEditor(design.table(), forms, this, ui.DataGrid1, ui.neu, ui.loeschen, ui.lbmeldung);
    for (const TableDialogPrompt &prompt : design.prompts)
        if (prompt.field)
            m_editor->bind(ui.*prompt.field, prompt.column);
    connect(ui.Command1, &QPushButton::clicked, this, &TableDialog::ok);
}

TableDialog::~TableDialog()
{
    m_editor->closeTable();
}

void TableDialog::open(Forms &forms, const TableDialogDesign &design)
{
    if (auto *dialog = forms.show<TableDialog>(design.name))
        dialog->ui.Command1->setFocus();
}

void TableDialog::ok()
{
    Eingang::Ui &main = m_eingang.ui;
    for (const TableDialogPrompt &prompt : m_design.prompts) {
        if (!prompt.field)
            continue;
        (main.*prompt.target)->setText((ui.*prompt.field)->text());
        (main.*prompt.targetCaption)->show();
    }
    Forms::bringToFront(&m_eingang);
    m_forms.unload(m_design.name);
}

} // namespace kalmero
