#pragma once

#include "tablefile.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kalmero {

class RecordSet;

// The record-editing arrangement the machine, roll and measuring-tool
// dialogs share: the table opened when the dialog is made, the grid listing
// it, the input fields bound to fields of the current record, "neu" and
// "löschen", and a line that says when the file cannot be used.
class RecordEditor : public QObject
{
    Q_OBJECT

public:
    RecordEditor(const TableLayout &layout, QTableView *grid, QPushButton *neu, QPushButton *loeschen, QLabel *notice,
                 QObject *parent);
    ~RecordEditor() override;

    RecordSet *recordSet() const { return m_records; }

    // The field shows the value of the current record and hands what is
    // typed into it back to the record. It keeps its initial text while no
    // table is open and for an empty table, and is empty once no record is
    // current after a deletion.
    void bind(QLineEdit *field, const QString &fieldName);

    // The click of "neu": the current record is saved, an empty one is
    // appended and the grid takes the focus for typing into it.
    void neu();
    // The click of "löschen": the current record is saved, then deleted.
    void loeschen();
    // Saves what is pending and releases the file; the dialog is unloaded.
    void closeTable();

private:
    struct Binding
    {
        QPointer<QLineEdit> field;
        int column;
    };

    void followCurrentRecord();
    void showProblem(const QString &problem);

    RecordSet *m_records;
    QDataWidgetMapper *m_mapper;
    QPointer<QTableView> m_grid;
    QPointer<QLabel> m_notice;
    QList<Binding> m_bindings;
    bool m_mapped = false;
};

} // namespace kalmero
