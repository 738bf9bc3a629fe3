#pragma once

#include "masterdata/tablefile.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kalmero {

class Eingang;
class Forms;
class RecordSet;

// The record-editing arrangement the machine, roll and measuring-tool
// dialogs share: the table opened when the dialog is made, the grid listing
// it, the input fields bound to fields of the current record, "neu" and
// "löschen", and a line that says when the file cannot be used.
//
// The table goes with its dialog: the dialog's OK saves what is pending and
// closes once the save has answered, and a save that failed is then told in
// the notice, since the dialog and its line are gone. Before the program
// ends what is pending is saved: "Ende" goes on once the save has answered;
// when it fails the dialog stays open with its line and the notice says so,
// once for each failure. A record being saved takes no typing until its
// answer; the other records, "neu" and "löschen" go on meanwhile, their
// saves after it.
class RecordEditor : public QObject
{
    Q_OBJECT

public:
    RecordEditor(const TableLayout &layout, Forms &forms, Eingang &eingang, QWidget *dialog, QTableView *grid,
                 QPushButton *neu, QPushButton *loeschen, QLabel *notice);
    ~RecordEditor() override;

    RecordSet *recordSet() const { return m_records; }

    // The field shows the value of the current record and hands what the
    // operator types into it back to the record; a value nobody edited is
    // never handed back. It keeps its initial text while no table is open
    // and for an empty table, and is empty once no record is current after
    // a deletion.
    void bind(QLineEdit *field, const QString &fieldName);

    // The click of "neu": the current record is saved, an empty one is
    // appended and the grid takes the focus for typing into it.
    void neu();
    // The click of "löschen": the current record is saved, then deleted.
    void loeschen();
    // OK: what is pending is saved, then close() runs and the table is
    // released; a failed save is told in the notice. Once asked, later
    // calls do nothing.
    void finish(std::function<void()> close);
    // Saves what is pending and releases the file; false when a save failed.
    bool closeTable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        QPointer<QLineEdit> field;
        // Looked up when the table has answered its opening.
        QString fieldName;
        int column = -1;
    };

    void opened();
    void followCurrentRecord();
    void submitEdits();
    // Whether a field or the grid took typing since "Ende" told a failure.
    bool typedSinceFailure() const;
    void showProblem(const QString &problem);
    void unloaded();
    bool mayEnd();
    // The fields of a record being saved take no typing until its answer.
    void followWriting();
    // The text of the notice on the screen; empty when there is none.
    QString noticeShown() const;

    Forms &m_forms;
    // Its notice tells what the dialog's own line can no longer show.
    Eingang &m_eingang;
    QPointer<QWidget> m_dialog;
    RecordSet *m_records;
    QDataWidgetMapper *m_mapper;
    QPointer<QTableView> m_grid;
    QPointer<QLabel> m_notice;
    QList<Binding> m_bindings;
    bool m_mapped = false;
    // OK was clicked: the dialog closes once its saves have answered.
    bool m_finishing = false;
    // "Ende" waits for a save of this dialog.
    bool m_endWaiting = false;
    // The save "Ende" asked for failed and was told: the next "Ende" ends,
    // unless the operator has typed since (into a field or the grid).
    bool m_failureToldAtEnde = false;
    bool m_editedInGrid = false;
    // The failed save kept what was typed (a server that did not answer).
    bool m_keptAtFailure = false;
    // "Ende" waits for OK to close the dialog, and the notice it met.
    bool m_endAfterClose = false;
    QString m_noticeAtEnde;
    // A record has been shown in the fields since the dialog opened.
    bool m_shownRecord = false;
};

} // namespace kalmero
