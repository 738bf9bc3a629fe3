/*
 * Shows one journal row in a dialog beside the journal window, where it can be marked invalid. The
 * constructor builds the scrolling values, then the reason field and buttons, then places the
 * window on the journal's screen. Marking asks once, locks the controls and hands the id and
 * trimmed reason to the MarkInvalid callback. The "Ungültig" line changes when the answer comes,
 * which may be after the self-deleting window has closed.
 */
#include "journal/entrywindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kalmero {

namespace {

// The size wanted; placeBeside shrinks it to what the screen leaves.
constexpr QSize kSize(460, 600);
// Room for the window manager's title bar above the window, and for its
// frame on the other sides.
constexpr int kTitleBarRoom = 30, kFrameRoom = 10;

} // namespace

EntryWindow::EntryWindow(const journal::Row &row, MarkInvalid markInvalid, QWidget *journalWindow)
    // A dialog, so that the window manager keeps it in front of the journal.
    : QWidget(journalWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_row(row)
    , m_markInvalid(std::move(markInvalid))
{
    setObjectName("eintrag");
    setWindowTitle(QStringLiteral("Eintrag"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The values scroll when the screen is lower than the window; the reason
    // and the buttons stay in sight below them.
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName("werte");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildValues(scroll));
    outer->addWidget(scroll, 1);
    auto *controls = new QGridLayout;
    outer->addLayout(controls);
    buildControls(*controls);
    // journalWindow is dereferenced here, so it must not be null.
    placeBeside(*journalWindow);
}

QString EntryWindow::markQuestion(const QString &localTime)
{
    return QStringLiteral("Eintrag vom %1 als ungültig markieren? Das lässt sich nicht zurücknehmen.").arg(localTime);
}

QWidget *EntryWindow::buildValues(QWidget *scroll)
{
    auto *values = new QWidget(scroll);
    auto *grid = new QGridLayout(values);
    int line = 0;
    // Each call adds one grid line, the caption on the left and the selectable, wrapped value on
    // the right under the given object name; it returns the value label so the "Ungültig" line can
    // be changed later.
    const auto add = [&](const QString &caption, const QString &value, const char *name) {
        auto *label = new QLabel(caption + QLatin1Char(':'), values);
        auto *shown = new QLabel(value, values);
        shown->setObjectName(name);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        grid->addWidget(label, line, 0);
        grid->addWidget(shown, line, 1);
        ++line;
        return shown;
    };
    add(QStringLiteral("Zeit"), m_row.localTime(), "zeit");
    add(QStringLiteral("Art"), m_row.kind, "art");
    add(QStringLiteral("Auftrag"), m_row.order, "auftrag");
    for (int i = 0; i < journal::kQuantityCount; ++i) {
        const auto quantity = journal::Quantity(i);
        // The value as the field showed it, and the number read from it where
        // that reads differently.
        QString value = m_row.texts[i];
        // A field with no number shows its text alone; the number follows in brackets only where
        // value() reads differently from the text.
        if (!m_row.numbers[i].isNull() && m_row.value(quantity) != value)
            value += QStringLiteral(" (") + m_row.value(quantity) + QLatin1Char(')');
        add(QString::fromUtf8(journal::quantityColumn(quantity).title), value,
            journal::quantityColumn(quantity).column);
    }
    m_invalid = add(QStringLiteral("Ungültig"), m_row.isInvalid() ? m_row.invalidReason : QStringLiteral("nein"),
                    "ungueltig");
    // The stretch below the last line keeps the values at the top when the scroll area is taller
    // than they are.
    grid->setRowStretch(line, 1);
    return values;
}

void EntryWindow::buildControls(QGridLayout &controls)
{
    m_reason = new QLineEdit(this);
    m_reason->setObjectName("grund");
    m_reason->setPlaceholderText(QStringLiteral("Grund, z. B. Messwert vertippt"));
    m_reason->setMaxLength(200);
    m_mark = new QPushButton(QStringLiteral("Als ungültig markieren"), this);
    m_mark->setObjectName("markieren");
    // The button stays off until a non-blank reason is typed, and it stays off for an entry
    // already invalid, since the textChanged check also asks isInvalid().
    m_mark->setEnabled(false);
    m_reason->setEnabled(!m_row.isInvalid());
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName("schliessen");
    controls.addWidget(m_reason, 0, 0, 1, 2);
    controls.addWidget(m_mark, 1, 0);
    controls.addWidget(close, 1, 1);
    connect(m_reason, &QLineEdit::textChanged, m_mark,
            [this] { m_mark->setEnabled(!m_row.isInvalid() && !m_reason->text().trimmed().isEmpty()); });
    connect(m_mark, &QPushButton::clicked, this, &EntryWindow::askAndMark);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void EntryWindow::askAndMark()
{
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Als ungültig markieren"), markQuestion(m_row.localTime()),
                    QMessageBox::NoButton, this);
    ask.setObjectName("rueckfrage");
    QPushButton *yes = ask.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton *no = ask.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    yes->setObjectName("ja");
    no->setObjectName("nein");
    // Enter and Escape both pick "Nein"; anything but a click on "Ja" leaves the entry as it is.
    ask.setDefaultButton(no);
    ask.setEscapeButton(no);
    ask.exec();
    if (ask.clickedButton() != yes)
        return;
    // Nothing to change while the journal stores the mark, and "Ungültig"
    // says what the window waits for.
    const QString reason = m_reason->text().trimmed();
    m_reason->setEnabled(false);
    m_mark->setEnabled(false);
    m_invalid->setText(QStringLiteral("wird gespeichert …"));
    // The QPointer finds the window gone when it was closed before the answer; on a refusal
    // "Ungültig" goes back to "nein" and the controls open again for another try.
    m_markInvalid(m_row.id, reason, [window = QPointer<EntryWindow>(this), reason](bool stored) {
        if (!window)
            return;
        window->m_invalid->setText(stored ? reason : QStringLiteral("nein"));
        window->m_reason->setEnabled(!stored);
        window->m_mark->setEnabled(!stored);
    });
}

void EntryWindow::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape closes; with a modifier it goes to QWidget like every other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EntryWindow::placeBeside(const QWidget &journalWindow)
{
    const QRect screen = journalWindow.screen()->availableGeometry();
    // The size is capped by the available area less the frame and title room. The window goes to
    // the top right of the journal's frame plus that room, clamped on the screen; right() is one
    // short of the edge, hence the +1. On a 1920×1080 screen at 0,0 with the journal's frame
    // ending at x 1500, y 100, x becomes 1510 and is clamped to 1919+1−10−460 = 1450, and y stays
    // 130.
    const QSize size(qMin(kSize.width(), screen.width() - 2 * kFrameRoom),
                     qMin(kSize.height(), screen.height() - kTitleBarRoom - kFrameRoom));
    QPoint at = journalWindow.frameGeometry().topRight() + QPoint(kFrameRoom, kTitleBarRoom);
    at.setX(qBound(screen.left() + kFrameRoom, at.x(), screen.right() + 1 - kFrameRoom - size.width()));
    at.setY(qBound(screen.top() + kTitleBarRoom, at.y(), screen.bottom() + 1 - kFrameRoom - size.height()));
    setGeometry(QRect(at, size));
}

} // namespace kalmero
