/*
 * Registers how the springback window is made and connects it to the main window. Each window the
 * factory makes follows the main window's job and its written corrections. The main window's
 * „Rückfederung“ button shows the window, and its "NEU" button clears the window if one exists.
 */
#include "springback/springbackwiring.h"

#include "ui/kit/forms.h"
#include "ui/main/eingang.h"

#include <QPushButton>

#include <utility>

namespace kalmero {

void registerSpringback(Forms &forms, Eingang &eingang, const QString &settingsFile, FrmRueck::OpenGrades openGrades,
                        std::function<void(FrmRueck &)> created)
{
    // The factory keeps forms and eingang by reference, so both must outlive every window it
    // makes. settingsFile is copied and the callbacks are moved in, so the caller's copies are
    // left empty.
    forms.registerForm(
        Window::frmrueck,
        [&forms, &eingang, settingsFile, openGrades = std::move(openGrades), created = std::move(created)] {
            // The window starts with the job the main window holds at this moment; from then on,
            // jobChanged keeps it current.
            auto *window = new FrmRueck(eingang.job(), forms, settingsFile, openGrades);
            QObject::connect(&eingang, &Eingang::jobChanged, window, &FrmRueck::setMainJob);
            QObject::connect(&eingang, &Eingang::correctionWritten, window, &FrmRueck::measurementTaken);
            // The hook runs only after both connections exist, so whatever it wires is added to
            // them.
            if (created)
                created(*window);
            return window;
        });
    QObject::connect(eingang.ui.rueckfederung, &QPushButton::clicked, &eingang,
                     [&forms] { forms.show(Window::frmrueck); });
    // After the main window's own "NEU" has emptied the job.
    QObject::connect(eingang.ui.Command1, &QPushButton::clicked, &eingang, [&forms] {
        // find yields null when no springback window exists, so "NEU" then does nothing here.
        if (FrmRueck *window = forms.find<FrmRueck>())
            window->clear();
    });
}

} // namespace kalmero
