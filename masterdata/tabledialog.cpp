/*
 * Builds the four table dialogs from constant designs. Each design pairs prompts (label text,
 * bound field, table column and an optional main-window target) with a layout of places. The
 * constructor makes the controls in tab order and hands the grid, buttons and notice line to a
 * RecordEditor bound to the design's fields. OK takes the shown texts and lets the editor finish.
 * It then writes them into the main window, or emits chosen() when no prompt has a target, and
 * unloads the dialog.
 */
#include "masterdata/tabledialog.h"

#include "masterdata/dialogplace.h"
#include "masterdata/recordeditor.h"
#include "ui/kit/builders.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace kalmero {

namespace {

// The prompt labels in the order of a design.
constexpr std::array<QLabel * TableDialog::Ui::*, 4> kPromptLabels{&TableDialog::Ui::Label1, &TableDialog::Ui::Label2,
                                                                   &TableDialog::Ui::Label3, &TableDialog::Ui::Label4};

// The machine and roll dialogs: one field, and "neu" and "löschen" beside
// the grid at its right.
constexpr QRect kOnePromptPlace(8, 8, 260, 34);
constexpr QRect kOneFieldPlace(276, 12, 80, 24);
// Shared by the machine and roll designs, each of which holds a reference to it.
constexpr TableDialogPlaces kButtonsBesideGrid{
    .size = QSize(480, 330),
    .ok = QRect(284, 46, 72, 26),
    .sketch = QRect(364, 8, 108, 112),
    .notice = QRect(8, 82, 348, 40),
    .grid = QRect(8, 128, 352, 194),
    .neu = QRect(368, 128, 104, 28),
    .loeschen = QRect(368, 162, 104, 28),
};

// The measuring-tool dialog: two fields and a note, and the buttons below
// the grid's left and right ends.
constexpr TableDialogPlaces kButtonsBelowGrid{
    .size = QSize(480, 404),
    .ok = QRect(284, 92, 72, 26),
    .sketch = QRect(364, 8, 108, 110),
    .notice = QRect(8, 124, 464, 30),
    .grid = QRect(8, 158, 464, 200),
    .neu = QRect(8, 366, 104, 28),
    .loeschen = QRect(368, 366, 104, 28),
};

constexpr TableDialogPrompt kMachinePrompts[]{
    {.text = "Bitte Abstand der unteren Wellen Mitte-Mitte in mm. eingeben:",
     .place = kOnePromptPlace,
     .field = &TableDialog::Ui::maschine,
     .fieldName = "maschine",
     .fieldPlace = kOneFieldPlace,
     .column = "Abstand",
     .target = &Eingang::Ui::txtmas,
     .targetCaption = &Eingang::Ui::lbmas},
};

constexpr TableDialogPrompt kRollPrompts[]{
    {.text = "Inneren Radius der Biegerollen in mm.:",
     .place = kOnePromptPlace,
     .field = &TableDialog::Ui::rolle,
     .fieldName = "rolle",
     .fieldPlace = kOneFieldPlace,
     .column = "Radius",
     .target = &Eingang::Ui::txtrolle,
     .targetCaption = &Eingang::Ui::lbrolle},
};

// The third entry is a note: it takes Label3 but has no field, so it is skipped when binding and
// in ok().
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

// The material dialog: four fields, the designation wider, and the
// buttons below the grid's left and right ends.
constexpr TableDialogPlaces kFourFieldsBelowGrid{
    .size = QSize(480, 442),
    .ok = QRect(284, 130, 72, 26),
    .sketch = QRect(364, 8, 108, 118),
    .notice = QRect(8, 162, 464, 30),
    .grid = QRect(8, 196, 464, 200),
    .neu = QRect(8, 404, 104, 28),
    .loeschen = QRect(368, 404, 104, 28),
};

// No prompt has a target, so OK on this design emits chosen() with four texts instead of filling
// the main window. The designation is the only text field.
constexpr TableDialogPrompt kGradePrompts[]{
    {.text = "Bezeichnung des Werkstoffs:",
     .place = QRect(8, 8, 200, 24),
     .field = &TableDialog::Ui::werkstoff,
     .fieldName = "werkstoff",
     .fieldPlace = QRect(214, 8, 142, 24),
     .column = "Bezeichnung",
     .textField = true},
    {.text = "Mindeststreckgrenze in N/mm²:",
     .place = QRect(8, 38, 260, 24),
     .field = &TableDialog::Ui::streckgrenze,
     .fieldName = "streckgrenze",
     .fieldPlace = QRect(276, 38, 80, 24),
     .column = "Streckgrenze"},
    {.text = "Elastizitätsmodul in N/mm²:",
     .place = QRect(8, 68, 260, 24),
     .field = &TableDialog::Ui::emodul,
     .fieldName = "emodul",
     .fieldPlace = QRect(276, 68, 80, 24),
     .column = "E-Modul"},
    {.text = "Verfestigungsmodul in N/mm²:",
     .place = QRect(8, 98, 260, 24),
     .field = &TableDialog::Ui::verfestigung,
     .fieldName = "verfestigung",
     .fieldPlace = QRect(276, 98, 80, 24),
     .column = "Verfestigungsmodul"},
};

} // namespace

// TableDialog keeps a reference to its design, and the design keeps a reference to its places, so
// both must outlive every dialog. These globals and constants do.
const TableDialogDesign machineDialog{Window::frmmas,           "Maschine",        machineTable, kMachinePrompts,
                                      ":/sketches/machine.svg", kButtonsBesideGrid};
const TableDialogDesign rollDialog{Window::frmrol,        "Walzen",          rollTable, kRollPrompts,
                                   ":/sketches/roll.svg", kButtonsBesideGrid};
const TableDialogDesign toolDialog{Window::frmwkz,        "Werkzeug",       toolTable, kToolPrompts,
                                   ":/sketches/tool.svg", kButtonsBelowGrid};
const TableDialogDesign gradeDialog{Window::frmwst, "Werkstoffe",           gradeTable,
                                    kGradePrompts,  ":/sketches/grade.svg", kFourFieldsBelowGrid};

TableDialog::TableDialog(const TableDialogDesign &design, Eingang &eingang, Forms &forms)
    : DialogWindow(design.name, design.caption, dialogPlace(design.places.size), look::dialogBlue)
    , m_design(design)
    , m_eingang(eingang)
    , m_forms(forms)
{
    // Made in tab order: OK takes the focus when the dialog opens.
    ui.Command1 = addOkButton(this, design.places.ok);
    // Prompts map to kPromptLabels by index, so a design holds at most four prompts. at() throws
    // for a fifth.
    for (std::size_t i = 0; i < design.prompts.size(); ++i) {
        const TableDialogPrompt &prompt = design.prompts[i];
        // Named by position from one: the tool note, the third prompt, becomes "Label3".
        const QByteArray labelName = "Label" + QByteArray::number(qulonglong(i + 1));
        ui.*kPromptLabels.at(i) = addLabel(this, labelName.constData(), prompt.text, prompt.place, LabelLines::Wrapped);
        if (prompt.field)
            ui.*prompt.field = addInputField(this, prompt.fieldName, prompt.fieldPlace);
        // Only text fields are emptied and left-aligned; number fields keep what addInputField
        // gives them.
        if (prompt.field && prompt.textField) {
            (ui.*prompt.field)->clear();
            (ui.*prompt.field)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    ui.Image1 = addSketch(this, design.sketch, design.places.sketch);
    ui.lbmeldung = addNoticeLine(this, design.places.notice);
    ui.DataGrid1 = addGrid(this, design.places.grid);
    ui.neu = addButton(this, "neu", "neu", design.places.neu);
    ui.loeschen = addButton(this, "loeschen", "löschen", design.places.loeschen);

    // Made after every control it takes; the bindings then follow in the design's prompt order.
    m_editor
        = new RecordEditor(design.table(), forms, m_eingang, this, ui.DataGrid1, ui.neu, ui.loeschen, ui.lbmeldung);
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
    // Focus is set only when show() returns a dialog.
    if (auto *dialog = forms.show<TableDialog>(design.name))
        dialog->ui.Command1->setFocus();
}

void TableDialog::ok()
{
    // The fields as shown at the click, passed on once what is pending is
    // saved: a save shows the value as stored (12,5 for 12,50).
    QStringList fields;
    // Only prompts with a field add a text, so the list is indexed by field, not by prompt. For
    // the tool design it holds bruecke and abzug.
    for (const TableDialogPrompt &prompt : m_design.prompts)
        if (prompt.field)
            fields << (ui.*prompt.field)->text();
    m_editor->finish([this, fields] {
        Eingang::Ui &main = m_eingang.ui;
        bool toMain = false;
        int i = 0;
        for (const TableDialogPrompt &prompt : m_design.prompts) {
            if (!prompt.field)
                continue;
            // Taken before the target check, so a field without a target still uses up its slot
            // and the later fields stay aligned.
            const QString &shown = fields.at(i++);
            if (!prompt.target)
                continue;
            // One prompt with a target is enough to send the values to the main window and not
            // through chosen().
            toMain = true;
            (main.*prompt.target)->setText(shown);
            (main.*prompt.targetCaption)->show();
        }
        if (toMain)
            Forms::bringToFront(&m_eingang);
        else
            emit chosen(fields);
        // Reached on both paths, after the main window or chosen() has had the captured texts.
        m_forms.unload(m_design.name);
    });
}

} // namespace kalmero
