#pragma once

// The operator's input delay, measured from inside the process: a key is put
// into the toolkit's queue of window-system input every few milliseconds,
// where a real key press from the X server lands, and timed to its handling.
// A wait that spins the event loop without the operator's input
// (processEvents with ExcludeUserInputEvents) draws the screen and runs the
// timers, so a timer on the GUI thread ticks on through it; only input queued
// the way real input is queued shows that the keys waited. A key posted to a
// widget as an event would not: posted events are sent in such a loop too.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// The toolkit's door for input from the window system, which its platform
// plugins use. Its header comes only with the toolkit's private development
// files, so the one function needed is declared here as the library exports it.
class QWindowSystemInterface
{
public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow *window, ulong timestamp, QEvent::Type type, int key,
                               Qt::KeyboardModifiers modifiers, const QString &text, bool autorepeat, ushort count);
};

namespace inputdelay {

// Watches the GUI thread from the moment it is made: how long any event held
// it (a timer's longest pause), and how long a key waited from its arrival in
// the toolkit's queue until it was handled. The keys go to a window of the
// probe's own that is never shown, so the program sees none of them; none is
// queued while a modal window would block them.
class Probe : public QObject
{
public:
    explicit Probe(int intervalMs = 4)
    {
        m_target.setObjectName(QStringLiteral("eingabeprobe"));
        m_target.setAttribute(Qt::WA_NativeWindow);
        m_target.winId();
        m_target.installEventFilter(this);
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    // Handles what is still queued and stops: the keys not handled by then
    // were dropped by a modal window, not held.
    void finish()
    {
        tick();
        m_timer.stop();
        QCoreApplication::processEvents();
        m_dropped += m_posted - m_handled;
        m_posted = m_handled;
    }
    // The longest any event held the GUI thread, in ms.
    double longestHoldMs() const { return m_longestHold / 1e6; }
    // The longest a key waited to be handled, in ms: a key queued as an
    // event began to hold the GUI thread waits that out too, and the probe
    // queues none while it is held.
    double longestInputDelayMs() const { return std::max(m_longestDelay, m_longestHold) / 1e6; }
    // The keys handled, to tell a measurement from none.
    int handled() const { return m_handled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_target || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != kKey)
            return false;
        // The timestamp is the moment it was queued, in µs of the probe's clock.
        m_longestDelay = std::max(m_longestDelay, m_clock.nsecsElapsed() - qint64(key->timestamp()) * 1000);
        ++m_handled;
        return true;
    }

private:
    static constexpr int kKey = Qt::Key_F35;

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestHold = std::max(m_longestHold, now - m_last);
        m_last = now;
        if (QApplication::activeModalWidget() || !m_target.windowHandle())
            return;
        ++m_posted;
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            m_target.windowHandle(), ulong(now / 1000), QEvent::KeyPress, kKey, Qt::NoModifier, QString(), false, 1);
    }

    QWidget m_target;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestHold = 0;
    qint64 m_longestDelay = 0;
    int m_posted = 0;
    int m_handled = 0;
    int m_dropped = 0;
};

} // namespace inputdelay
