#pragma once

#include "ui/kit/commandbutton.h"

#include <QColor>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QTableView;
class QWidget;

namespace kalmero {

class TextBox;

// The small builders every window makes its controls with: each creates one
// named child at its place, in the window's own unit, and touches nothing
// else. What a window does beyond them (fonts, locks, hiding) it does itself.

enum class LabelLines { One, Wrapped };

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &place,
                 LabelLines lines = LabelLines::One, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A field for a number: right-aligned, as numbers stand.
TextBox *addField(QWidget *parent, const char *name, const QRect &place);
// A field the operator types a number into: starts at "0" and selects its
// whole text whenever it receives the focus, so that typing replaces the value.
TextBox *addInputField(QWidget *parent, const char *name, const QRect &place);
// A command button in the face colour; without one, in the toolkit's face
// colour, drawn flat as every command button is.
CommandButton *addButton(QWidget *parent, const char *name, const QString &caption, const QRect &place,
                         const QColor &face = QColor());
// The green "OK" (Command1) of a dialog. It is no default button, so Enter in
// a field confirms nothing; Enter pressed while it has the focus clicks it,
// also when the key reaches the dialog itself.
QPushButton *addOkButton(QWidget *dialog, const QRect &place);
// A borderless panel in its own colour, for controls that belong together.
QFrame *addPanel(QWidget *parent, const char *name, const QRect &place, const QColor &color);
// The black-and-white sketch (Image1) of the quantity asked for, from an SVG
// resource, in a box.
QLabel *addSketch(QWidget *parent, const QString &resource, const QRect &place);
// The widget, hidden: for controls that appear when there is something to show.
template <typename Widget>
Widget *hidden(Widget *widget)
{
    widget->hide();
    return widget;
}
// The grid (DataGrid1) of a table.
QTableView *addGrid(QWidget *parent, const QRect &place);
// The line (lbmeldung) that says what went wrong, on light yellow; hidden
// until there is something to say.
QLabel *addNoticeLine(QWidget *parent, const QRect &place);

} // namespace kalmero
