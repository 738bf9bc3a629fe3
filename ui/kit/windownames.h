#pragma once

#include <QMetaType>
#include <QString>

namespace kalmero {

// The program's windows, each named once here. The registry of windows is
// reached only by these names, so a misspelt window no longer compiles
// instead of silently never opening; each window's objectName is its name's
// text, as the workshop program names its forms.
enum class Window {
    Eingang,
    hinweis,
    frmradius,
    frmm,
    frmmas,
    frmrol,
    frmwkz,
    FRMWENDEL,
    frmdruck,
    Auftragsbuch,
    // The material dialog and the springback window.
    frmwst,
    frmrueck,
};

// The window's objectName.
QString windowName(Window window);

// Whether Escape closes the window. The workshop program's own windows, and
// the table dialog built like them, keep the keys they always had; a window
// added since (the journal, the springback window) closes with Escape as a
// desktop window does. A new window must be named here to compile cleanly.
bool closesWithEscape(Window window);

} // namespace kalmero

Q_DECLARE_METATYPE(kalmero::Window)
