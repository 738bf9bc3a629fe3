/*
 * Turns the program's arguments into a CommandLine and writes the texts for --help and --version.
 * parseCommandLine walks the arguments once, in order. When the toolkit's options are still among
 * the arguments, it asks toolkitOption how many arguments each one spans and passes over them.
 * Every other argument either sets a field or is an error. Only the first error is kept. helpText
 * fills in the default data folder and the settings file when it is called, so both follow the
 * application name and the environment.
 */
#include "app/commandline.h"

#include "app/datafolder.h"
#include "masterdata/server.h"

#include <QCoreApplication>

namespace kalmero {

namespace {

// The options every program of the toolkit takes, with one dash or two, as
// its documentation lists them (the X11 ones included); those in the first
// list take a value, as the next argument or after "=".
const QStringList kToolkitOptionsWithValue
    = QStringLiteral("platform platformpluginpath platformtheme plugin qwindowgeometry qwindowicon qwindowtitle "
                     "session display geometry style stylesheet title name icon visual ncols cmap im fontengine "
                     "dialogs")
          .split(QLatin1Char(' '));
// Options that never take a value: each stands alone as one argument.
const QStringList kToolkitFlags
    = QStringLiteral("reverse widgetcount nograb dograb sync testability").split(QLatin1Char(' '));

// How many arguments, from the one at i, are an option of the toolkit; 0
// when it is none.
int toolkitOption(const QStringList &arguments, int i)
{
    // A lone "-" or "--" is not an option. The name is the argument with one or two leading dashes
    // removed, so "--style=fusion" and "-style=fusion" both become "style=fusion".
    QString name = arguments.at(i);
    if (!name.startsWith(QLatin1Char('-')) || name == QLatin1String("-") || name == QLatin1String("--"))
        return 0;
    name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    // With "=" the value sits in the same argument, so the option spans just 1. qmljsdebugger is
    // recognised only in this form.
    if (equals >= 0) {
        const QString key = name.left(equals);
        return kToolkitOptionsWithValue.contains(key) || key == QLatin1String("qmljsdebugger") ? 1 : 0;
    }
    if (kToolkitFlags.contains(name))
        return 1;
    // A valued option also takes the next argument, whatever it is: ["-platform", "offscreen"] at
    // i = 0 gives 2. When it is the last argument it spans only itself.
    if (kToolkitOptionsWithValue.contains(name))
        return i + 1 < arguments.size() ? 2 : 1;
    return 0;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, ToolkitOptions toolkit)
{
    CommandLine line;
    // Parsing goes on after an error, so a later --help or --version is still seen. The caller
    // decides which answer comes first.
    const auto fail = [&line](const QString &error) {
        if (line.error.isEmpty())
            line.error = error;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (toolkit == ToolkitOptions::Included) {
            if (const int taken = toolkitOption(arguments, i); taken > 0) {
                // One less than taken, because the loop's ++i adds the last one. With taken = 2 at
                // i = 0, i becomes 1 and the next round reads i = 2.
                i += taken - 1;
                continue;
            }
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.help = true;
        } else if (a == QLatin1String("--version")) {
            line.version = true;
        } else if (a == QLatin1String("--data")) {
            // An empty next argument is not taken as the folder. It stays for the next round,
            // where it is reported as unknown, but the earlier error is the one kept.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                line.data = arguments.at(++i);
            else
                fail(QStringLiteral("kalmero: Nach „--data“ fehlt der Ordner."));
        } else if (a.startsWith(QLatin1String("--data="))) {
            // 7 is the length of "--data=".
            line.data = a.mid(7);
            if (line.data.isEmpty())
                fail(QStringLiteral("kalmero: Nach „--data=“ fehlt der Ordner."));
        } else {
            // Any other argument, including a plain word without dashes, is refused. %1 shows it
            // as given.
            fail(QStringLiteral("kalmero: „%1“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es "
                                "gibt.")
                     .arg(a));
        }
    }
    return line;
}

QString helpText()
{
    // %1 is the default data folder and %2 the settings file, both filled in by the arg() call
    // below.
    return QStringLiteral("Aufruf: kalmero [--data ORDNER]\n"
                          "Kalmero rechnet für die Drei-Walzen-Biegemaschine: die Zustellung für einen Biegeradius,\n"
                          "den Messwert der Messbrücke, den erreichten Radius und Wendeln für Treppenwangen.\n"
                          "\n"
                          "  --data ORDNER  hält die Tabellen (Maschinen, Walzen, Messwerkzeuge) in ORDNER;\n"
                          "                 ohne diese Angabe in %1\n"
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
                          "  %2\n"
                          "                 die Einstellungsdatei: [Tabellen] Server=… nennt den Server\n"
                          "\n"
                          "Rückgabewert: 0 nach „Ende“, 2 bei einer Angabe, die Kalmero nicht kennt.\n"
                          "Die Einrichtung für eine Werkstatt beschreibt /usr/share/doc/kalmero/Einrichtung.md.\n")
        .arg(defaultDataFolder(), settingsFile());
}

QString versionText()
{
    // KALMERO_VERSION has to expand to a string literal for QStringLiteral to accept it.
    return QStringLiteral("kalmero %1\n").arg(QStringLiteral(KALMERO_VERSION));
}

} // namespace kalmero
