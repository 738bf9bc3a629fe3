/*
 * Runs handed-over functions on a QThread of its own through a parentless worker QObject moved
 * onto it, so queued calls run there one after another in the order posted. Each answer is queued
 * back to the application object's thread, where a shared alive flag drops it once this object is
 * gone. The deadline form of post wraps the plain one: a single-shot timer and the answer share a
 * told flag, so only one of answered(true) or answered(false) is sent, and a thread-local carries
 * the abandoned flag to the work. A process-wide list of running threads lets a post routine wait
 * for them at the end, up to one deadline.
 */
#include "masterdata/storethread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <optional>

namespace kalmero {

namespace {

// The flag of the work running on this thread, set from the waiting side.
thread_local std::shared_ptr<std::atomic<bool>> t_abandoned;

// The threads still running, so that the program's end waits for them to
// close their connections (a little while at most) before the toolkit goes.
std::mutex g_runningMutex;
// Guarded by g_runningMutex: filled by each constructor, emptied by each thread's finished
// handler, copied by waitForRunning.
QList<QThread *> g_running;
constexpr int kEndWaitMs = 2000;
// The end's one deadline, once the program has set it (see endBy()).
std::optional<QDeadlineTimer> g_endDeadline;

// Copies the list and deadline under the lock and waits outside it. A finishing thread takes the
// same mutex in its finished handler to remove itself, so waiting under the lock would stall that
// removal. Every thread is waited on against the same deadline, so the whole wait ends by it and
// does not add up per thread.
void waitForRunning()
{
    QList<QThread *> running;
    std::optional<QDeadlineTimer> endDeadline;
    {
        const std::lock_guard lock(g_runningMutex);
        running = g_running;
        endDeadline = g_endDeadline;
    }
    const QDeadlineTimer deadline = endDeadline.value_or(QDeadlineTimer(kEndWaitMs));
    for (QThread *thread : std::as_const(running))
        thread->wait(deadline);
}

} // namespace

StoreThread::StoreThread(const QString &name, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new QObject)
{
    m_thread->setObjectName(name);
    m_worker->moveToThread(m_thread);
    // The static's one-time initialisation registers the post routine once per process, when the
    // first StoreThread is made.
    static const bool waitsAtTheEnd = [] {
        qAddPostRoutine(waitForRunning);
        return true;
    }();
    Q_UNUSED(waitsAtTheEnd);
    {
        const std::lock_guard lock(g_runningMutex);
        // Listed before start(), so the thread cannot finish before it is on the list.
        g_running << m_thread;
    }
    // Directly on the ending thread: taken off the list before it can go.
    connect(
        m_thread, &QThread::finished, m_thread,
        [thread = m_thread] {
            const std::lock_guard lock(g_runningMutex);
            g_running.removeOne(thread);
        },
        Qt::DirectConnection);
    // Both go when the thread has ended, which may be after this object.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Neither object has a parent, so these connections are what frees them once the thread has
    // finished.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

// The alive flag is cleared first, so answers still queued are dropped. The finish work and quit()
// are queued behind all posted work, so the thread runs that work to its end first, without this
// destructor waiting.
StoreThread::~StoreThread()
{
    *m_alive = false;
    QThread *thread = m_thread;
    QMetaObject::invokeMethod(m_worker, [finish = std::move(m_finish), thread] {
        if (finish)
            finish();
        thread->quit();
    });
}

void StoreThread::post(std::function<void()> work, std::function<void()> done)
{
    // Counts posts whose answer has not come back. It drops only when an answer runs, so idle()
    // fires when the count returns to zero.
    ++m_outstanding;
    QObject *home = QCoreApplication::instance();
    QMetaObject::invokeMethod(m_worker,
                              [this, home, alive = m_alive, work = std::move(work), done = std::move(done)]() mutable {
                                  work();
                                  // Dropped when this object is gone meanwhile.
                                  QMetaObject::invokeMethod(
                                      home,
                                      [this, alive, done = std::move(done)] {
                                          if (!*alive)
                                              return;
                                          if (done)
                                              done();
                                          if (--m_outstanding == 0)
                                              emit idle();
                                      },
                                      Qt::QueuedConnection);
                              });
}

void StoreThread::post(std::function<void()> work, int deadlineMs, std::function<void()> cut,
                       std::function<void(bool answered)> answered)
{
    struct Shared
    {
        std::atomic<bool> abandoned = false;
        // Read and written only on this object's thread.
        bool told = false;
    };
    auto shared = std::make_shared<Shared>();
    // The aliasing constructor lets the flag share ownership of the whole Shared block, so the
    // work's thread-local keeps it alive after the other holders are gone.
    auto flag = std::shared_ptr<std::atomic<bool>>(shared, &shared->abandoned);
    auto tell = std::make_shared<std::function<void(bool)>>(std::move(answered));
    QPointer<QTimer> deadline;
    if (deadlineMs >= 0) {
        deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [shared, tell, cut = std::move(cut), deadline] {
            deadline->deleteLater();
            if (shared->told)
                return;
            shared->told = true;
            // Set after told, so the work sees it through abandoned(), while the late answer only
            // cleans up.
            shared->abandoned = true;
            if (cut)
                cut();
            if (*tell)
                (*tell)(false);
        });
        deadline->start(deadlineMs);
    }
    post(
        [work = std::move(work), flag] {
            // Reset after the work, so later work on this thread reads abandoned() as false.
            t_abandoned = flag;
            work();
            t_abandoned.reset();
        },
        [shared, tell, deadline] {
            // Null when there is no deadline, or once the timer has already deleted itself.
            if (deadline)
                deadline->deleteLater();
            if (shared->told)
                return;
            shared->told = true;
            if (*tell)
                (*tell)(true);
        });
}

void StoreThread::call(const std::function<void()> &work)
{
    QSemaphore done;
    // The lambda captures by reference, which holds because this call does not return until done
    // is released after work.
    QMetaObject::invokeMethod(m_worker, [&] {
        work();
        done.release();
    });
    done.acquire();
}

bool StoreThread::abandoned()
{
    // False outside work posted with a deadline, where t_abandoned is empty.
    return t_abandoned && *t_abandoned;
}

void StoreThread::endBy(QDeadlineTimer deadline)
{
    const std::lock_guard lock(g_runningMutex);
    g_endDeadline = deadline;
}

} // namespace kalmero
