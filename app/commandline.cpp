#include "app/commandline.h"

#include "app/datafolder.h"
#include "masterdata/server.h"

#include <QCoreApplication>

namespace kalmero {

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    const auto fail = [&line](const QString &error) {
        if (line.error.isEmpty())
            line.error = error;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            line.help = true;
        } else if (a == QLatin1String("--version")) {
            line.version = true;
        } else if (a == QLatin1String("--data")) {
            if (i + 1 < arguments.size() && !arguments.at(i + 1).isEmpty())
                line.data = arguments.at(++i);
            else
                fail(QStringLiteral("kalmero: Nach „--data“ fehlt der Ordner."));
        } else if (a.startsWith(QLatin1String("--data="))) {
            line.data = a.mid(7);
            if (line.data.isEmpty())
                fail(QStringLiteral("kalmero: Nach „--data=“ fehlt der Ordner."));
        } else {
            fail(QStringLiteral("kalmero: „%1“ ist keine Angabe, die Kalmero kennt; „kalmero --help“ zeigt, welche es "
                                "gibt.")
                     .arg(a));
        }
    }
    return line;
}

QString helpText()
{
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
                          "  %2\n"
                          "                 die Einstellungsdatei: [Tabellen] Server=… nennt den Server\n"
                          "\n"
                          "Rückgabewert: 0 nach „Ende“, 2 bei einer Angabe, die Kalmero nicht kennt.\n"
                          "Die Einrichtung für eine Werkstatt beschreibt /usr/share/doc/kalmero/Einrichtung.md.\n")
        .arg(defaultDataFolder(), settingsFile());
}

QString versionText()
{
    return QStringLiteral("kalmero %1\n").arg(QStringLiteral(KALMERO_VERSION));
}

} // namespace kalmero
