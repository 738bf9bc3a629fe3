#pragma once

#include "ui/kit/windownames.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kalmero {

// The program's windows by name, as the forms of the workshop program are
// reached: "show" creates a window that is not open from its design or
// brings an open one to the front unchanged, "unload" discards it. The one
// place that wires the program together registers how each window is made,
// so windows reach each other by name without depending on each other's code.
// A window that was never registered, or asked for as the wrong class, is a
// programming error: the program stops with the reason instead of doing
// nothing.
class Forms : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;
    using EndQuery = std::function<bool()>;

    explicit Forms(QObject *parent = nullptr);
    ~Forms() override;

    void registerForm(Window window, Factory factory);

    // Shows the window, modeless; a window created here stays in front of
    // the main window, closes with Escape where its name says so, and gives
    // the focus to the first control of its tab order that can take it.
    QWidget *show(Window window);
    // The open window, or nullptr; never creates one.
    QWidget *find(Window window) const;
    template <typename T>
    T *show(Window window)
    {
        return typed<T>(show(window), window);
    }
    template <typename T>
    T *find(Window window) const
    {
        return typed<T>(find(window), window);
    }
    // A window class that names its one window as `T::name`.
    template <typename T>
    T *show()
    {
        return show<T>(T::name);
    }
    template <typename T>
    T *find() const
    {
        return find<T>(T::name);
    }
    // Closes the window and discards its state; nothing when it is not open.
    void unload(Window window);

    // The forms' QueryUnload, for the end of the program only: a window
    // that must have its say first (a save that failed) answers false, tells
    // why and keeps the program running. It is asked at every end, and
    // refuses only for what it has not told yet: a failure it told lets the
    // next end go ahead, a newer one is told and refused again. Unloading a
    // window on its own is never refused.
    void setEndQuery(QWidget *window, EndQuery query);
    // Asks the named open windows, in this order and before any of them is
    // unloaded, whether the program may end. Every window is asked, also
    // after one refused, so that each tells what it has to.
    bool queryEnd(const QList<Window> &windows);

    // Brings a window to the front and makes it the active window.
    static void bringToFront(QWidget *window);
    // Makes the window one that the window manager keeps in front of the
    // main window; it stays modeless. Before its first show.
    void keepBeforeMain(QWidget *window) const;

signals:
    void unloaded(kalmero::Window window);

private:
    template <typename T>
    static T *typed(QWidget *open, Window window)
    {
        if (!open)
            return nullptr;
        T *typedWindow = qobject_cast<T *>(open);
        if (!typedWindow)
            wrongClass(window, T::staticMetaObject.className());
        return typedWindow;
    }
    [[noreturn]] static void wrongClass(Window window, const char *className);
    void checkRegistered(Window window) const;

    QMap<Window, Factory> m_factories;
    QMap<Window, QPointer<QWidget>> m_open;
    QHash<QWidget *, EndQuery> m_endQueries;
};

} // namespace kalmero
