#include "masterdata/recordeditor.h"

#include "masterdata/recordset.h"
#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QDataWidgetMapper>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>

#include <limits>

namespace kalmero {

namespace {

// A line edit cuts what it shows at 32,767 characters unless told otherwise,
// and a cut text handed back would cut the stored one.
constexpr int kAnyLength = std::numeric_limits<int>::max();

// The editor of a grid cell takes a text of any length and hands it back
// only when the operator typed into it.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(kAnyLength);
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && !line->isModified())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

RecordEditor::RecordEditor(const TableLayout &layout, Forms &forms, Eingang &eingang, QWidget *dialog, QTableView *grid,
                           QPushButton *neu, QPushButton *loeschen, QLabel *notice)
    : QObject(dialog)
    , m_forms(forms)
    , m_eingang(eingang)
    , m_dialog(dialog)
    , m_records(new RecordSet(layout, this, RecordSet::Answers::Posted))
    , m_mapper(new QDataWidgetMapper(this))
    , m_grid(grid)
    , m_notice(notice)
{
    m_mapper->setModel(m_records);
    // Fields hand over only what the operator typed, when the record is saved.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);

    // Set before the model, so that a table of a million rows does not
    // resize its header row by row.
    grid->verticalHeader()->setDefaultSectionSize(20);
    // The grid's current row is the record set's current record.
    grid->setModel(m_records);
    QItemSelectionModel *viewSelection = grid->selectionModel();
    grid->setSelectionModel(m_records->selectionModel());
    delete viewSelection;
    auto *cells = new CellDelegate(grid);
    grid->setItemDelegate(cells);
    connect(cells, &QAbstractItemDelegate::commitData, this, [this] { m_editedInGrid = true; });
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->viewport()->installEventFilter(this);

    connect(m_records->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordEditor::followCurrentRecord);
    // Text typed into a bound field belongs to the record before it is saved,
    // also when the field still has the focus.
    connect(m_records, &RecordSet::aboutToSave, this, &RecordEditor::submitEdits);
    connect(m_records, &RecordSet::problemChanged, this, &RecordEditor::showProblem);
    connect(m_records, &RecordSet::opened, this, &RecordEditor::opened);
    // A failed save is remembered by the main window, which outlives the
    // dialog: "Ende" tells it once, also after the dialog is gone.
    connect(m_records, &RecordSet::saveFailed, &eingang, &Eingang::saveFailed);
    connect(m_records, &RecordSet::writingChanged, this, &RecordEditor::followWriting);
    connect(neu, &QPushButton::clicked, this, &RecordEditor::neu);
    connect(loeschen, &QPushButton::clicked, this, &RecordEditor::loeschen);
    showProblem(m_records->problem());

    // The table is closed when the dialog is unloaded, not only when the
    // window is deleted later.
    connect(&forms, &Forms::unloaded, this, [this, name = dialog->objectName()](Window unloaded) {
        if (windowName(unloaded) == name)
            this->unloaded();
    });
    forms.setEndQuery(dialog, [this] { return mayEnd(); });
}

RecordEditor::~RecordEditor()
{
    closeTable();
    if (m_grid)
        m_grid->setModel(nullptr);
}

void RecordEditor::bind(QLineEdit *field, const QString &fieldName)
{
    field->setMaxLength(kAnyLength);
    // What was typed shows in the grid as soon as the operator leaves the field.
    connect(field, &QLineEdit::editingFinished, this, &RecordEditor::submitEdits);
    const Binding binding{field, fieldName, m_records->fieldIndex(fieldName)};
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
    // The grid scrolls the new current row into view by itself.
    if (m_grid)
        m_grid->setFocus();
}

void RecordEditor::loeschen()
{
    m_records->update();
    m_records->deleteCurrent();
}

void RecordEditor::finish(std::function<void()> close)
{
    if (m_finishing)
        return;
    m_finishing = true;
    // What OK passes on is what the fields show now.
    followWriting();
    m_records->savePending([this, close = std::move(close)](bool saved) {
        const QString problem = m_records->problem();
        m_records->discard();
        close();
        // The dialog and its line are gone.
        if (!saved)
            m_eingang.notice(problem);
        // An "Ende" that waited for the dialog to close goes on.
        if (m_endAfterClose && saved && noticeShown() == m_noticeAtEnde)
            m_eingang.ende();
    });
}

bool RecordEditor::closeTable()
{
    return m_records->close();
}

bool RecordEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A click where no row is (below the last one) would take the highlight
    // from the current record; the grid only takes the focus, which the
    // application gave it before the click arrives here.
    // The type is asked first: the grid is not touched while it is being
    // destroyed and its viewport still sends events.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && m_grid && watched == m_grid->viewport()
        && !m_grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid())
        return true;
    return QObject::eventFilter(watched, event);
}

void RecordEditor::opened()
{
    for (Binding &b : m_bindings)
        b.column = m_records->fieldIndex(b.fieldName);
    // The row numbers are as wide at once as the last one will be: a header
    // that widens while a large table is taken into the list lays all its
    // rows out again each time.
    if (m_grid) {
        QHeaderView *rows = m_grid->verticalHeader();
        QStyleOptionHeader option;
        option.initFrom(rows);
        option.text = QString::number(m_records->storedCount() + 1);
        rows->setMinimumWidth(
            rows->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), rows).width());
    }
    followCurrentRecord();
}

void RecordEditor::followCurrentRecord()
{
    // Asked afresh: saving the record left behind may have taken a row out.
    const int row = m_records->currentRow();
    if (row < 0) {
        if (m_mapped) {
            m_mapper->clearMapping();
            m_mapped = false;
            // Emptied, not typed: clearing a line edit marks it as modified,
            // and the next record chosen would take the empty text.
            for (const Binding &b : std::as_const(m_bindings))
                if (b.field) {
                    b.field->clear();
                    b.field->setModified(false);
                }
        }
        return;
    }
    if (!m_mapped) {
        // What the operator typed while the table was still opening belongs
        // to the first record shown, not under it. Once a record was shown,
        // a click on a row only chooses it: what was typed while none was
        // current belonged to no record.
        QList<QPair<QLineEdit *, QString>> typed;
        for (const Binding &b : std::as_const(m_bindings))
            if (b.field && b.column >= 0) {
                if (b.field->isModified() && !m_shownRecord)
                    typed.append({b.field, b.field->text()});
                b.field->setModified(false);
                m_mapper->addMapping(b.field, b.column);
            }
        m_mapped = true;
        m_shownRecord = true;
        m_mapper->setCurrentIndex(row);
        for (const auto &[field, text] : std::as_const(typed)) {
            field->setText(text);
            field->setModified(true);
        }
        return;
    }
    m_mapper->setCurrentIndex(row);
    followWriting();
}

QString RecordEditor::noticeShown() const
{
    QWidget *notice = m_forms.find(Window::hinweis);
    QWidget *line = notice ? notice->findChild<QWidget *>(QStringLiteral("hinweis")) : nullptr;
    return line ? line->property("text").toString() : QString();
}

void RecordEditor::followWriting()
{
    // A save the operator starts since (another row, "neu", OK) makes the
    // next "Ende" save again.
    if (m_records->isWriting() && !m_endWaiting) {
        m_failureToldAtEnde = false;
        m_editedInGrid = false;
    }
    const bool writing = m_finishing || m_records->isWriting(m_records->currentRow());
    for (const Binding &b : std::as_const(m_bindings))
        if (b.field && b.field->isReadOnly() != writing)
            b.field->setReadOnly(writing);
}

bool RecordEditor::typedSinceFailure() const
{
    for (const Binding &b : m_bindings)
        if (b.field && b.field->isModified())
            return true;
    // Handed to the record already (a field left, the grid clicked), unless
    // they are those the failed save kept as typed.
    return m_editedInGrid || (m_records->hasPendingEdits() && !m_keptAtFailure);
}

void RecordEditor::submitEdits()
{
    // The record the fields show, which may no longer be the current one
    // when the operator has just chosen another row.
    const int row = m_mapper->currentIndex();
    if (!m_mapped || row < 0)
        return;
    for (const Binding &b : std::as_const(m_bindings)) {
        // Showing a value resets the flag; only typing sets it.
        if (!b.field || b.column < 0 || !b.field->isModified())
            continue;
        b.field->setModified(false);
        m_records->setData(m_records->index(row, b.column), b.field->text());
    }
}

void RecordEditor::showProblem(const QString &problem)
{
    if (!m_notice)
        return;
    m_notice->setText(problem);
    m_notice->setVisible(!problem.isEmpty());
}

void RecordEditor::unloaded()
{
    // Unloaded otherwise than by OK (at the program's end), what is still
    // pending is handed to the table's thread; nobody is left to wait.
    if (!m_finishing)
        closeTable();
}

bool RecordEditor::mayEnd()
{
    // OK closes the dialog once its save has answered; "Ende" goes on then.
    if (m_finishing) {
        if (!m_endAfterClose)
            m_noticeAtEnde = noticeShown();
        m_endAfterClose = true;
        return false;
    }
    // A failed save told at an "Ende" lets the next one end without saving,
    // as its notice says: a server that hangs would otherwise take every
    // "Ende" for a new save that fails again.
    if (m_failureToldAtEnde && !typedSinceFailure())
        return true;
    m_failureToldAtEnde = false;
    submitEdits();
    if (!m_records->isWriting() && !m_records->hasPendingEdits())
        return true;
    // The save is asked for once, and "Ende" goes on when it is in.
    if (m_endWaiting)
        return false;
    m_endWaiting = true;
    m_records->savePending([this, before = noticeShown()](bool saved) {
        m_endWaiting = false;
        if (saved) {
            // Asked again, unless another window has told something at this
            // "Ende", which waits to be read.
            if (noticeShown() == before)
                m_eingang.ende();
            return;
        }
        // The failure has joined those the main window tells at "Ende" (see
        // Eingang::saveFailed): asked again, "Ende" tells it and stays open.
        m_failureToldAtEnde = true;
        m_keptAtFailure = m_records->hasPendingEdits();
        if (m_dialog)
            Forms::bringToFront(m_dialog);
        m_eingang.ende();
    });
    return false;
}

} // namespace kalmero
