#pragma once

#include <QString>

// The texts of the sketch of the bend, in one place for the panel and its tests.
namespace kalmero::sketchtexts {

inline const QString kTitle = QStringLiteral("Skizze");
// What is missing for a part of the picture, one each, joined in one line.
inline const QString kNoMaterial = QStringLiteral("Material fehlt");
inline const QString kNoMachine = QStringLiteral("Maschine fehlt");
inline const QString kNoRoll = QStringLiteral("Biegerolle fehlt");
inline const QString kNoRadius = QStringLiteral("Biegeradius fehlt");
inline const QString kNoMeasuringTool = QStringLiteral("Messwerkzeug fehlt");
inline const QString kNoDeduction = QStringLiteral("Abzug fehlt");
inline const QString kMissingSeparator = QStringLiteral(", ");
// A radius the machine cannot bend: the tube falls between the rolls.
inline const QString kUnreachable
    = QStringLiteral("Dieser Biegeradius ist mit dieser Maschine und Biegerolle nicht erreichbar");
inline const QString kBridgeTooWide = QStringLiteral("Die Messbrücke ist breiter als der Innendurchmesser");
// A shallow bend drawn with its heights exaggerated n times (n as "4,2" or "42").
inline const QString kExaggerated = QStringLiteral("Höhen überhöht ×%1");
// The labels of the dimensions and of the gauge.
inline const QString kShaftDistance = QStringLiteral("a = %1");
inline const QString kRollRadius = QStringLiteral("r = %1");
inline const QString kBendRadius = QStringLiteral("R = %1");
inline const QString kStepwise = QStringLiteral("s = %1");
inline const QString kDirect = QStringLiteral("z = %1");
inline const QString kReading = QStringLiteral("Messwert %1");
// On paper, beside the readings taken.
inline const QString kExpectedReading = QStringLiteral("erwarteter Messwert %1");
inline const QString kLegend
    = QStringLiteral("a Abstand Wellen · r Radius Walzen · R Biegeradius (aussen) · s schrittweise, z direkte "
                     "Zustellung (mm)");

} // namespace kalmero::sketchtexts
