#pragma once

#include <QString>

// The program's notices, written once here and used by the windows and by the
// tests alike, so that a text is changed in one place only.
namespace kalmero::messages {

// A step of the main window or the infeed dialog is asked for without a material.
inline const QString kNoMaterial = QStringLiteral("Bitte geben Sie zunächst die Materialdaten ein!");
// A step is asked for without a machine chosen.
inline const QString kNoMachine = QStringLiteral("Bitte wählen Sie zunächst die Maschine aus!");
// A step is asked for without a bending roll chosen.
inline const QString kNoRoll = QStringLiteral("Bitte wählen Sie zunächst das Biegewerkzeug/-Rolle aus!");
// The infeed dialog's OK with an empty, non-numeric or non-positive radius.
inline const QString kNoRadius = QStringLiteral("Bitte geben Sie den gewünschten Biegeradius ein!");
// The infeed dialog's OK with a radius the machine and roll cannot bend.
inline const QString kRadiusTooSmall
    = QStringLiteral("Dieser Biegeradius ist mit dieser Maschine und Biegerolle nicht erreichbar!");
// "Radius ausgeben / Zustellung korrig." before a measuring tool is chosen.
inline const QString kNoMeasuringTool = QStringLiteral("Bitte wählen Sie zunächst ein Messwerkzeug!");
// The infeed correction has no result for the radius asked for.
inline const QString kNoCorrection
    = QStringLiteral("Für diesen Radius lässt sich keine Zustellungskorrektur berechnen!");
// The helix window's OK while one of its four inputs is missing.
inline const QString kNoHelixData = QStringLiteral("Bitte geben Sie zunächst alle Wendeldaten ein!");
// The job sheet could not be handed to the printer.
inline const QString kNotPrinted = QStringLiteral("Der Auftragszettel konnte nicht gedruckt werden!");
// Follows a table file's problem line when a master-data dialog refuses to save.
inline const QString kSecondEndeEndsWithoutSaving
    = QStringLiteral("Ein zweites „Ende“ beendet das Programm, ohne den Datensatz zu speichern.");

} // namespace kalmero::messages
