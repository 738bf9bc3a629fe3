#include "app/datafolder.h"
#include "app/program.h"
#include "tests/testsupport.h"
#include "ui/kit/forms.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// The program as it is started from the menu or a shell: the built binary in
// a process of its own, its environment and arguments chosen per row, in a
// temporary home. The probe loaded into it (tests/probe) reports the working
// directory once the windows have painted, and the open notice, then ends
// the program through "Ende".
class TestDataFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
    QString m_out, m_err;
    int m_exit = -1;

    QString tmp() const { return m_dir->path(); }

    // Runs the program and keeps what it printed; false when it did not end
    // by itself in time.
    [[nodiscard]] bool run(const QStringList &arguments, const QStringList &environment, bool withDisplay = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_DATA_HOME", "KALMERO_DATA", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("HOME", tmp() + "/home");
        env.insert("XDG_RUNTIME_DIR", tmp() + "/runtime");
        env.insert("LC_ALL", "C.UTF-8");
        env.insert("QT_LOGGING_RULES", "*.warning=false");
        // Without a screen the toolkit cannot start: what answers there
        // answered without a window.
        env.insert("QT_QPA_PLATFORM", withDisplay ? "offscreen" : "xcb");
        env.insert("QT_PLUGIN_PATH", KALMERO_PROBE_PATH);
        env.insert("QT_QPA_GENERIC_PLUGINS", "kalmeroprobe:ende");
        for (const QString &assignment : environment)
            env.insert(assignment.section('=', 0, 0), assignment.section('=', 1).replace("$TMP", tmp()));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(tmp() + "/start");
        QStringList args;
        for (const QString &a : arguments)
            args << QString(a).replace("$TMP", tmp());
        p.start(KALMERO_PROGRAM, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        m_out = QString::fromUtf8(p.readAllStandardOutput());
        m_err = QString::fromUtf8(p.readAllStandardError());
        m_exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return true;
    }

    QString report() const { return QString("exit %1\nstdout:\n%2\nstderr:\n%3").arg(m_exit).arg(m_out, m_err); }

private slots:
    void init()
    {
        m_startDir = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        for (const char *sub : {"home", "start"})
            QVERIFY(QDir(tmp()).mkpath(sub));
        QVERIFY(QDir(tmp()).mkpath("runtime"));
        QFile::setPermissions(tmp() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile file(tmp() + "/file");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        m_dir.reset();
    }

    void chosenFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nothing chosen: the user's data folder")
            << QStringList() << QStringList() << "$TMP/home/.local/share/kalmero";
        QTest::newRow("nothing chosen, XDG_DATA_HOME set")
            << QStringList() << QStringList{"XDG_DATA_HOME=$TMP/xdg"} << "$TMP/xdg/kalmero";
        QTest::newRow("--data, a new nested folder")
            << QStringList{"--data", "$TMP/shared/tables"} << QStringList() << "$TMP/shared/tables";
        QTest::newRow("--data=, an existing folder") << QStringList{"--data=$TMP/home"} << QStringList() << "$TMP/home";
        QTest::newRow("--data, relative to where it was started")
            << QStringList{"--data", "relative"} << QStringList() << "$TMP/start/relative";
        QTest::newRow("KALMERO_DATA") << QStringList() << QStringList{"KALMERO_DATA=$TMP/env"} << "$TMP/env";
        QTest::newRow("--data before KALMERO_DATA")
            << QStringList{"--data", "$TMP/given"} << QStringList{"KALMERO_DATA=$TMP/env"} << "$TMP/given";
    }
    void chosenFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, folder);
        folder.replace("$TMP", tmp());
        QVERIFY(run(arguments, environment));
        QVERIFY2(m_exit == 0, qPrintable(report()));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        const QStringList lines = m_out.split('\n');
        QVERIFY2(lines.size() > 1 && lines.first().endsWith(" " + folder), qPrintable(report()));
        QVERIFY2(lines.contains("window Eingang"), qPrintable(report()));
        QVERIFY2(lines.contains("click ende"), qPrintable(report()));
        QVERIFY2(!m_out.contains("notice"), qPrintable(report()));
        QVERIFY2(m_err.isEmpty(), qPrintable(report()));
    }

    void unusableFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("line");
        QTest::newRow("a file where the folder should be")
            << "$TMP/file"
            << "Der Datenordner „$TMP/file“ lässt sich nicht anlegen (an seiner Stelle steht eine Datei).";
        QTest::newRow("below a file")
            << "$TMP/file/kalmero"
            << "Der Datenordner „$TMP/file/kalmero“ lässt sich nicht anlegen (an seiner Stelle steht eine Datei).";
        // The system's process folder refuses files to everyone, the
        // administrator too.
        QTest::newRow("a folder that refuses files")
            << "/proc"
            << "In den Datenordner „/proc“ lässt sich nicht schreiben (der Ordner nimmt keine Dateien an).";
    }
    void unusableFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, line);
        line.replace("$TMP", tmp());
        QVERIFY(run({"--data", folder}, {}));
        QVERIFY2(m_exit == 0, qPrintable(report()));
        QCOMPARE(m_err, "kalmero: " + line + "\n");
        const QStringList lines = m_out.split('\n');
        QVERIFY2(lines.contains("window Eingang"), qPrintable(report()));
        QVERIFY2(lines.contains("notice " + line), qPrintable(report()));
        QVERIFY2(lines.contains("click ende"), qPrintable(report()));
        // Nothing was left in the folder the program was started in.
        QVERIFY(QDir(tmp() + "/start").isEmpty());
    }

    // In a folder that cannot be used the table dialogs open empty and say
    // in their line why, and no table file lands anywhere else.
    void tableDialogsSayWhy_data() { unusableFolder_data(); }
    void tableDialogsSayWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, line);
        folder.replace("$TMP", tmp());
        QVERIFY(QDir::setCurrent(tmp() + "/start"));
        QCOMPARE(kalmero::enterDataFolder(folder), line.replace("$TMP", tmp()));
        const auto program = kalmero::start();
        QWidget *dialog = program->forms().show(kalmero::Window::frmmas);
        QVERIFY(dialog);
        auto *why = dialog->findChild<QLabel *>("lbmeldung");
        QVERIFY(why);
        // The file is opened on the table's thread; the line follows its answer.
        QTRY_VERIFY(!why->isHidden());
        QVERIFY2(why->text().startsWith("maschine.mdb kann nicht angelegt werden ("), qPrintable(why->text()));
        program->forms().unload(kalmero::Window::frmmas);
        QVERIFY(QDir(tmp() + "/start").isEmpty());
        QVERIFY(!QFileInfo::exists(tmp() + "/file/maschine.mdb"));
    }

    void answersWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString help = "Aufruf: kalmero [--data ORDNER]\n"
                             "Kalmero rechnet für die Drei-Walzen-Biegemaschine: die Zustellung für einen "
                             "Biegeradius,\n"
                             "den Messwert der Messbrücke, den erreichten Radius und Wendeln für Treppenwangen.\n"
                             "\n"
                             "  --data ORDNER  hält die Tabellen (Maschinen, Walzen, Messwerkzeuge) in ORDNER;\n"
                             "                 ohne diese Angabe in $TMP/home/.local/share/kalmero\n"
                             "  --help         zeigt diese Hilfe und endet\n"
                             "  --version      zeigt die Version und endet\n"
                             "\n"
                             "Umgebung:\n"
                             "  KALMERO_DATA   der Ordner der Tabellen, wenn --data fehlt\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
        QTest::newRow("--help after --data") << QStringList{"--data", "x", "--help"} << 0 << help << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "kalmero " KALMERO_VERSION "\n"
                                   << "";
    }
    void answersWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QVERIFY(run(arguments, {}, false));
        QCOMPARE(m_exit, exitCode);
        QCOMPARE(m_out, out.replace("$TMP", tmp()));
        QCOMPARE(m_err, err);
        QVERIFY(!QFileInfo::exists(tmp() + "/home/.local/share/kalmero"));
    }

    void refusedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown option")
            << QStringList{"--farbe"}
            << "kalmero: „--farbe“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es gibt.\n";
        QTest::newRow("a file name")
            << QStringList{"auftrag.txt"}
            << "kalmero: „auftrag.txt“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es "
               "gibt.\n";
        QTest::newRow("--data without folder") << QStringList{"--data"} << "kalmero: Nach „--data“ fehlt der Ordner.\n";
        QTest::newRow("--data= without folder")
            << QStringList{"--data="} << "kalmero: Nach „--data=“ fehlt der Ordner.\n";
    }
    void refusedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QVERIFY(run(arguments, {}));
        QCOMPARE(m_exit, 2);
        QCOMPARE(m_err, err);
        QVERIFY2(!m_out.contains("window"), qPrintable(report()));
        QVERIFY(!QFileInfo::exists(tmp() + "/home/.local/share/kalmero"));
    }
};

KALMERO_TEST_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
