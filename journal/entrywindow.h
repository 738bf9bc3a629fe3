#pragma once

#include "journal/journalmodel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kalmero {

// One entry of the journal, whole, in a window of its own in front of the
// journal window and closed with it; there it can be marked "ungültig".
class EntryWindow : public QWidget
{
    Q_OBJECT

public:
    // Marks the entry with the reason and returns at once; answered then
    // tells whether the journal stored it (when not, the journal window says
    // why).
    using MarkInvalid
        = std::function<void(qint64 id, const QString &reason, std::function<void(bool stored)> answered)>;

    EntryWindow(const journal::Row &row, MarkInvalid markInvalid, QWidget *journalWindow);

    // Asked before an entry is marked: "Eintrag vom 14.12.2026, 09:30 Uhr
    // als ungültig markieren? …".
    static QString markQuestion(const QString &localTime);

protected:
    // Escape closes the window, as "Schließen" does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Every value of the entry, each under its name, in a widget for the
    // scroll area.
    QWidget *buildValues(QWidget *scroll);
    // The reason, "Als ungültig markieren" and "Schließen".
    void buildControls(QGridLayout &controls);
    // A mark cannot be taken back: asked once, "Nein" the default. The
    // question is a child of this window, so that it stands in front of it.
    void askAndMark();
    // On the journal's screen whole, title bar included: no higher than the
    // screen leaves room for, beside the journal where it fits.
    void placeBeside(const QWidget &journalWindow);

    const journal::Row m_row;
    const MarkInvalid m_markInvalid;
    QLabel *m_invalid = nullptr;
    QLineEdit *m_reason = nullptr;
    QPushButton *m_mark = nullptr;
};

} // namespace kalmero
