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

// Whether the toolkit's own options (-platform offscreen, -style=fusion)
// are still among the arguments: before the toolkit starts they are, and
// are passed over; the toolkit takes them out as it starts.
enum class ToolkitOptions { Included, Removed };

// Reads the arguments after the program's name. main() reads the line before
// the toolkit starts, so that --help, --version and a line it cannot
// understand are answered without a screen (the toolkit ends the program
// when it finds none), and once more after it.
CommandLine parseCommandLine(const QStringList &arguments, ToolkitOptions toolkit = ToolkitOptions::Removed);

// The answers to --help and --version, each ending with a new line.
QString helpText();
QString versionText();

} // namespace kalmero
