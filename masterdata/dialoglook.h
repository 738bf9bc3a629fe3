#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace kalmero {

class TextBox;

// The four master-data dialogs share their look: a small window on blue
// (look::dialogBlue) at a fixed place in front of the main window, whose green
// "OK" is the way out.
// The place of a master-data dialog of the given size on the screen. Their
// layouts, unlike those of the main window, are in pixels throughout.
QRect dialogPlace(const QSize &size);

QLabel *addLabel(QWidget *dialog, const char *name, const QString &text, const QRect &place);
// Right-aligned, with the initial text "0"; selects its whole text whenever
// it receives the focus, so that typing replaces the value.
TextBox *addInputField(QWidget *dialog, const char *name, const QRect &place);
// "OK" (Command1) is no default button, so Enter in a field confirms nothing;
// Enter pressed while it has the focus clicks it, as Space does.
QPushButton *addOkButton(QWidget *dialog, const QRect &place);
QPushButton *addButton(QWidget *dialog, const char *name, const QString &caption, const QRect &place);
// The black-and-white sketch of the quantity asked for, from an SVG resource.
QLabel *addSketch(QWidget *dialog, const QString &resource, const QRect &place);
QTableView *addGrid(QWidget *dialog, const QRect &place);
// The line that says when the table file cannot be used; hidden otherwise.
QLabel *addNoticeLine(QWidget *dialog, const QRect &place);

} // namespace kalmero
