#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kalmero {

// The program's windows by name, as the forms of the workshop program are
// reached: "show" creates a window that is not open from its design or
// brings an open one to the front unchanged, "unload" discards it. The one
// place that wires the program together registers how each window is made,
// so windows reach each other by name without depending on each other's code.
class Forms : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;
    using EndQuery = std::function<bool()>;

    explicit Forms(QObject *parent = nullptr);
    ~Forms() override;

    void registerForm(const QString &name, Factory factory);

    // Shows the window, modeless; a window created here gives the focus to
    // the first control of its tab order that can take it.
    QWidget *show(const QString &name);
    // The open window of that name, or nullptr; never creates one.
    QWidget *find(const QString &name) const;
    template <typename T>
    T *find(const QString &name) const { return qobject_cast<T *>(find(name)); }
    template <typename T>
    T *show(const QString &name) { return qobject_cast<T *>(show(name)); }
    // Closes the window and discards its state; nothing when it is not open.
    void unload(const QString &name);

    // The forms' QueryUnload, for the end of the program only: a window
    // that must have its say first (a save that failed) answers false, tells
    // why and keeps the program running. It may refuse once: afterwards it
    // is not asked again. Unloading a window on its own is never refused.
    void setEndQuery(QWidget *window, EndQuery query);
    // Asks the named open windows, in this order and before any of them is
    // unloaded, whether the program may end. Every window is asked, also
    // after one refused, so that each tells what it has to.
    bool queryEnd(const QStringList &names);

    // Brings a window to the front and makes it the active window.
    static void bringToFront(QWidget *window);

signals:
    void unloaded(const QString &name);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_open;
    QHash<QWidget *, EndQuery> m_endQueries;
};

} // namespace kalmero
