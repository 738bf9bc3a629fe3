#include "masterdata/dialoglook.h"

#include "ui/kit/commandbutton.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kalmero {

namespace {

// The master-data dialogs stand in front of the main window with their top
// left corner where its results panel begins.
constexpr QPoint kDialogCorner(224, 112);

// "OK" of a table dialog: Enter reaching the dialog itself while OK has the
// focus presses it too, as Enter on the focused button does.
class OkButton : public CommandButton
{
public:
    explicit OkButton(QWidget *dialog)
        : CommandButton("Command1", "OK", look::okGreen, dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::KeyPress && hasFocus()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                click();
                return true;
            }
        }
        return CommandButton::eventFilter(watched, event);
    }
};

} // namespace

QRect dialogPlace(const QSize &size)
{
    return QRect(kDialogCorner, size);
}

QLabel *addLabel(QWidget *dialog, const char *name, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, dialog);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

TextBox *addInputField(QWidget *dialog, const char *name, const QRect &place)
{
    auto *field = new TextBox(name, dialog);
    field->setGeometry(place);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setText("0");
    field->setSelectAllOnFocus(true);
    return field;
}

QPushButton *addOkButton(QWidget *dialog, const QRect &place)
{
    auto *ok = new OkButton(dialog);
    ok->setGeometry(place);
    return ok;
}

QPushButton *addButton(QWidget *dialog, const char *name, const QString &caption, const QRect &place)
{
    // No colour of their own: the toolkit's face colour, drawn flat as every
    // command button is.
    auto *button = new CommandButton(name, caption, dialog->palette().color(QPalette::Button), dialog);
    button->setGeometry(place);
    return button;
}

QLabel *addSketch(QWidget *dialog, const QString &resource, const QRect &place)
{
    auto *sketch = new QLabel(dialog);
    sketch->setObjectName("Image1");
    sketch->setGeometry(place);
    sketch->setFrameShape(QFrame::Box);
    // Two pixels of white between the box and the sketch.
    sketch->setPixmap(look::svgPixmap(resource, place.size(), look::white, 2));
    return sketch;
}

QTableView *addGrid(QWidget *dialog, const QRect &place)
{
    auto *grid = new QTableView(dialog);
    grid->setObjectName("DataGrid1");
    grid->setGeometry(place);
    return grid;
}

QLabel *addNoticeLine(QWidget *dialog, const QRect &place)
{
    auto *line = addLabel(dialog, "lbmeldung", QString(), place);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, look::lightYellow);
    p.setColor(QPalette::WindowText, Qt::black);
    line->setPalette(p);
    QFont f = line->font();
    f.setBold(true);
    line->setFont(f);
    line->setContentsMargins(4, 0, 4, 0);
    line->hide();
    return line;
}

} // namespace kalmero
