#pragma once

#include <QString>

namespace kalmero {

// The user's data folder, where the program keeps its table files when no
// other folder is asked for: ~/.local/share/kalmero.
QString defaultDataFolder();

// The folder the program works in: the one given with --data, else the one
// in the environment variable KALMERO_DATA, else the user's data folder.
QString chosenDataFolder(const QString &fromCommandLine);

// Makes the folder the working directory, creating it when it is missing,
// so that the table files are found in the same place however the program
// was started. Returns the line that says why the folder cannot be used,
// or the lines that say which of its files other users may change or put
// there; an empty text when all is well.
QString enterDataFolder(const QString &folder);

} // namespace kalmero
