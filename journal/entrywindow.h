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
    // Marks the entry with the reason; false when the journal refused (the
    // journal window then says why).
    using MarkInvalid = std::function<bool(qint64 id, const QString &reason)>;

    EntryWindow(const journal::Row &row, MarkInvalid markInvalid, QWidget *journalWindow);

    // Asked before an entry is marked: "Eintrag vom 14.12.2026, 09:30 Uhr
    // als ungültig markieren? …".
    static QString markQuestion(const QString &localTime);

private:
    // Every value of the entry, each under its name, in a widget for the
    // scroll area.
    QWidget *buildValues(QWidget *scroll);
    // The reason, "Als ungültig markieren" and "Schließen".
    void buildControls(QGridLayout &controls);
    // A mark cannot be taken back: asked once, "Nein" the default.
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
