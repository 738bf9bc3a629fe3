/*
 * Creates the standard controls of the windows: labels, number fields, command buttons, a dialog's
 * OK, panels, sketches, grids and the notice line. Each builder makes one widget as a child of the
 * given parent, so the parent owns and deletes it, sets its place and mostly its object name, and
 * returns it for further setup. addInputField builds on addField, and addNoticeLine builds on
 * addLabel. The OK button also watches its dialog's key presses, so Enter that the dialog itself
 * receives while OK has the focus still presses it.
 */
#include "ui/kit/builders.h"

#include "ui/kit/commandbutton.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>

namespace kalmero {

namespace {

// "OK" of a dialog: Enter reaching the dialog itself while OK has the focus
// presses it too, as Enter on the focused button does.
class OkButton : public CommandButton
{
public:
    explicit OkButton(QWidget *dialog)
        : CommandButton("Command1", "OK", look::okGreen, dialog)
    {
        // Watching the dialog catches key events delivered to the dialog itself rather than to the
        // button.
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // parent() is the dialog given to the constructor; the focus check keeps an Enter aimed at
        // any other control from clicking OK.
        if (watched == parent() && event->type() == QEvent::KeyPress && hasFocus()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeat is ignored, so holding Enter down clicks only once, as on the focused
            // button.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                click();
                // Consuming the event stops the dialog from handling the same Enter again.
                return true;
            }
        }
        return CommandButton::eventFilter(watched, event);
    }
};

} // namespace

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &place, LabelLines lines,
                 Qt::Alignment alignment)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setWordWrap(lines == LabelLines::Wrapped);
    label->setAlignment(alignment);
    return label;
}

TextBox *addField(QWidget *parent, const char *name, const QRect &place)
{
    auto *field = new TextBox(name, parent);
    field->setGeometry(place);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

TextBox *addInputField(QWidget *parent, const char *name, const QRect &place)
{
    TextBox *field = addField(parent, name, place);
    field->setText("0");
    field->setSelectAllOnFocus(true);
    return field;
}

CommandButton *addButton(QWidget *parent, const char *name, const QString &caption, const QRect &place,
                         const QColor &face)
{
    // An invalid face, such as the default QColor(), falls back to the parent palette's Button
    // colour.
    auto *button
        = new CommandButton(name, caption, face.isValid() ? face : parent->palette().color(QPalette::Button), parent);
    button->setGeometry(place);
    return button;
}

QPushButton *addOkButton(QWidget *dialog, const QRect &place)
{
    auto *ok = new OkButton(dialog);
    ok->setGeometry(place);
    return ok;
}

QFrame *addPanel(QWidget *parent, const char *name, const QRect &place, const QColor &color)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(place);
    look::setBackground(panel, color);
    return panel;
}

QLabel *addSketch(QWidget *parent, const QString &resource, const QRect &place)
{
    auto *sketch = new QLabel(parent);
    sketch->setObjectName("Image1");
    sketch->setGeometry(place);
    sketch->setFrameShape(QFrame::Box);
    // Two pixels of white between the box and the sketch.
    sketch->setPixmap(look::svgPixmap(resource, place.size(), look::white, 2));
    return sketch;
}

QTableView *addGrid(QWidget *parent, const QRect &place)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName("DataGrid1");
    grid->setGeometry(place);
    return grid;
}

QLabel *addNoticeLine(QWidget *parent, const QRect &place)
{
    QLabel *line = addLabel(parent, "lbmeldung", QString(), place, LabelLines::Wrapped);
    // Without auto-fill, the yellow Window colour would not be painted behind the text.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, look::lightYellow);
    p.setColor(QPalette::WindowText, Qt::black);
    line->setPalette(p);
    QFont f = line->font();
    f.setBold(true);
    line->setFont(f);
    // Four pixels left and right keep the text off the edges of the yellow band.
    line->setContentsMargins(4, 0, 4, 0);
    // Callers show the line once they set a message.
    line->hide();
    return line;
}

} // namespace kalmero
