#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QPointer>
#include <QString>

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
struct Row;
} // namespace journal

// The window "Auftragsbuch": the entries of the job journal, newest first,
// found again by machine, roll, material, kind, order number and date,
// exported for a spreadsheet, each shown whole on a double click. Entries are
// never changed; one that was mistyped can be marked "ungültig" with a reason.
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

    // "Exportieren…": the system's file dialog, then the file.
    void exportieren();
    // What "Exportieren…" does once a file is chosen; false when it failed,
    // and the window then says why.
    bool exportTo(const QString &path);
    // The entry of the row, whole, in a window of its own; there it can be
    // marked "ungültig".
    QWidget *showEntry(int row);
    // Marks the entry; false when the journal refused, and the window says why.
    bool markInvalid(qint64 id, const QString &reason);

protected:
    // The entry shown whole goes with the journal.
    void hideEvent(QHideEvent *event) override;

private:
    void applyFilter();
    void updateCount();
    void showProblem(const QString &line = QString());

    journal::Journal &m_journal;
    Forms &m_forms;
    journal::JournalModel *m_model = nullptr;
    QPointer<QWidget> m_entryView;
    QString m_lastProblem;
};

} // namespace kalmero
