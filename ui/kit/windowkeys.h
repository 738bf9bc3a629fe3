#pragma once

#include <functional>

class QWidget;

namespace kalmero {

// Escape closes the window through `close`, as Escape closes a dialog: only
// a key that no control of the window took for itself (an edit in a table,
// an open list) reaches the window and closes it.
void closeOnEscape(QWidget *window, std::function<void()> close);

} // namespace kalmero
