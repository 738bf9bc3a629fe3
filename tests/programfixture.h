#pragma once

#include "app/program.h"
#include "masterdata/recordset.h"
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
    // False when the main window did not become active.
    [[nodiscard]] bool start()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_program = kalmero::start();
        return activate(&eingang());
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

    // Waits until every open table has its records and no save is under
    // way: the tables are read and saved on threads of their own.
    [[nodiscard]] static bool settled()
    {
        return QTest::qWaitFor([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                for (const auto *rs : w->findChildren<kalmero::RecordSet *>())
                    if (!rs->isReady() || rs->isBusy())
                        return false;
            return true;
        });
    }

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

    // The text of the open notice, or an empty text when none is open.
    QString notice() { return window(Window::hinweis) ? text(Window::hinweis, "hinweis") : QString(); }

    // The helpers below take one step as the operator would and say whether
    // it could be taken; the calling test checks it (QVERIFY(f.click(...))),
    // since a check inside a helper would only leave the helper.

    // Makes the window active so that focus events run as they do for a user.
    [[nodiscard]] static bool activate(QWidget *w)
    {
        if (!w)
            return false;
        w->activateWindow();
        if (QApplication::activeWindow() != w)
            QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w);
    }

    // A real mouse click in the middle of the button, in an active window.
    [[nodiscard]] static bool click(QAbstractButton *b)
    {
        if (!b || !activate(b->window()))
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    [[nodiscard]] bool click(Window windowName, const QString &buttonName)
    {
        return click(button(windowName, buttonName));
    }

    // Clicks the button that opens a window and waits until that window is
    // active: the window, or nullptr.
    QWidget *open(Window from, const QString &buttonName, Window opened)
    {
        if (!click(from, buttonName))
            return nullptr;
        QWidget *w = window(opened);
        return activate(w) ? w : nullptr;
    }

    // Clicks into the field, selects what it holds and types the text over it
    // (an empty text deletes it); true when the field took the focus and now
    // shows the text.
    [[nodiscard]] static bool typeOver(QLineEdit *field, const QString &text)
    {
        if (!field || !activate(field->window()))
            return false;
        QTest::mouseClick(field, Qt::LeftButton);
        if (!field->hasFocus())
            return false;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
        return field->text() == text;
    }
    [[nodiscard]] bool typeOver(Window windowName, const QString &fieldName, const QString &text)
    {
        return typeOver(field(windowName, fieldName), text);
    }

    // The infeed job as the operator runs it: "berechnen", the radius typed
    // over the proposed one, "OK"; true when every step could be taken.
    [[nodiscard]] bool runInfeed(const QString &radius)
    {
        if (!open(Window::Eingang, "zustellung", Window::frmradius))
            return false;
        QLineEdit *radiusField = field(Window::frmradius, "radius");
        if (!radiusField)
            return false;
        radiusField->selectAll();
        QTest::keyClicks(radiusField, radius);
        return click(Window::frmradius, "Command1");
    }

    // The job the measuring tests take their readings on: tube 40 on a
    // machine with shafts 400 apart and rolls of radius 80, bridge 300, bent
    // for the radius 1000 (direct infeed 13,4), with a measuring tool of the
    // given deduction chosen; true when every step could be taken.
    [[nodiscard]] bool prepareJob(const QString &deduction = QStringLiteral("0"))
    {
        fillMasterData("40", "400", "80");
        set("txtbruecke", "300");
        set("txtabzug", deduction);
        mainLabel("lbbruecke")->show();
        mainLabel("lbabzug")->show();
        return runInfeed("1000") && !window(Window::frmradius) && main("txtdz")->text() == "13,4";
    }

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
