/*
 * Starts the built program as a separate process and checks how it chooses and tests its data
 * folder and how it answers its command line. run gives the child a stripped environment inside a
 * fresh temporary folder made by init and loads the probe plugin into it. It keeps stdout, stderr
 * and the exit code in members that report formats into failure messages. tableDialogsSayWhy
 * instead calls enterDataFolder and start inside the test process itself, which is why cleanup
 * puts the working directory back. Rows write $TMP, which is replaced by the temporary folder's
 * path before use.
 */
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

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as it is started from the menu or a shell: the built binary in
// a process of its own, its environment and arguments chosen per row, in a
// temporary home. The probe loaded into it (tests/probe) reports the working
// directory once the windows have painted, and the open notice, then ends
// the program through "Ende".
class TestDataFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Working directory at init; cleanup restores it because tableDialogsSayWhy changes it for
    // this process.
    QString m_startDir;
    // Standard output and standard error of the last finished run, decoded as UTF-8.
    QString m_out, m_err;
    // Exit code of the last finished run, or -1 when the child crashed.
    int m_exit = -1;

    // Only valid between init and cleanup; outside that, m_dir is null.
    QString tmp() const { return m_dir->path(); }

    // The screen the program is started with: the offscreen one of the
    // tests, the X11 one without a display, or none chosen at all, as on a
    // terminal without a desktop.
    enum class Screen { Offscreen, X11WithoutDisplay, NoneChosen };

    // Runs the program and keeps what it printed; false when it did not end
    // by itself in time.
    [[nodiscard]] bool run(const QStringList &arguments, const QStringList &environment,
                           Screen screen = Screen::Offscreen)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each of these would pick the folder, the server or a display for the child. A row that
        // needs one sets it through environment, which is applied after this.
        for (const char *name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "KALMERO_DATA", "KALMERO_SERVER", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        // With HOME inside the temporary folder, the default data folder becomes
        // $TMP/home/.local/share/kalmero, as the first chosenFolder row expects.
        env.insert("HOME", tmp() + "/home");
        // init creates this folder with mode 0700, the mode the toolkit demands for a runtime
        // folder; with any other mode the toolkit would complain on stderr, which the tests
        // compare exactly.
        env.insert("XDG_RUNTIME_DIR", tmp() + "/runtime");
        // A fixed UTF-8 locale makes the German texts reach the pipes in the encoding that
        // fromUtf8 reads.
        env.insert("LC_ALL", "C.UTF-8");
        // Silences the toolkit's warnings, so stderr holds only the program's own lines.
        env.insert("QT_LOGGING_RULES", "*.warning=false");
        // Without a screen the toolkit cannot start: what answers there
        // answered without a window.
        if (screen == Screen::NoneChosen)
            env.remove("QT_QPA_PLATFORM");
        else
            env.insert("QT_QPA_PLATFORM", screen == Screen::Offscreen ? "offscreen" : "xcb");
        env.insert("QT_PLUGIN_PATH", KALMERO_PROBE_PATH);
        // Loads the probe as a generic toolkit plugin, with ende as its parameter; its reports
        // appear on stdout.
        env.insert("QT_QPA_GENERIC_PLUGINS", "kalmeroprobe:ende");
        // Each entry has the form NAME=VALUE. section splits at the first '=', so the value may
        // contain more '=' signs. For example, KALMERO_DATA=$TMP/env becomes KALMERO_DATA set to
        // <tmp>/env.
        for (const QString &assignment : environment)
            env.insert(assignment.section('=', 0, 0), assignment.section('=', 1).replace("$TMP", tmp()));
        QProcess p;
        p.setProcessEnvironment(env);
        // Starting in $TMP/start makes a relative --data resolve there, and lets the tests check
        // that nothing was left behind in it.
        p.setWorkingDirectory(tmp() + "/start");
        QStringList args;
        for (const QString &a : arguments)
            args << QString(a).replace("$TMP", tmp());
        p.start(KALMERO_PROGRAM, args);
        // After 60 s the child is killed and reaped. In that case false is returned and the
        // members still hold the previous run's output.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        m_out = QString::fromUtf8(p.readAllStandardOutput());
        m_err = QString::fromUtf8(p.readAllStandardError());
        // After a crash exitCode has no meaning, so -1 stands in for it.
        m_exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return true;
    }

    // Used as the failure message, so a failing row shows everything the child printed.
    QString report() const { return QString("exit %1\nstdout:\n%2\nstderr:\n%3").arg(m_exit).arg(m_out, m_err); }

private slots:
    void init()
    {
        m_startDir = QDir::currentPath();
        // init runs before each row, so every row gets an empty temporary folder of its own.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        for (const char *sub : {"home", "start"})
            QVERIFY(QDir(tmp()).mkpath(sub));
        QVERIFY(QDir(tmp()).mkpath("runtime"));
        QFile::setPermissions(tmp() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The empty file $TMP/file is the unusable data folder in the unusableFolder rows; QFile
        // closes it when it goes out of scope.
        QFile file(tmp() + "/file");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        // The directory is restored before the temporary folder is removed, so the process is
        // never left inside a deleted directory.
        QDir::setCurrent(m_startDir);
        m_dir.reset();
    }

    void chosenFolder_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nothing chosen: the user's data folder") << QStringList() << QStringList() << "$TMP/home/.local/share/kalmero";
        QTest::newRow("nothing chosen, XDG_DATA_HOME set") << QStringList() << QStringList{"XDG_DATA_HOME=$TMP/xdg"} << "$TMP/xdg/kalmero";
        QTest::newRow("--data, a new nested folder") << QStringList{"--data", "$TMP/shared/tables"} << QStringList() << "$TMP/shared/tables";
        QTest::newRow("--data=, an existing folder") << QStringList{"--data=$TMP/home"} << QStringList() << "$TMP/home";
        // A relative --data is resolved against the directory the program was started in, not
        // against HOME.
        QTest::newRow("--data, relative to where it was started") << QStringList{"--data", "relative"} << QStringList() << "$TMP/start/relative";
        QTest::newRow("KALMERO_DATA") << QStringList() << QStringList{"KALMERO_DATA=$TMP/env"} << "$TMP/env";
        // --data takes precedence when both are given.
        QTest::newRow("--data before KALMERO_DATA") << QStringList{"--data", "$TMP/given"} << QStringList{"KALMERO_DATA=$TMP/env"} << "$TMP/given";
        // Toolkit options before and after --data are passed over and do not disturb the folder
        // choice.
        QTest::newRow("options of the toolkit around --data") << QStringList{"-platform", "offscreen", "--data", "$TMP/given", "-style=fusion", "--reverse"} << QStringList() << "$TMP/given";
        // clang-format on
    }
    void chosenFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, folder);
        folder.replace("$TMP", tmp());
        QVERIFY(run(arguments, environment));
        // Exit code 0 shows the probe ended the program through "Ende", not through a failure.
        QVERIFY2(m_exit == 0, qPrintable(report()));
        // The chosen folder is created even when it is nested and new, as in the --data row for
        // $TMP/shared/tables.
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        const QStringList lines = m_out.split('\n');
        // The probe's first line reports the working directory; it must end with the chosen
        // folder.
        QVERIFY2(lines.size() > 1 && lines.first().endsWith(" " + folder), qPrintable(report()));
        QVERIFY2(lines.contains("window Eingang"), qPrintable(report()));
        QVERIFY2(lines.contains("click ende"), qPrintable(report()));
        // A usable folder opens no notice.
        QVERIFY2(!m_out.contains("notice"), qPrintable(report()));
        QVERIFY2(m_err.isEmpty(), qPrintable(report()));
    }

    void unusableFolder_data()
    {
        // clang-format off
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("line");
        QTest::newRow("a file where the folder should be") << "$TMP/file" << "Der Datenordner „$TMP/file“ lässt sich nicht anlegen (an seiner Stelle steht eine Datei).";
        QTest::newRow("below a file") << "$TMP/file/kalmero" << "Der Datenordner „$TMP/file/kalmero“ lässt sich nicht anlegen (an seiner Stelle steht eine Datei).";
        // The system's process folder refuses files to everyone, the
        // administrator too.
        QTest::newRow("a folder that refuses files") << "/proc" << "In den Datenordner „/proc“ lässt sich nicht schreiben (der Ordner nimmt keine Dateien an).";
        // clang-format on
    }
    void unusableFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, line);
        line.replace("$TMP", tmp());
        QVERIFY(run({"--data", folder}, {}));
        // An unusable folder does not stop the program: it still opens its main window and ends
        // normally.
        QVERIFY2(m_exit == 0, qPrintable(report()));
        // The message appears on stderr exactly once, with the program's prefix, and the same text
        // appears in the notice.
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
        // Makes $TMP/start the current directory, so a file written relative to it would show up
        // in the emptiness checks below.
        QVERIFY(QDir::setCurrent(tmp() + "/start"));
        // enterDataFolder returns the same line the notice shows. Note that replace also changes
        // line itself.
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
        // No table file may land below the file either, where a missing check could have placed
        // one.
        QVERIFY(!QFileInfo::exists(tmp() + "/file/maschine.mdb"));
    }

    // A data folder or a table file that others may write, or a file of
    // another user that SQLite would take up, is named in the notice at
    // start and on standard error; the program starts all the same.
    void otherUsersAreNamed_data()
    {
        // clang-format off
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("ofNobody");
        QTest::addColumn<QStringList>("lines");
        const QString open = "Andere Benutzer dürfen in den Datenordner „$TMP/daten“ schreiben und dort Tabellen "
                             "ablegen oder ersetzen.";
        // Mode 0777: everyone may write, so the folder is named in the notice.
        QTest::newRow("a folder all may write") << 0777 << "" << "" << 0 << false << QStringList{open};
        // The sticky bit does not make a folder that everyone may write acceptable.
        QTest::newRow("a folder all may write, sticky") << 01777 << "" << "" << 0 << false << QStringList{open};
        // A group other than the owner's own counts as other users.
        QTest::newRow("a folder its group of others may write") << 0770 << "nogroup" << "" << 0 << false << QStringList{open};
        // The owner's own primary group does not count as other users, so no line is expected.
        QTest::newRow("a folder the owner's own group may write") << 0775 << "own" << "" << 0 << false << QStringList();
        // Baseline: with a private folder and a table of mode 0644, no notice appears.
        QTest::newRow("a folder of the operator's alone") << 0700 << "" << "maschine.mdb" << 0644 << false << QStringList();
        QTest::newRow("a table all may write") << 0700 << "" << "maschine.mdb" << 0666 << false << QStringList{"Andere Benutzer dürfen in maschine.mdb schreiben und die Werte darin ändern."};
        // Files that SQLite writes beside a table are checked as well; 0646 lets others write.
        QTest::newRow("a log all may write") << 0700 << "" << "auftragsbuch.sqlite-wal" << 0646 << false << QStringList{"Andere Benutzer dürfen in auftragsbuch.sqlite-wal schreiben und die Werte darin ändern."};
        // A journal owned by another user next to test.mdb stops test.mdb from being created.
        QTest::newRow("a journal of another user") << 0700 << "" << "test.mdb-journal" << 0644 << true << QStringList{"test.mdb wird nicht angelegt (die Datei „test.mdb-journal“ daneben gehört einem anderen Benutzer)."};
        // When both problems occur, both lines are expected, folder first.
        QTest::newRow("another user's table in a folder all may write") << 01777 << "" << "walzen.mdb" << 0644 << true << QStringList{open, "walzen.mdb wird nicht geöffnet (sie gehört einem anderen Benutzer, und andere dürfen in ihren Ordner schreiben)."};
        // clang-format on
    }
    void otherUsersAreNamed()
    {
        QFETCH(int, folderMode);
        QFETCH(QString, group);
        QFETCH(QString, file);
        QFETCH(int, fileMode);
        QFETCH(bool, ofNobody);
        QFETCH(QStringList, lines);
        // Only these rows need chown, and chown needs root; the other rows also run without root.
        if ((ofNobody || !group.isEmpty()) && ::geteuid() != 0)
            QSKIP("Only the administrator can give a file to another user or group; CI runs the tests as root.");
        const QString folder = tmp() + "/daten";
        QVERIFY(QDir().mkdir(folder));
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        if (!file.isEmpty()) {
            QFile made(folder + "/" + file);
            QVERIFY(made.open(QIODevice::WriteOnly));
            // The content starts with the SQLite header text, so the file is taken for a database.
            made.write("SQLite format 3");
            made.close();
            // chmod is set explicitly because the mode QFile creates the file with depends on the
            // umask.
            QCOMPARE(::chmod(QFile::encodeName(made.fileName()).constData(), mode_t(fileMode)), 0);
            if (ofNobody)
                QCOMPARE(::chown(QFile::encodeName(made.fileName()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (!group.isEmpty()) {
            // "own" stands for the effective user's primary group; any other name is looked up as
            // a group.
            const gid_t gid = group == "own" ? ::getpwuid(::geteuid())->pw_gid : ::getgrnam(qPrintable(group))->gr_gid;
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), ::geteuid(), gid), 0);
        }
        // The folder's mode is set last, after its files and its owner are in place.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

        QVERIFY(run({"--data", folder}, {}));
        QVERIFY2(m_exit == 0, qPrintable(report()));
        QVERIFY2(m_out.contains("window Eingang"), qPrintable(report()));
        QString err;
        // Each expected line should reach stderr with the program's prefix, in the row's order.
        for (QString &line : lines) {
            line.replace("$TMP", tmp());
            err += "kalmero: " + line + "\n";
        }
        if (lines.isEmpty())
            QVERIFY2(!m_out.contains("notice"), qPrintable(report()));
        else
            QVERIFY2(m_out.contains("\nnotice " + lines.join('\n') + "\n"), qPrintable(report()));
        QCOMPARE(m_err, err);
    }

    void answersWithoutWindow_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The help names the default data folder and settings file through HOME, which run places
        // under $TMP; that is why out is expanded.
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
                             "  KALMERO_DATA   der Ordner der Tabellen, wenn --data fehlt\n"
                             "  KALMERO_SERVER die Verbindung zum Server der Werkstatt („host=… dbname=… user=…“),\n"
                             "                 statt der Einstellungsdatei; leer: die Dateien im Datenordner\n"
                             "  XDG_DATA_HOME  wo der Datenordner liegt, ohne Angabe ~/.local/share\n"
                             "  XDG_CONFIG_HOME wo die Einstellungsdatei liegt, ohne Angabe ~/.config\n"
                             "\n"
                             "Dateien:\n"
                             "  maschine.mdb, walzen.mdb, test.mdb  die Tabellen, im Datenordner\n"
                             "  werkstoffe.sqlite                   die Werkstoffe, im Datenordner\n"
                             "  auftragsbuch.sqlite                 das Auftragsbuch, im Datenordner\n"
                             "  auftragsbuch-ausgang.sqlite         mit Server: die Einträge, die auf den Server\n"
                             "                                      warten, im Datenordner; Kalmero sendet sie,\n"
                             "                                      sobald der Server erreichbar ist\n"
                             "  $TMP/home/.config/kalmero/kalmero.conf\n"
                             "                 die Einstellungsdatei: [Tabellen] Server=… nennt den Server\n"
                             "\n"
                             "Rückgabewert: 0 nach „Ende“, 2 bei einer Angabe, die Kalmero nicht kennt.\n"
                             "Die Einrichtung für eine Werkstatt beschreibt /usr/share/doc/kalmero/Einrichtung.md.\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
        // --help wins even after --data, and no folder is created for x.
        QTest::newRow("--help after --data") << QStringList{"--data", "x", "--help"} << 0 << help << "";
        // KALMERO_VERSION is joined to the literals at compile time.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "kalmero " KALMERO_VERSION "\n" << "";
        // clang-format on
    }
    void answersWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        out.replace("$TMP", tmp());
        // On both screens the toolkit cannot start, so the answer must come before it is started.
        for (const Screen screen : {Screen::X11WithoutDisplay, Screen::NoneChosen}) {
            QVERIFY(run(arguments, {}, screen));
            QCOMPARE(m_exit, exitCode);
            QCOMPARE(m_out, out);
            QCOMPARE(m_err, err);
            // Answering help or version must not create the default data folder.
            QVERIFY(!QFileInfo::exists(tmp() + "/home/.local/share/kalmero"));
        }
    }

    void refusedArguments_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown option") << QStringList{"--farbe"} << "kalmero: „--farbe“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es gibt.\n";
        // The two adjacent literals join into the same text as the row above.
        QTest::newRow("a file name") << QStringList{"auftrag.txt"} << "kalmero: „auftrag.txt“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es " "gibt.\n";
        QTest::newRow("--data without folder") << QStringList{"--data"} << "kalmero: Nach „--data“ fehlt der Ordner.\n";
        QTest::newRow("--data= without folder") << QStringList{"--data="} << "kalmero: Nach „--data=“ fehlt der Ordner.\n";
        // Toolkit options before the unknown one are passed over, and it alone is named.
        QTest::newRow("unknown option after options of the toolkit") << QStringList{"-reverse", "-style", "fusion", "--farbe"} << "kalmero: „--farbe“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es gibt.\n";
        // clang-format on
    }
    // Refused the same way on a screen and without one: the toolkit is not
    // started for a line the program does not understand.
    void refusedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        for (const Screen screen : {Screen::Offscreen, Screen::X11WithoutDisplay, Screen::NoneChosen}) {
            QVERIFY(run(arguments, {}, screen));
            // Exit code 2 is the one the help text promises for an unknown option.
            QVERIFY2(m_exit == 2, qPrintable(report()));
            QCOMPARE(m_err, err);
            // No window is opened for a refused command line.
            QVERIFY2(!m_out.contains("window"), qPrintable(report()));
            QVERIFY(!QFileInfo::exists(tmp() + "/home/.local/share/kalmero"));
        }
    }
};

KALMERO_TEST_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
