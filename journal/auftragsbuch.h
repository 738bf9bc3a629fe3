#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kalmero {

class Forms;

namespace journal {
class Journal;
class JournalModel;
struct ExportResult;
struct Row;
} // namespace journal

// The window "Auftragsbuch": the entries of the job journal, newest first,
// found again by machine, roll, material, kind, order number and date,
// exported for a spreadsheet, each shown whole on a double click. Entries are
// never changed; one that was mistyped can be marked "ungültig" with a reason.
// Unlike the other dialogs it can be made larger (a journal has many columns
// and rows), and it opens at the size and place it was left at.
class Auftragsbuch : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::Auftragsbuch;

    Auftragsbuch(journal::Journal &journal, Forms &forms);
    ~Auftragsbuch() override;

    struct Ui
    {
        QLineEdit *maschine, *rolle, *material, *auftrag;
        QComboBox *art;
        QCheckBox *zeitraum;
        QDateEdit *von, *bis;
        QTableView *eintraege;
        QLabel *anzahl;
        QLabel *lbmeldung;
        QPushButton *exportieren, *schliessen;
    } ui;

    journal::JournalModel &model() { return *m_model; }

    // "Exportieren…": the system's file dialog, then the file; while an
    // export runs, the button says "Abbrechen" and cancels it.
    void exportieren();
    // What "Exportieren…" does once a file is chosen: starts the export and
    // returns at once, false when one runs already. The line says how far it
    // has come, and exportEnded() tells how it ended; the window then says
    // what was written, or why nothing was.
    bool exportTo(const QString &path);
    // Stops the export running; nothing of it is left behind.
    void cancelExport();
    // The entry of the row, whole, in a window of its own; there it can be
    // marked "ungültig".
    QWidget *showEntry(int row);
    // Marks the entry and returns at once; answered is called with whether
    // it was stored, and when the journal refused, the window says why.
    void markInvalid(qint64 id, const QString &reason, std::function<void(bool stored)> answered);

    // The columns as the view shows them, left to right: the time and the
    // kind, then what a foreman looks for (radius, infeed, reading, radius
    // reached, correction, the mark), then the rest. The model keeps its
    // column numbers.
    static QList<int> shownColumnOrder();

signals:
    // The export has ended: written whole, or not at all.
    void exportEnded(bool written);

protected:
    // The entry shown whole goes with the journal; the window's size and
    // place are kept for the next time.
    void hideEvent(QHideEvent *event) override;
    // The table grows with the window; the line and the buttons stay below it.
    void resizeEvent(QResizeEvent *event) override;

private:
    // The steps of building the window, in their order.
    void buildFilterRows();
    void buildTable();
    void buildCountNoticeAndButtons();
    void orderColumns();
    void connectControls();
    void connectJournal();

    void applyFilter();
    void updateCount();
    void showProblem(const QString &line = QString());
    void exportDone(const QString &path, const journal::ExportResult &result);

    journal::Journal &m_journal;
    Forms &m_forms;
    journal::JournalModel *m_model = nullptr;
    QPointer<QWidget> m_entryView;
    QString m_lastProblem;
    // What the window waits for (an export, a mark), shown before the rest.
    QString m_waiting;
    // The entries counted when the export began, and the marks still to answer.
    int m_exportCount = 0;
    int m_marking = 0;
    // What the last export wrote, shown while nothing went wrong since.
    QString m_lastExport;
};

} // namespace kalmero
