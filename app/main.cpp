#include "app/commandline.h"
#include "app/datafolder.h"
#include "app/program.h"
#include "ui/main/eingang.h"

#include <QApplication>

#include <cstdio>
#include <thread>

#include <fontconfig/fontconfig.h>

namespace {

QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // The name decides the user's data folder (~/.local/share/kalmero);
    // no organization, so that no folder of its own is put above it.
    QCoreApplication::setApplicationName(QStringLiteral("kalmero"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALMERO_VERSION));
    // The desktop entry and the window manager know the program by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("de.kalmero.Kalmero"));

    // The line is answered before the toolkit looks for a screen: without
    // one, it would end the program with a message of its own.
    const kalmero::CommandLine early
        = kalmero::parseCommandLine(rawArguments(argc, argv), kalmero::ToolkitOptions::Included);
    if (early.help || early.version) {
        std::fputs(qPrintable(early.help ? kalmero::helpText() : kalmero::versionText()), stdout);
        return 0;
    }
    if (!early.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(early.error));
        return 2;
    }

    // Fontconfig reads its configuration and the caches of every installed
    // font the first time text is laid out, a large part of the start-up.
    // On a thread of its own that runs while the toolkit connects to the
    // screen; it must be done before the first window lays out text, or the
    // toolkit would start fontconfig a second time beside it.
    std::thread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    fonts.join();
    const kalmero::CommandLine line = kalmero::parseCommandLine(QCoreApplication::arguments().mid(1));
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(line.error));
        return 2;
    }
    const QString problem = kalmero::enterDataFolder(kalmero::chosenDataFolder(line.data));
    if (!problem.isEmpty())
        for (const QString &problemLine : problem.split(QLatin1Char('\n')))
            std::fprintf(stderr, "kalmero: %s\n", qPrintable(problemLine));

    const auto program = kalmero::start();
    if (!problem.isEmpty())
        program->eingang().notice(problem);
    return app.exec();
}
