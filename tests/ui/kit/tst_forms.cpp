#include "tests/testsupport.h"
#include "ui/kit/forms.h"

#include <QApplication>
#include <QProcess>
#include <QWindow>
#include <QtTest>

using kalmero::Forms;
using kalmero::Window;

// A window class of its own, as each of the program's windows is one.
class Probe : public QWidget
{
    Q_OBJECT

public:
    static constexpr Window name = Window::frmm;
};

namespace {

// The variable that makes this program a child that misuses the registry.
const char *const kMisuse = "KALMERO_FORMS_MISUSE";

// Misuses the registry as the named case says; returns only when the
// registry let it pass.
int misuse(const QByteArray &which)
{
    Forms forms;
    forms.registerForm(Window::frmm, [] { return new Probe; });
    forms.registerForm(Window::frmmas, [] { return new QWidget; });
    if (which == "show")
        forms.show(Window::frmdruck);
    else if (which == "find")
        forms.find(Window::frmdruck);
    else if (which == "unload")
        forms.unload(Window::frmdruck);
    else if (which == "wrong class")
        forms.show<Probe>(Window::frmmas);
    return 0;
}

} // namespace

// The registry of windows: windows are reached by their typed names, and a
// name nobody registered, or a window asked for as the wrong class, stops the
// program with the reason instead of doing nothing.
class TstForms : public QObject
{
    Q_OBJECT

private slots:
    void typedWindowsAreShownFoundAndUnloaded()
    {
        Forms forms;
        forms.registerForm(Window::frmm, [] { return new Probe; });
        QVERIFY(!forms.find<Probe>());
        Probe *shown = forms.show<Probe>();
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), QString("frmm"));
        QCOMPARE(forms.find<Probe>(), shown);
        QCOMPARE(forms.show<Probe>(), shown);
        forms.unload(Window::frmm);
        QVERIFY(!forms.find<Probe>());
    }

    // Every window but the main window is a dialog that belongs to the main
    // window, so that a window manager keeps it in front; one not built as
    // a dialog becomes one where it was placed, by its frame or its inside.
    void windowsAreDialogsOfTheMainWindow_data()
    {
        QTest::addColumn<Qt::WindowType>("built");
        QTest::addColumn<bool>("placedByFrame"); // move(), else setGeometry()
        QTest::newRow("window placed by its frame") << Qt::Window << true;
        QTest::newRow("window placed by its inside") << Qt::Window << false;
        QTest::newRow("dialog placed by its frame") << Qt::Dialog << true;
        QTest::newRow("dialog placed by its inside") << Qt::Dialog << false;
    }
    void windowsAreDialogsOfTheMainWindow()
    {
        QFETCH(Qt::WindowType, built);
        QFETCH(bool, placedByFrame);
        const QRect place(140, 90, 320, 200);
        Forms forms;
        forms.registerForm(Window::Eingang, [] { return new QWidget; });
        forms.registerForm(Window::frmmas, [=] {
            auto *w = new QWidget(nullptr, built | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            if (placedByFrame) {
                w->move(place.topLeft());
                w->resize(place.size());
            } else {
                w->setGeometry(place);
            }
            return w;
        });
        QWidget *main = forms.show(Window::Eingang);
        QWidget *w = forms.show(Window::frmmas);
        QCOMPARE(main->windowType(), Qt::Window);
        QCOMPARE(w->windowType(), Qt::Dialog);
        QCOMPARE(w->windowFlags() & ~Qt::WindowType_Mask, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        QCOMPARE(w->windowHandle()->transientParent(), main->windowHandle());
        QVERIFY(!w->isModal());
        QCOMPARE(placedByFrame ? w->frameGeometry().topLeft() : w->geometry().topLeft(), place.topLeft());
        QCOMPARE(w->size(), place.size());
    }

    void misuseStopsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("which");
        QTest::addColumn<QString>("reason");
        QTest::newRow("show of an unregistered window") << QByteArray("show") << "frmdruck is not registered";
        QTest::newRow("find of an unregistered window") << QByteArray("find") << "frmdruck is not registered";
        QTest::newRow("unload of an unregistered window") << QByteArray("unload") << "frmdruck is not registered";
        QTest::newRow("window of the wrong class") << QByteArray("wrong class") << "frmmas is not a Probe";
    }

    void misuseStopsTheProgram()
    {
        QFETCH(QByteArray, which);
        QFETCH(QString, reason);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kMisuse, QString::fromLatin1(which));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0,
                 "the registry let the misuse pass");
        const QString told = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(told.contains(reason), qPrintable(told));
    }
};

int main(int argc, char **argv)
{
    testsupport::prepareEnvironment();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kMisuse))
        return misuse(qgetenv(kMisuse));
    TstForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forms.moc"
