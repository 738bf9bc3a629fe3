/*
 * Maps each Window value to its objectName text and says whether Escape closes it. Neither switch
 * has a default, so an enumerator left out of one draws the compiler's unhandled-case warning.
 */
#include "ui/kit/windownames.h"

namespace kalmero {

QString windowName(Window window)
{
    switch (window) {
    case Window::Eingang: return QStringLiteral("Eingang");
    case Window::hinweis: return QStringLiteral("hinweis");
    case Window::frmradius: return QStringLiteral("frmradius");
    case Window::frmm: return QStringLiteral("frmm");
    case Window::frmmas: return QStringLiteral("frmmas");
    case Window::frmrol: return QStringLiteral("frmrol");
    case Window::frmwkz: return QStringLiteral("frmwkz");
    case Window::FRMWENDEL: return QStringLiteral("FRMWENDEL");
    case Window::frmdruck: return QStringLiteral("frmdruck");
    case Window::Auftragsbuch: return QStringLiteral("Auftragsbuch");
    case Window::frmwst: return QStringLiteral("frmwst");
    case Window::frmrueck: return QStringLiteral("frmrueck");
    }
    // Only a value cast from outside the list gets here.
    qFatal("Unknown window %d", static_cast<int>(window));
}

bool closesWithEscape(Window window)
{
    switch (window) {
    case Window::Eingang:
    case Window::hinweis:
    case Window::frmradius:
    case Window::frmm:
    case Window::frmmas:
    case Window::frmrol:
    case Window::frmwkz:
    case Window::FRMWENDEL:
    case Window::frmdruck:
    // Only Auftragsbuch and frmrueck close with Escape.
    case Window::frmwst: return false;
    case Window::Auftragsbuch:
    case Window::frmrueck: return true;
    }
    // qFatal ends the program, so no return follows it.
    qFatal("Unknown window %d", static_cast<int>(window));
}

} // namespace kalmero
