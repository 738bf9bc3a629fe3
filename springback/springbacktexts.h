#pragma once

#include <QString>

// The texts of the window „Rückfederung“, in one place for the window and its tests.
namespace kalmero::springbacktexts {

inline const QString kCaption = QStringLiteral("Rückfederung");
// What is missing for a result, one each, joined in one line.
inline const QString kNoMaterial = QStringLiteral("Material fehlt");
inline const QString kNoMachine = QStringLiteral("Maschine fehlt");
inline const QString kNoRoll = QStringLiteral("Biegerolle fehlt");
inline const QString kNoRadius = QStringLiteral("Biegeradius fehlt");
inline const QString kNoGrade = QStringLiteral("Werkstoff fehlt");
inline const QString kCertificateNoNumber = QStringLiteral("Streckgrenze laut Zeugnis ist keine Zahl");
inline const QString kNoWall = QStringLiteral("Wanddicke fehlt");
inline const QString kNoWidth = QStringLiteral("Breite fehlt");
inline const QString kNoTolerance = QStringLiteral("Toleranz fehlt");
inline const QString kWallTooThick = QStringLiteral("Wanddicke zu groß für diesen Querschnitt");
inline const QString kNoInfeedSet = QStringLiteral("eingestellte Zustellung fehlt");
inline const QString kNoRadiusReached = QStringLiteral("gemessener Radius fehlt");
inline const QString kMissingSeparator = QStringLiteral(", ");
// The loaded radius lies beyond the machine's reach.
inline const QString kUnreachable
    = QStringLiteral("Dieser Biegeradius ist mit dieser Maschine und Biegerolle nicht erreichbar");

// The job of the main window: material, shaft distance, roll radius, desired radius.
inline const QString kJob
    = QStringLiteral("Auftrag: Material %1 mm, Abstand Wellen %2 mm, Radius Walzen %3 mm, Biegeradius %4 mm");
inline const QString kNotGiven = QStringLiteral("–");
// The main window's geometric infeed beside the window's own: direct, stepwise.
inline const QString kGeometric
    = QStringLiteral("ohne Rückfederung (Hauptfenster): direkte Zustellung %1 mm, schrittweise %2 mm");
inline const QString kGeometricMissing = QStringLiteral("ohne Rückfederung: im Hauptfenster noch nicht berechnet");
// The band of yield strengths: from, to, and where they come from.
inline const QString kBand = QStringLiteral("für eine Streckgrenze von %1 bis %2 N/mm² (%3)");
inline const QString kBandOfMinimum = QStringLiteral("Mindestwert bis 1,3 × Mindestwert");
inline const QString kBandOfCertificate = QStringLiteral("Zeugnis ± 5 %");

// The lines of the plan: pass number, infeed, what is expected of it.
inline const QString kPass = QStringLiteral("%1. Durchgang: Zustellung %2 mm einstellen, biegen und messen%3");
inline const QString kExpectedFirst = QStringLiteral(" (erwartet: Radius %1 mm oder flacher)");
inline const QString kExpected = QStringLiteral(" (erwartet: Radius %1 mm)");
// A measurement: pass number, radius reached, infeed set, and the effective yield strength.
inline const QString kMeasured = QStringLiteral("Messung nach dem %1. Durchgang: Radius %2 mm bei Zustellung %3 mm%4");
inline const QString kMeasuredYield = QStringLiteral(", wirksame Streckgrenze %1 N/mm²");
inline const QString kNoPlan = QStringLiteral("Für diese Biegung lässt sich kein Durchgang planen.");
inline const QString kNoNextPass = QStringLiteral("Aus dieser Messung lässt sich kein weiterer Durchgang planen.");
// What to do next: the infeed; the desired radius and the band's half width.
inline const QString kNextBend
    = QStringLiteral("Als Nächstes: Zustellung %1 mm einstellen, biegen, messen und im Hauptfenster „Radius ausgeben "
                     "/ Zustellung korrig.“ klicken.");
inline const QString kDone = QStringLiteral("Fertig: der Radius liegt im Toleranzband (%1 ± %2 mm).");
inline const QString kOverBent
    = QStringLiteral("Überbogen: der Radius liegt enger als das Toleranzband (%1 ± %2 mm); nicht weiter zustellen.");
inline const QString kScaleTooCoarse
    = QStringLiteral("Die Skala ist zu grob: der nächste Schritt könnte das Teil zu eng biegen, es bleibt so. Eine "
                     "feinere Skala wählen, wenn die Maschine sie hat.");
// The effective yield strength when none explains the measurement.
inline const QString kNoEffectiveYield = QStringLiteral("keine");
inline const QString kNoEffectiveYieldWhy
    = QStringLiteral("Das Teil ist nicht zurückgefedert: keine Streckgrenze erklärt diese Messung.");

} // namespace kalmero::springbacktexts
