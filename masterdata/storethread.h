#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace kalmero {

// A thread of its own for the statements of one store (a master-data table
// on the server, the journal as its window reads it), so that a server that
// is slow, hangs or cannot be reached never holds up the screen. Work is
// handed over as a function and runs there in the order handed over; its
// answer comes back to the thread that made this object. The thread is let
// go without waiting: work still running when this object goes finishes on
// its own, and what it answers then reaches nobody.
class StoreThread : public QObject
{
    Q_OBJECT

public:
    explicit StoreThread(const QString &name, QObject *parent = nullptr);
    // Runs the last work handed over (see finish()), then ends the thread
    // without waiting for it.
    ~StoreThread() override;

    // Returns at once: work runs there, then done here, unless this object
    // is gone by then.
    void post(std::function<void()> work, std::function<void()> done = {});
    // Runs work there and blocks until it is done: for callers without a
    // screen.
    void call(const std::function<void()> &work);
    // Runs work there and returns at once; answered(true) comes here once
    // the work is done, or answered(false) when the deadline passed first
    // (none for a negative one): cut is then called here, to make the work
    // give up (see ConnectionLine), and abandoned() is true for the work,
    // which must then take back whatever it began. Nothing comes once this
    // object is gone.
    void post(std::function<void()> work, int deadlineMs, std::function<void()> cut,
              std::function<void(bool answered)> answered);
    // The work that runs last on the thread, when this object goes: closing
    // the connection that belongs to the thread.
    void setFinish(std::function<void()> finish) { m_finish = std::move(finish); }
    // Whether posted work is still to answer.
    bool isBusy() const { return m_outstanding > 0; }

    // On the store's thread: whether the waiting of the work now running
    // was given up.
    static bool abandoned();
    // The end of the program waits for the threads still running (to close
    // their connections) until this deadline at most, or two seconds after
    // the toolkit begins to go when none was set.
    static void endBy(QDeadlineTimer deadline);

signals:
    // Every answer posted so far has come back.
    void idle();

private:
    QThread *m_thread;
    QObject *m_worker;
    // Whether this object is still there, for answers that come back after
    // it is gone: read and written only on this object's thread.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void()> m_finish;
    int m_outstanding = 0;
};

} // namespace kalmero
