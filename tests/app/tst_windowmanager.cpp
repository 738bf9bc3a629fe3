#include "journal/jobentries.h"
#include "journal/journal.h"
#include "tests/programfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>

using testsupport::Result;

// The windows as an X11 window manager sees them. The test starts an X server
// (Xvfb) on a free display and a window manager (openbox) on it, and stops
// both at its end, also after a failure; the program runs in a child process
// of this test on that display, on the toolkit's X11 platform. The test
// opens each window through its button with real clicks and reads what the
// window manager reads and does: the window's type and the window it is
// transient for, the stacking order after a click on the main window, the
// window's place, icon, decorations and allowed actions, and whether the
// main window takes keys meanwhile.
namespace {

// The program's side: the whole program, started as main() starts it, with
// a line of commands on standard input and one line of answer on standard
// output each. It only looks and tells; every click and key comes from the
// test through the X server.
class ProgramSide : public QObject
{
public:
    explicit ProgramSide(ProgramFixture &fixture)
        : m_f(fixture)
    {
        qApp->installEventFilter(this);
    }

    // Keeps the place and size each window asked for when it was first
    // shown, before the window manager placed it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && !m_asked.contains(w))
                m_asked.insert(w, QRect(w->pos(), w->size()));
        }
        return false;
    }

    void answer(const std::string &line)
    {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString reply = words.isEmpty() ? QString() : run(words);
        std::printf("%s\n", qPrintable(reply));
        std::fflush(stdout);
    }

private:
    // An open, visible top-level window by its objectName.
    static QWidget *window(const QString &name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    static QString id(const QWidget *w) { return QString::number(w ? quint64(w->winId()) : 0); }
    // Whether a window other than the main window lies over the place.
    bool covered(const QPoint &place) const
    {
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w != &m_f.eingang() && w->isVisible() && w->frameGeometry().adjusted(-8, -8, 8, 8).contains(place))
                return true;
        return false;
    }

    QString run(const QStringList &words)
    {
        const QString &command = words.first();
        if (command == QLatin1String("window") && words.size() == 2)
            return id(window(words[1]));
        if (command == QLatin1String("at") && words.size() >= 3) {
            // The middle of a control (of a table's first row) in its window.
            QWidget *w = window(words[1]);
            QWidget *control = w ? w->findChild<QWidget *>(words[2]) : nullptr;
            if (!control || !control->isVisible())
                return QStringLiteral("0 0 0");
            QPoint at = control->rect().center();
            if (auto *view = qobject_cast<QAbstractItemView *>(control); view && words.size() == 4) {
                const QModelIndex index = view->model()->index(words[3].toInt(), 0);
                if (!index.isValid())
                    return QStringLiteral("0 0 0");
                control = view->viewport();
                at = view->visualRect(index).center();
            }
            at = control->mapTo(w, at);
            // A click on the main window where another window covers it
            // would not reach the main window.
            if (w == &m_f.eingang() && covered(w->mapToGlobal(at)))
                return QStringLiteral("0 covered 0");
            return QStringLiteral("%1 %2 %3").arg(id(w)).arg(at.x()).arg(at.y());
        }
        if (command == QLatin1String("free")) {
            // A place on the main window that no other window covers and
            // where a click presses nothing and takes no focus.
            QWidget *main = &m_f.eingang();
            for (int y = main->height() - 20; y > 0; y -= 20)
                for (int x = main->width() - 20; x > 0; x -= 20) {
                    const QWidget *under = main->childAt(x, y);
                    if (!covered(main->mapToGlobal(QPoint(x, y)))
                        && (!under
                            || (under->focusPolicy() == Qt::NoFocus && !qobject_cast<const QAbstractButton *>(under))))
                        return QStringLiteral("%1 %2 %3").arg(id(main)).arg(x).arg(y);
                }
            return QStringLiteral("0 0 0");
        }
        if (command == QLatin1String("focus") && words.size() == 3) {
            QWidget *w = window(words[1]);
            QWidget *control = w ? w->findChild<QWidget *>(words[2]) : nullptr;
            if (!control)
                return QStringLiteral("none");
            control->setFocus(Qt::OtherFocusReason);
            return QStringLiteral("focused");
        }
        if (command == QLatin1String("place") && words.size() == 2) {
            // Whether the window stands where it asked to, at its size. A
            // place is asked for the frame (a move) or for the inside (a
            // geometry set before the frame was known); the window manager
            // may shift a window by its border to keep the frame on the
            // screen, but places it nowhere else.
            QWidget *w = window(words[1]);
            if (!w || !m_asked.contains(w))
                return QStringLiteral("none");
            const QRect asked = m_asked.value(w);
            const auto near = [&asked](const QPoint &p) { return (p - asked.topLeft()).manhattanLength() <= 4; };
            const bool placed = asked.size() == w->size() && (near(w->pos()) || near(w->geometry().topLeft()));
            return QStringLiteral("%1 asked %2,%3 %4x%5, frame at %6,%7, inside at %8,%9 %10x%11")
                .arg(placed ? QStringLiteral("placed") : QStringLiteral("moved"))
                .arg(asked.x())
                .arg(asked.y())
                .arg(asked.width())
                .arg(asked.height())
                .arg(w->pos().x())
                .arg(w->pos().y())
                .arg(w->geometry().x())
                .arg(w->geometry().y())
                .arg(w->width())
                .arg(w->height());
        }
        if (command == QLatin1String("covers") && words.size() == 2) {
            // The main window's controls that the window, as the window
            // manager framed it, lies over; "none" when it covers none.
            QWidget *w = window(words[1]);
            if (!w)
                return QStringLiteral("<none>");
            QWidget *main = &m_f.eingang();
            QStringList covered;
            for (QWidget *c : main->findChildren<QWidget *>()) {
                const QWidget *top = c;
                while (top->parentWidget() != main)
                    top = top->parentWidget();
                if (top->objectName() == "Skizze" || top->objectName() == "erfahrung" || c->isWindow()
                    || !c->isVisible())
                    continue;
                if (w->frameGeometry().intersects(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
                    covered << c->objectName();
            }
            const QRect screen = w->screen()->availableGeometry();
            if (!screen.contains(w->frameGeometry()))
                covered << QStringLiteral("off the screen");
            return covered.isEmpty() ? QStringLiteral("none") : covered.join(QLatin1Char(','));
        }
        if (command == QLatin1String("rows") && words.size() == 3) {
            QWidget *w = window(words[1]);
            auto *view = w ? w->findChild<QAbstractItemView *>(words[2]) : nullptr;
            return QString::number(view && view->model() ? view->model()->rowCount() : -1);
        }
        if (command == QLatin1String("text") && words.size() == 3) {
            QWidget *w = window(words[1]);
            QWidget *control = w ? w->findChild<QWidget *>(words[2]) : nullptr;
            return control ? control->property("text").toString() : QStringLiteral("<none>");
        }
        if (command == QLatin1String("fill")) {
            // The job as the master-data dialogs leave it.
            m_f.fillMasterData("40", "400", "80");
            m_f.set("txtbruecke", "300");
            m_f.set("txtabzug", "0");
            return QStringLiteral("filled");
        }
        if (command == QLatin1String("entry")) {
            // One entry in the journal, as a printed job sheet leaves it.
            const kalmero::Job job = m_f.eingang().job();
            m_f.program().journal().record(kalmero::journal::printEntry(job, QString(), job), job.separators());
            return QStringLiteral("recorded");
        }
        return QStringLiteral("unknown");
    }

    ProgramFixture &m_f;
    QHash<QWidget *, QRect> m_asked;
};

int runProgramSide(int argc, char *argv[])
{
    testsupport::prepareEnvironment();
    QApplication app(argc, argv);
    testsupport::useGermanNumbers();
    ProgramFixture f;
    if (!f.start()) {
        std::printf("not started\n");
        return 1;
    }
    ProgramSide side(f);
    // The commands are read on a thread of their own and answered on the
    // program's; the end of the input ends the program.
    std::thread reader([&side] {
        std::string line;
        while (std::getline(std::cin, line))
            QMetaObject::invokeMethod(
                &side, [&side, line] { side.answer(line); }, Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    std::printf("ready %s\n", qPrintable(QString::number(quint64(f.eingang().winId()))));
    std::fflush(stdout);
    const int code = app.exec();
    reader.join();
    f.stop();
    return code;
}

// A process started for the test dies with the test, whatever ends it.
void diesWithTheTest(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The window ids an xprop line lists ("... window id # 0x1200007, 0x...").
QList<quint64> windowIds(const QString &line)
{
    QList<quint64> ids;
    const QString list = line.section(QLatin1Char('#'), 1);
    for (const QString &hex : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << hex.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// The atoms an xprop line lists ("... = _NET_WM_WINDOW_TYPE_DIALOG, ...").
QStringList atoms(const QString &line)
{
    QStringList names;
    if (!line.contains(QLatin1Char('=')))
        return names;
    for (const QString &name : line.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QProcess m_server, m_manager, m_program;
    QString m_display;
    quint64 m_main = 0;

    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // What a tool of the X server prints; nothing when it failed.
    std::optional<QString> tool(const QString &program, const QStringList &arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        diesWithTheTest(p);
        p.start(program, arguments);
        if (!p.waitForFinished(10000)) {
            stop(p);
            return std::nullopt;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString property(quint64 window, const QString &name) const
    {
        return tool("xprop", {"-id", QString::number(window), name}).value_or(QString());
    }
    QString rootProperty(const QString &name) const { return tool("xprop", {"-root", name}).value_or(QString()); }
    QList<quint64> stacking() const { return windowIds(rootProperty("_NET_CLIENT_LIST_STACKING")); }
    quint64 activeWindow() const
    {
        const QList<quint64> ids = windowIds(rootProperty("_NET_ACTIVE_WINDOW"));
        return ids.isEmpty() ? 0 : ids.first();
    }

    // The program's answer to a command.
    QString ask(const QString &command)
    {
        m_program.write(command.toUtf8() + '\n');
        QElapsedTimer waited;
        waited.start();
        while (!m_program.canReadLine() && waited.elapsed() < 20000)
            m_program.waitForReadyRead(1000);
        return QString::fromUtf8(m_program.readLine()).trimmed();
    }
    quint64 windowOf(const QString &name) { return ask("window " + name).toULongLong(); }

    // A real click of the mouse through the X server, which the window
    // manager sees as the operator's; the control "free" is a place of the
    // main window where a click presses nothing.
    Result click(const QString &window, const QString &control, const QString &row = QString(), int clicks = 1)
    {
        const QStringList at
            = ask(control == "free" ? control : QStringList{"at", window, control, row}.join(' ').trimmed()).split(' ');
        KALMERO_REQUIRE2(at.size() == 3 && at[0] != "0",
                         window + ' ' + control + (at.value(1) == "covered" ? " is covered" : " is not shown"));
        const bool clicked = tool("xdotool",
                                  {"mousemove", "--window", at[0], at[1], at[2], "click", "--repeat",
                                   QString::number(clicks), "--delay", "80", "1"})
                                 .has_value();
        KALMERO_REQUIRE2(clicked, "xdotool did not click " + window + ' ' + control);
        return {};
    }

    // The window once it is shown and the window manager manages it.
    Result managed(const QString &name, quint64 &window)
    {
        const bool shown = QTest::qWaitFor(
            [&] {
                window = windowOf(name);
                return window && stacking().contains(window);
            },
            15000);
        KALMERO_REQUIRE2(shown, name + " was not shown by the window manager");
        return {};
    }

    // An X server of the size and a window manager on it; false when one
    // cannot be started.
    Result startScreen(const QString &size)
    {
        // The X server picks the first free display and names it on its output.
        diesWithTheTest(m_server);
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp"});
        KALMERO_REQUIRE2(m_server.waitForStarted(10000), "Xvfb (package xvfb) cannot be started");
        KALMERO_REQUIRE2(
            QTest::qWaitFor([this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; }, 20000),
            "Xvfb named no display");
        const QByteArray number = m_server.readLine().trimmed();
        KALMERO_REQUIRE2(!number.isEmpty(), "Xvfb named no display");
        m_display = ":" + QString::fromLatin1(number);
        m_manager.setProcessEnvironment(displayEnvironment());
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        diesWithTheTest(m_manager);
        m_manager.start("openbox", {"--sm-disable"});
        KALMERO_REQUIRE2(m_manager.waitForStarted(10000), "openbox (package openbox) cannot be started");
        KALMERO_REQUIRE2(
            QTest::qWaitFor([this] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains('#'); }, 60000),
            "openbox did not take the screen (or xprop, package x11-utils, is missing)");
        return {};
    }

    // The program on the display, its main window managed.
    Result startProgram()
    {
        QProcessEnvironment env = displayEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KALMERO_PROGRAM_SIDE", "1");
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        diesWithTheTest(m_program);
        m_program.start(QCoreApplication::applicationFilePath(), {});
        KALMERO_REQUIRE2(m_program.waitForStarted(10000), "the program did not start");
        KALMERO_REQUIRE2(
            QTest::qWaitFor([this] { return m_program.canReadLine() || m_program.state() != QProcess::Running; },
                            60000),
            "the program said nothing");
        const QString ready = QString::fromUtf8(m_program.readLine()).trimmed();
        KALMERO_REQUIRE2(ready.startsWith("ready "), ready);
        m_main = ready.section(' ', 1).toULongLong();
        quint64 main = 0;
        if (Result r = managed("Eingang", main); !r)
            return r;
        KALMERO_REQUIRE2(main == m_main, "another main window");
        return {};
    }

    void stopProgram()
    {
        m_program.closeWriteChannel();
        if (!m_program.waitForFinished(10000))
            stop(m_program);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QDir().mkpath(m_home.path() + "/config");
        // The X server picks the first free display and names it on its output.
        diesWithTheTest(m_server);
        m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY2(m_server.waitForStarted(10000), "Xvfb (package xvfb) cannot be started");
        QVERIFY2(
            QTest::qWaitFor([this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; }, 20000),
            "Xvfb named no display");
        const QByteArray number = m_server.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb named no display");
        m_display = ":" + QString::fromLatin1(number);

        m_manager.setProcessEnvironment(displayEnvironment());
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        diesWithTheTest(m_manager);
        m_manager.start("openbox", {"--sm-disable"});
        QVERIFY2(m_manager.waitForStarted(10000), "openbox (package openbox) cannot be started");
        QVERIFY2(QTest::qWaitFor([this] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains('#'); }, 60000),
                 "openbox did not take the screen (or xprop, package x11-utils, is missing)");
    }

    void cleanupTestCase()
    {
        stop(m_manager);
        stop(m_server);
    }

    void init()
    {
        QProcessEnvironment env = displayEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KALMERO_PROGRAM_SIDE", "1");
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        diesWithTheTest(m_program);
        m_program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(m_program.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([this] { return m_program.canReadLine() || m_program.state() != QProcess::Running; },
                                60000));
        const QString ready = QString::fromUtf8(m_program.readLine()).trimmed();
        QVERIFY2(ready.startsWith("ready "), qPrintable(ready));
        m_main = ready.section(' ', 1).toULongLong();
        quint64 main = 0;
        KALMERO_VERIFY(managed("Eingang", main));
        QCOMPARE(main, m_main);
    }

    void cleanup()
    {
        m_program.closeWriteChannel();
        if (!m_program.waitForFinished(10000))
            stop(m_program);
    }

    // The main window stays a main window: the window manager sees a
    // normal window that belongs to no other.
    void mainWindowIsNormal()
    {
        QCOMPARE(atoms(property(m_main, "_NET_WM_WINDOW_TYPE")).value(0), QString("_NET_WM_WINDOW_TYPE_NORMAL"));
        QVERIFY(property(m_main, "WM_TRANSIENT_FOR").contains("not found"));
    }

    void windowStaysInFront_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QStringList>("steps"); // window:button, clicked in turn
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("mainClick"); // what is clicked on the main window then

        // clang-format off
        QTest::newRow("hinweis")      << false << QStringList{"Eingang:zustellung"}    << "hinweis"      << "Eingang" << "free";
        QTest::newRow("frmradius")    << true  << QStringList{"Eingang:zustellung"}    << "frmradius"    << "Eingang" << "free";
        QTest::newRow("frmm")         << false << QStringList{"Eingang:material"}      << "frmm"         << "Eingang" << "free";
        QTest::newRow("frmmas")       << false << QStringList{"Eingang:maschine"}      << "frmmas"       << "Eingang" << "free";
        QTest::newRow("frmrol")       << false << QStringList{"Eingang:rolle"}         << "frmrol"       << "Eingang" << "free";
        QTest::newRow("frmwkz")       << false << QStringList{"Eingang:werkzeug"}      << "frmwkz"       << "Eingang" << "free";
        QTest::newRow("FRMWENDEL")    << true  << QStringList{"Eingang:wendel"}        << "FRMWENDEL"    << "Eingang" << "free";
        QTest::newRow("frmdruck")     << true  << QStringList{"Eingang:Command2"}      << "frmdruck"     << "Eingang" << "free";
        QTest::newRow("Auftragsbuch") << false << QStringList{"Eingang:auftragsbuch"}  << "Auftragsbuch" << "Eingang" << "free";
        QTest::newRow("frmrueck")     << true  << QStringList{"Eingang:rueckfederung"} << "frmrueck"     << "Eingang" << "free";
        QTest::newRow("frmrueck, Radius ausgeben clicked") << true << QStringList{"Eingang:rueckfederung"} << "frmrueck" << "Eingang" << "radius";
        QTest::newRow("frmwst")       << false << QStringList{"Eingang:rueckfederung", "frmrueck:werkstoff"} << "frmwst" << "Eingang" << "free";
        QTest::newRow("eintrag")      << false << QStringList{"Eingang:auftragsbuch", "Auftragsbuch:eintraege:0"} << "eintrag" << "Auftragsbuch" << "free";
        // clang-format on
    }
    void windowStaysInFront()
    {
        QFETCH(bool, filled);
        QFETCH(QStringList, steps);
        QFETCH(QString, opened);
        QFETCH(QString, owner);
        QFETCH(QString, mainClick);

        if (filled)
            QCOMPARE(ask("fill"), QString("filled"));
        for (const QString &step : steps) {
            const QStringList parts = step.split(':');
            quint64 from = 0;
            KALMERO_VERIFY(managed(parts[0], from));
            if (parts.size() == 3) {
                // A journal entry is opened by a double click on its row.
                QCOMPARE(ask("entry"), QString("recorded"));
                QVERIFY(QTest::qWaitFor([&] { return ask("rows " + parts[0] + ' ' + parts[1]).toInt() > 0; }, 15000));
                KALMERO_VERIFY(click(parts[0], parts[1], parts[2], 2));
            } else {
                KALMERO_VERIFY(click(parts[0], parts[1]));
            }
        }
        quint64 window = 0;
        KALMERO_VERIFY(managed(opened, window));

        // A click on the main window takes the focus from the window (to the
        // main window, or to the notice that "Radius ausgeben" shows without
        // a reading) and leaves the window in front of the main window.
        KALMERO_VERIFY(click("Eingang", mainClick));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const quint64 active = activeWindow();
                         return active && active != window;
                     },
                     10000),
                 "the click on the main window took no focus");
        const QList<quint64> order = stacking();
        QVERIFY2(order.indexOf(window) > order.indexOf(m_main), "the window fell behind the main window");
        QCOMPARE(windowOf(opened), window);

        // The window manager sees a dialog that belongs to its owner.
        const QStringList types = atoms(property(window, "_NET_WM_WINDOW_TYPE"));
        QVERIFY2(types.value(0) == "_NET_WM_WINDOW_TYPE_DIALOG" || types.value(0) == "_NET_WM_WINDOW_TYPE_UTILITY",
                 qPrintable(types.join(", ")));
        quint64 ownerWindow = 0;
        KALMERO_VERIFY(managed(owner, ownerWindow));
        const QString transientFor = property(window, "WM_TRANSIENT_FOR");
        QCOMPARE(windowIds(transientFor).value(0), ownerWindow);

        // It stands where it asked to stand, at its size.
        QString place;
        const bool placed = QTest::qWaitFor(
            [&] {
                place = ask("place " + opened);
                return place.startsWith("placed");
            },
            10000);
        QVERIFY2(placed, qPrintable(place));

        // As a dialog it keeps what it had as a plain window, as the main
        // window has it: the program's icon, the decorations the toolkit
        // asks for (a title bar, no close box, no minimise button), and the
        // window manager's own close, minimise and move where it grants them.
        QVERIFY2(property(window, "_NET_WM_ICON").contains("Icon ("), "no icon");
        const QString decorations = property(window, "_MOTIF_WM_HINTS");
        QVERIFY2(decorations.contains('='), qPrintable(decorations));
        QCOMPARE(decorations, property(m_main, "_MOTIF_WM_HINTS"));
        const QStringList allowed = atoms(property(window, "_NET_WM_ALLOWED_ACTIONS"));
        const QStringList mainAllowed = atoms(property(m_main, "_NET_WM_ALLOWED_ACTIONS"));
        for (const char *action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"})
            QVERIFY2(allowed.contains(action) == mainAllowed.contains(action),
                     qPrintable(QString("%1: %2").arg(action, allowed.join(", "))));

        // The main window's keys still work while the window is open: its
        // field that had the focus takes what is typed once the main window
        // is clicked.
        QCOMPARE(ask("focus Eingang txtdz"), QString("focused"));
        KALMERO_VERIFY(click("Eingang", "free"));
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == m_main; }, 10000));
        QVERIFY(tool("xdotool", {"key", "--delay", "50", "End", "7"}));
        QVERIFY2(QTest::qWaitFor([&] { return ask("text Eingang txtdz").endsWith('7'); }, 10000),
                 qPrintable(ask("text Eingang txtdz")));
    }

    // On the screens of the workshop's PCs, the springback window stands
    // where the window manager lets it, and covers no control of the main
    // window, with "Einzelheiten" closed and open.
    void springbackCoversNoControl_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("1280 × 800") << "1280x800";
        QTest::newRow("1920 × 1080") << "1920x1080";
    }
    void springbackCoversNoControl()
    {
        QFETCH(QString, size);
        // This row's own screen instead of the suite's.
        stopProgram();
        stop(m_manager);
        stop(m_server);
        KALMERO_VERIFY(startScreen(size));
        KALMERO_VERIFY(startProgram());
        QCOMPARE(ask("fill"), QString("filled"));
        KALMERO_VERIFY(click("Eingang", "rueckfederung"));
        quint64 window = 0;
        KALMERO_VERIFY(managed("frmrueck", window));
        QString covers;
        QVERIFY2(QTest::qWaitFor([&] { return (covers = ask("covers frmrueck")) == "none"; }, 5000),
                 qPrintable(covers));
        KALMERO_VERIFY(click("frmrueck", "einzelheiten"));
        QVERIFY2(QTest::qWaitFor([&] { return (covers = ask("covers frmrueck")) == "none"; }, 5000),
                 qPrintable(covers));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("KALMERO_PROGRAM_SIDE"))
        return runProgramSide(argc, argv);
    testsupport::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TestWindowManager tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowmanager.moc"
