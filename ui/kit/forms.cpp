#include "ui/kit/forms.h"

#include "ui/kit/windowkeys.h"

#include <QApplication>
#include <QWindow>

namespace kalmero {

Forms::Forms(QObject *parent)
    : QObject(parent)
{
}

Forms::~Forms()
{
    for (const QPointer<QWidget> &w : std::as_const(m_open))
        delete w.data();
}

void Forms::registerForm(Window window, Factory factory)
{
    m_factories.insert(window, std::move(factory));
}

void Forms::checkRegistered(Window window) const
{
    if (!m_factories.contains(window))
        qFatal("Forms: the window %s is not registered", qPrintable(windowName(window)));
}

void Forms::wrongClass(Window window, const char *className)
{
    qFatal("Forms: the window %s is not a %s", qPrintable(windowName(window)), className);
}

void Forms::bringToFront(QWidget *window)
{
    window->show();
    // The offscreen platform has no stacking order and warns on each raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
    // Without a window manager nothing else makes the window active, and the
    // focus events of its controls only run in the active window.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

void Forms::keepBeforeMain(QWidget *window) const
{
    QWidget *main = m_open.value(Window::Eingang).data();
    if (!main || main == window)
        return;
    // A window manager keeps a window in front of the one it is transient
    // for; without that, a dialog drops behind the maximised main window
    // whenever the main window is clicked or another dialog closes, and
    // looks gone. The toolkit tells an X11 window manager the main window
    // only for a dialog (a plain window is left as a main window of its
    // own), so a window not built as a dialog becomes one here, with its
    // buttons and caption as they were. setParent changes the type and
    // leaves the place as it was given; setWindowFlags would move the window
    // again, so that a place given for its inside would become its frame's.
    if (window->windowType() == Qt::Window)
        window->setParent(window->parentWidget(), (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    main->winId();
    window->winId();
    window->windowHandle()->setTransientParent(main->windowHandle());
}

QWidget *Forms::show(Window name)
{
    if (QWidget *open = find(name)) {
        bringToFront(open);
        return open;
    }
    QWidget *window = m_factories.value(name)();
    window->setObjectName(windowName(name));
    m_open.insert(name, window);
    keepBeforeMain(window);
    if (closesWithEscape(name))
        closeOnEscape(window, [this, name] { unload(name); });
    bringToFront(window);

    QWidget *first = window->nextInFocusChain();
    while (first != window
           && !(first->isEnabled() && first->isVisibleTo(window) && (first->focusPolicy() & Qt::TabFocus)))
        first = first->nextInFocusChain();
    if (first != window)
        first->setFocus(Qt::TabFocusReason);
    return window;
}

QWidget *Forms::find(Window name) const
{
    checkRegistered(name);
    return m_open.value(name).data();
}

void Forms::unload(Window name)
{
    checkRegistered(name);
    QPointer<QWidget> window = m_open.take(name);
    if (!window)
        return;
    m_endQueries.remove(window);
    window->hide();
    // A discarded window no longer answers to its name, even before it is
    // deleted; it may be unloading itself from one of its own handlers.
    window->setObjectName(QString());
    window->deleteLater();
    emit unloaded(name);
}

void Forms::setEndQuery(QWidget *window, EndQuery query)
{
    m_endQueries.insert(window, std::move(query));
    // A window deleted without being unloaded is asked no more.
    connect(window, &QObject::destroyed, this, [this, window] { m_endQueries.remove(window); });
}

bool Forms::queryEnd(const QList<Window> &names)
{
    bool mayEnd = true;
    for (const Window name : names) {
        QWidget *window = find(name);
        // A copy: the query may unload windows, its own among them.
        const EndQuery query = window ? m_endQueries.value(window) : EndQuery();
        if (query && !query())
            mayEnd = false;
    }
    return mayEnd;
}

} // namespace kalmero
