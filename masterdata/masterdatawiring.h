#pragma once

#include <QStringList>

#include <functional>

namespace kalmero {

class Eingang;
class Forms;

// Hands on the record chosen in the material dialog: designation, minimum
// yield strength and modulus, as its fields show them.
using GradeChosen = std::function<void(const QStringList &fields)>;

// Registers the material, machine, roll, measuring-tool and material-grade
// dialogs and wires the four master-data buttons of the main window to them;
// the grade dialog is opened by the springback window (see gradeDialog).
void registerMasterData(Forms &forms, Eingang &eingang, GradeChosen gradeChosen);

} // namespace kalmero
