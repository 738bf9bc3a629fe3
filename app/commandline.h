#pragma once

#include <QString>
#include <QStringList>

namespace kalmero {

// What the program was asked for on its command line.
struct CommandLine
{
    bool help = false;
    bool version = false;
    // The data folder given with --data, empty when none was given.
    QString data;
    // The first thing that could not be understood, as the line to print.
    QString error;
};

// Reads the arguments after the program's name. The toolkit takes its own
// options (-platform, -style) out before the program sees them, so main()
// reads the line twice: once before the toolkit starts, only to answer
// --help and --version without a window, and once after it, in full.
CommandLine parseCommandLine(const QStringList &arguments);

// The answers to --help and --version, each ending with a new line.
QString helpText();
QString versionText();

} // namespace kalmero
