#include "dialoglook.h"

#include "picturebutton.h"
#include "textbox.h"
#include "twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableView>

namespace kalmero {

namespace {

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat();
}

class OkButton : public QPushButton
{
public:
    explicit OkButton(QWidget *dialog)
        : QPushButton("OK", dialog)
    {
        // Enter that reaches the dialog itself while OK has the focus.
        dialog->installEventFilter(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (isEnter(event)) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::KeyPress && hasFocus()
            && isEnter(static_cast<QKeyEvent *>(event))) {
            click();
            return true;
        }
        return QPushButton::eventFilter(watched, event);
    }
};

} // namespace

QColor dialogBlue()
{
    return QColor(128, 128, 255);
}

QRect dialogPlace(int width, int height)
{
    return QRect(px(3360), px(1680), width, height);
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
    ok->setObjectName("Command1");
    ok->setAutoDefault(false);
    ok->setDefault(false);
    ok->setGeometry(place);
    setButtonColor(ok, QColor(0, 255, 0));
    return ok;
}

QPushButton *addButton(QWidget *dialog, const char *name, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, dialog);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

QLabel *addSketch(QWidget *dialog, const QString &resource, const QRect &place)
{
    auto *sketch = new QLabel(dialog);
    sketch->setObjectName("Image1");
    sketch->setGeometry(place);
    sketch->setFrameShape(QFrame::Box);
    QPixmap picture(place.size());
    picture.fill(Qt::white);
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF size = renderer.defaultSize();
        size.scale(QSizeF(place.size()) - QSizeF(4, 4), Qt::KeepAspectRatio);
        const QPointF topLeft((place.width() - size.width()) / 2, (place.height() - size.height()) / 2);
        renderer.render(&painter, QRectF(topLeft, size));
    }
    sketch->setPixmap(picture);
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
    p.setColor(QPalette::Window, QColor(255, 255, 192));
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
