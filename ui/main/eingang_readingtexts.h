#pragma once

#include <QString>

// The main window's line on a reading held back because the job cannot give
// its radius, and its button; written once here for the window and the tests.
namespace kalmero::readingtexts {

// "Messwert 1,17 ergibt Radius 9657 mm"
inline const QString kGivesRadius = QStringLiteral("Messwert %1 ergibt Radius %2 mm");
// A radius typed as measured, with no reading.
inline const QString kTypedRadius = QStringLiteral("Eingegebener Radius %1 mm");
inline const QString kGivesNoRadius = QStringLiteral("Messwert %1 ergibt keinen Radius");
inline const QString kNoReading = QStringLiteral("Kein Messwert eingegeben");
// Joined to the above with "; ".
inline const QString kExpected = QStringLiteral("erwartet etwa %1 bis %2 mm");
// A part that may spring back straight has no flattest radius.
inline const QString kExpectedAtLeast = QStringLiteral("erwartet mindestens etwa %1 mm");
inline const QString kMeasureAgain = QStringLiteral("Bitte nachmessen.");
// Takes a doubtful radius deliberately.
inline const QString kConfirm = QStringLiteral("trotzdem übernehmen");
inline const QString kConfirmTip
    = QStringLiteral("Den Messwert so auswerten, wie er ist; das Auftragsbuch vermerkt ihn als trotz Zweifel "
                     "bestätigt und lernt nicht aus ihm.");

} // namespace kalmero::readingtexts
