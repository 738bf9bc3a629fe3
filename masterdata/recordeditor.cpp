#include "recordeditor.h"

#include "recordset.h"

#include <QDataWidgetMapper>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace kalmero {

RecordEditor::RecordEditor(const TableLayout &layout, QTableView *grid, QPushButton *neu, QPushButton *loeschen,
                           QLabel *notice, QObject *parent)
    : QObject(parent)
    , m_records(new RecordSet(layout, this))
    , m_mapper(new QDataWidgetMapper(this))
    , m_grid(grid)
    , m_notice(notice)
{
    m_mapper->setModel(m_records);

    // The grid's current row is the record set's current record.
    grid->setModel(m_records);
    QItemSelectionModel *viewSelection = grid->selectionModel();
    grid->setSelectionModel(m_records->selectionModel());
    delete viewSelection;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->verticalHeader()->setDefaultSectionSize(20);

    connect(m_records->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordEditor::followCurrentRecord);
    // Text typed into a bound field belongs to the record before it is saved,
    // also when the field still has the focus.
    connect(m_records, &RecordSet::aboutToSave, m_mapper, &QDataWidgetMapper::submit);
    connect(m_records, &RecordSet::problemChanged, this, &RecordEditor::showProblem);
    connect(neu, &QPushButton::clicked, this, &RecordEditor::neu);
    connect(loeschen, &QPushButton::clicked, this, &RecordEditor::loeschen);
    showProblem(m_records->problem());
}

RecordEditor::~RecordEditor()
{
    closeTable();
    if (m_grid)
        m_grid->setModel(nullptr);
}

void RecordEditor::bind(QLineEdit *field, const QString &fieldName)
{
    const Binding binding{field, m_records->fieldIndex(fieldName)};
    m_bindings << binding;
    if (m_mapped && binding.column >= 0)
        m_mapper->addMapping(field, binding.column);
    followCurrentRecord();
}

void RecordEditor::neu()
{
    // Each step runs whether or not the one before it succeeded.
    m_records->update();
    m_records->addNew();
    if (m_grid)
        m_grid->setFocus();
}

void RecordEditor::loeschen()
{
    m_records->update();
    m_records->deleteCurrent();
}

void RecordEditor::closeTable()
{
    m_records->close();
}

void RecordEditor::followCurrentRecord()
{
    // Asked afresh: saving the record left behind may have taken a row out.
    const int row = m_records->currentRow();
    if (row < 0) {
        if (m_mapped) {
            m_mapper->clearMapping();
            m_mapped = false;
            for (const Binding &b : std::as_const(m_bindings))
                if (b.field)
                    b.field->clear();
        }
        return;
    }
    if (!m_mapped) {
        for (const Binding &b : std::as_const(m_bindings))
            if (b.field && b.column >= 0)
                m_mapper->addMapping(b.field, b.column);
        m_mapped = true;
    }
    m_mapper->setCurrentIndex(row);
}

void RecordEditor::showProblem(const QString &problem)
{
    if (!m_notice)
        return;
    m_notice->setText(problem);
    m_notice->setVisible(!problem.isEmpty());
}

} // namespace kalmero
