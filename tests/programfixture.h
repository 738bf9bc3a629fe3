#pragma once

#include "app/program.h"
#include "tests/testsupport.h"
#include "ui/kit/forms.h"
#include "ui/kit/messages.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The tests name the windows as the program does.
using kalmero::Window;
using kalmero::windowName;
// ... and expect its notices from the same source.
namespace messages = kalmero::messages;

// The whole program, started as main() starts it, in a fresh temporary
// working directory so that the table files of one test never meet another's.
class ProgramFixture
{
public:
    void start()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_program = kalmero::start();
        activate(&eingang());
    }

    void stop()
    {
        m_program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    QString workingDirectory() const { return m_dir->path(); }
    kalmero::Program &program() { return *m_program; }
    kalmero::Forms &forms() { return m_program->forms(); }
    kalmero::Eingang &eingang() { return m_program->eingang(); }

    // An open window by name, or nullptr.
    QWidget *window(Window name) { return forms().find(name); }

    // A control of an open window, found by its name as a user's test would.
    template <typename T = QWidget>
    T *control(Window windowName, const QString &controlName)
    {
        QWidget *w = window(windowName);
        if (!w)
            return nullptr;
        return w->findChild<T *>(controlName);
    }
    QLineEdit *field(Window windowName, const QString &controlName)
    {
        return control<QLineEdit>(windowName, controlName);
    }
    QAbstractButton *button(Window windowName, const QString &controlName)
    {
        return control<QAbstractButton>(windowName, controlName);
    }
    QString text(Window windowName, const QString &controlName)
    {
        QWidget *c = control(windowName, controlName);
        return c ? c->property("text").toString() : QString("<no control>");
    }
    // The main window's fields by name.
    QLineEdit *main(const QString &name) { return eingang().findChild<QLineEdit *>(name); }
    QLabel *mainLabel(const QString &name) { return eingang().findChild<QLabel *>(name); }
    // Writes a field as a program step would.
    void set(const QString &name, const QString &value) { main(name)->setText(value); }

    // Makes the window active so that focus events run as they do for a user.
    static void activate(QWidget *w)
    {
        w->activateWindow();
        if (QApplication::activeWindow() != w)
            QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // A real mouse click in the middle of the button, in an active window.
    static void click(QAbstractButton *b)
    {
        QVERIFY(b);
        activate(b->window());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void click(Window windowName, const QString &buttonName) { click(button(windowName, buttonName)); }

    // Fills the master data as the dialogs would.
    void fillMasterData(const QString &material, const QString &machine, const QString &roll)
    {
        set("txtmat", material);
        set("txtmas", machine);
        set("txtrolle", roll);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
    std::unique_ptr<kalmero::Program> m_program;
};
