#pragma once

#include <QPushButton>

namespace kalmero {

// A command button of the program's windows. Its face is flat in its own
// colour, drawn sunken while it is pressed, and carries a dotted mark while
// it has the focus, so that the operator sees which button a key presses.
// Enter presses the focused button as Space does; no button is a default
// button, so Enter in a text field presses nothing.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    CommandButton(const QString &name, const QString &caption, const QColor &face, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Gives a push button the flat face of the command buttons in the colour,
// with black text; buttons made elsewhere than through CommandButton (the
// table dialogs' OK) get their look through this too.
void setButtonColor(QPushButton *button, const QColor &color);

} // namespace kalmero
