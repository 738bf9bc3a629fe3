#pragma once

#include "masterdata/tablefile.h"
#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"
#include "ui/main/eingang.h"

#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <span>

class QLabel;
class QPushButton;
class QTableView;

namespace kalmero {

class Forms;
class RecordEditor;
class TextBox;
struct TableDialogDesign;

// The machine, roll, measuring-tool and material dialogs, each made from its
// design: it lists and edits its one table, and its OK writes the bound
// fields into the main window's master-data fields, or hands them on
// (chosen()) where a design names no field of the main window; it touches
// nothing else.
class TableDialog : public DialogWindow
{
    Q_OBJECT

public:
    TableDialog(const TableDialogDesign &design, Eingang &eingang, Forms &forms);
    ~TableDialog() override;

    // The controls by their names; those a design does not have stay null.
    struct Ui
    {
        QPushButton *Command1 = nullptr;
        QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
        TextBox *maschine = nullptr, *rolle = nullptr, *bruecke = nullptr, *abzug = nullptr;
        TextBox *werkstoff = nullptr, *streckgrenze = nullptr, *emodul = nullptr, *verfestigung = nullptr;
        QLabel *Image1 = nullptr, *lbmeldung = nullptr;
        QTableView *DataGrid1 = nullptr;
        QPushButton *neu = nullptr, *loeschen = nullptr;
    } ui;

    // The click of the main window's button that opens the dialog: shows it
    // and puts the focus on OK.
    static void open(Forms &forms, const TableDialogDesign &design);
    // "OK": each bound field as shown at the click into the main window, in
    // the order of the design, then closes; both once what is pending has
    // been saved, or told as not saved.
    void ok();

signals:
    // "OK" of a design that fills no field of the main window: the bound
    // fields as shown, in the order of the design.
    void chosen(const QStringList &fields);

private:
    const TableDialogDesign &m_design;
    Eingang &m_eingang;
    Forms &m_forms;
    RecordEditor *m_editor;
};

// One line of prompt text, named Label1, Label2, … in the order of its
// design, and the input field beside it: the table field it is bound to and
// the main-window field and caption its OK fills. A note has no field.
struct TableDialogPrompt
{
    const char *text;
    QRect place;
    TextBox *TableDialog::Ui::*field = nullptr;
    const char *fieldName = nullptr;
    QRect fieldPlace = {};
    const char *column = nullptr;
    TextBox *Eingang::Ui::*target = nullptr;
    QLabel *Eingang::Ui::*targetCaption = nullptr;
    // The field takes a text (a designation) rather than a number: it starts
    // empty and stands left-aligned.
    bool textField = false;
};

// The size of a table dialog and the places of its controls other than the
// prompts, in pixels.
struct TableDialogPlaces
{
    QSize size;
    QRect ok;
    QRect sketch;
    QRect notice;
    QRect grid;
    QRect neu;
    QRect loeschen;
};

// What sets one table dialog apart: window name, caption, table, prompts,
// sketch and places.
struct TableDialogDesign
{
    Window name;
    const char *caption;
    TableLayout (*table)();
    std::span<const TableDialogPrompt> prompts;
    const char *sketch;
    const TableDialogPlaces &places;
};

// "Maschine": the shaft distance of maschine.mdb.
extern const TableDialogDesign machineDialog;
// "Walzen": the inner roll radius of walzen.mdb.
extern const TableDialogDesign rollDialog;
// "Werkzeug": the bridge width and deduction of test.mdb.
extern const TableDialogDesign toolDialog;
// "Werkstoffe": designation, minimum yield strength and modulus of
// werkstoffe.sqlite, handed to the springback window.
extern const TableDialogDesign gradeDialog;

} // namespace kalmero
