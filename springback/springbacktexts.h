#pragma once

#include <QString>

// The texts of the window „Rückfederung“, in one place for the window and its tests.
namespace kalmero::springbacktexts {

inline const QString kCaption = QStringLiteral("Rückfederung");
// The fields the line names, as their captions call them.
inline const QString kCertificateField = QStringLiteral("Streckgrenze laut Zeugnis");
inline const QString kWallField = QStringLiteral("Wanddicke");
inline const QString kWidthField = QStringLiteral("Breite");
inline const QString kToleranceField = QStringLiteral("Toleranz");
inline const QString kInfeedSetField = QStringLiteral("eingestellte Zustellung");
// What is wrong with a field: it is empty, it holds no number, or its value
// lies outside the range the window takes (field, lowest, highest, unit).
inline const QString kMissing = QStringLiteral("%1 fehlt");
inline const QString kNoNumber = QStringLiteral("%1 ist keine Zahl");
inline const QString kOutOfRange = QStringLiteral("%1 muss zwischen %2 und %3 %4 liegen");

// What is missing or wrong for a result, one each, joined in one line.
inline const QString kNoMaterial = QStringLiteral("Material fehlt");
inline const QString kNoMachine = QStringLiteral("Maschine fehlt");
inline const QString kNoRoll = QStringLiteral("Biegerolle fehlt");
inline const QString kNoRadius = QStringLiteral("Biegeradius fehlt");
// The main window's desired radius beyond the flattest the window plans for (mm).
inline const QString kRadiusTooFlat = QStringLiteral("Biegeradius im Hauptfenster zu groß (höchstens %1 mm)");
inline const QString kNoGrade = QStringLiteral("Werkstoff fehlt");
// A grade whose record holds no yield strength or modulus in the range the
// window takes: designation, lowest, highest.
inline const QString kGradeNoYield = QStringLiteral("Werkstoff %1 hat keine gültige Streckgrenze (%2 bis %3 N/mm²)");
inline const QString kGradeNoModulus = QStringLiteral("Werkstoff %1 hat keinen gültigen E-Modul (%2 bis %3 N/mm²)");
inline const QString kGradeNoHardening
    = QStringLiteral("Werkstoff %1 hat keinen gültigen Verfestigungsmodul (%2 bis %3 N/mm²)");
inline const QString kCertificateNoNumber = kNoNumber.arg(kCertificateField);
inline const QString kNoWall = kMissing.arg(kWallField);
inline const QString kNoWidth = kMissing.arg(kWidthField);
inline const QString kNoTolerance = kMissing.arg(kToleranceField);
// The wall's bounds, mm: the thinnest the window takes, and half the section
// (which the wall must stay below).
inline const QString kWallTooThin = QStringLiteral("Wanddicke zu klein (mindestens %1 mm)");
inline const QString kWallTooThick = QStringLiteral("Wanddicke zu groß für diesen Querschnitt (weniger als %1 mm)");
inline const QString kNoInfeedSet = kMissing.arg(kInfeedSetField);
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
// Why the band starts where it does (the tip of its lower end): the plan's
// first pass lies there.
inline const QString kBandFrom = QStringLiteral("der erste Durchgang für die kleinste Streckgrenze, vorsichtig für "
                                                "eine Maschine, die enger biegt als ihre Geometrie");
// After a measurement: the batch's effective yield strength.
inline const QString kBandOfBatch
    = QStringLiteral("nach der Messung: vom nächsten Durchgang, der sich vorsichtig nähert, bis zur Zustellung für "
                     "die wirksame Streckgrenze der Charge (%1 N/mm²)");

// What to do, first in the window: the direct infeed to set, the stepwise one
// of the same setting, the radius to expect.
inline const QString kToSet = QStringLiteral("Direkte Zustellung einstellen: %1 mm");
inline const QString kToSetStepwise = QStringLiteral("(schrittweise %1 mm)");
inline const QString kExpectRadiusFirst = QStringLiteral("erwartet: Radius %1 mm oder flacher");
inline const QString kExpectRadius = QStringLiteral("erwartet: Radius %1 mm");

// What the journal knows of the machine: its shaft distance, the bends, how
// much tighter or flatter than its geometry it bends, its scatter (per cent).
inline const QString kMachineKnown
    = QStringLiteral("Maschine %1: aus %2 Biegungen bekannt, biegt %3 % %4 als ihre Geometrie, streut ±%5 %");
inline const QString kTighter = QStringLiteral("enger");
inline const QString kFlatter = QStringLiteral("flacher");
inline const QString kMachineKnownExact
    = QStringLiteral("Maschine %1: aus %2 Biegungen bekannt, biegt wie ihre Geometrie, streut ±%3 %");
inline const QString kMachineUnknown
    = QStringLiteral("Maschine %1: noch keine Messungen im Auftragsbuch; der Plan rechnet vorsichtig.");
// The band asked for is narrower than the machine's scatter allows: the
// scatter, the band asked for and the band it holds, per cent.
inline const QString kHoldable
    = QStringLiteral("Diese Maschine streut von Biegung zu Biegung um etwa ±%1 %: ±%2 % ist nicht sicher zu "
                     "treffen, ±%3 % schon.");
// The same for a machine the journal does not know: the scatter is the
// plan's assumption, not the machine's.
inline const QString kHoldableUnknown
    = QStringLiteral("Solange die Maschine unbekannt ist, rechnet der Plan mit ±%1 % Streuung von Biegung zu "
                     "Biegung: ±%2 % ist nicht sicher zu treffen, ±%3 % schon.");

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
