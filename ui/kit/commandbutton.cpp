#include "ui/kit/commandbutton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace kalmero {

namespace {

// The toolkit's own style draws a gradient over the face colour; the
// windows give their buttons plain colours. Everything but the face and the
// focus mark is left to the toolkit's style.
class CommandButtonStyle : public QProxyStyle
{
public:
    CommandButtonStyle()
        : QProxyStyle(QStyleFactory::create("Fusion"))
    {
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        switch (element) {
        case CE_PushButton:
            // Face, caption, and the focus mark whether the focus came by
            // keyboard or by mouse.
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                drawFace(button, painter);
                QStyleOptionButton caption = *button;
                caption.rect = subElementRect(SE_PushButtonContents, button, widget);
                QProxyStyle::drawControl(CE_PushButtonLabel, &caption, painter, widget);
                if (button->state & State_HasFocus) {
                    QStyleOptionFocusRect focus;
                    focus.QStyleOption::operator=(*button);
                    focus.rect = button->rect.adjusted(3, 3, -3, -3);
                    drawFocusMark(&focus, painter);
                }
                return;
            }
            break;
        case CE_PushButtonBevel: drawFace(option, painter); return;
        default: break;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_PanelButtonCommand: drawFace(option, painter); return;
        case PE_FrameFocusRect: drawFocusMark(option, painter); return;
        default: QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        // The caption moves with the sunken face.
        case PM_ButtonShiftHorizontal:
        case PM_ButtonShiftVertical: return 1;
        // No button is a default button; no room is kept for a default frame.
        case PM_ButtonDefaultIndicator: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    // A black outline, inside it a two-tone edge that is raised at rest and
    // sunken while pressed, and the face in the button's colour. A pressed
    // face is a shade darker, so the press is seen on white buttons too.
    static void drawFace(const QStyleOption *option, QPainter *painter)
    {
        const QColor face = option->palette.color(QPalette::Button);
        const bool pressed = option->state & (State_Sunken | State_On);
        const QRect r = option->rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor light(255, 255, 255), dark(128, 128, 128);
        painter->fillRect(r, Qt::black);
        const QRect edge = r.adjusted(1, 1, -1, -1);
        painter->fillRect(edge, pressed ? light : dark);
        painter->fillRect(edge.adjusted(0, 0, -1, -1), pressed ? dark : light);
        painter->fillRect(r.adjusted(2, 2, -2, -2), pressed ? face.darker(125) : face);
        painter->restore();
    }

    static void drawFocusMark(const QStyleOption *option, QPainter *painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

QStyle *commandButtonStyle()
{
    // One style for all buttons, deleted with the application.
    static QPointer<CommandButtonStyle> style;
    if (!style) {
        style = new CommandButtonStyle;
        style->setParent(qApp);
    }
    return style;
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

CommandButton::CommandButton(const QString &name, const QString &caption, const QColor &face, QWidget *parent)
    : QPushButton(caption, parent)
{
    setObjectName(name);
    setAutoDefault(false);
    setDefault(false);
    setButtonColor(this, face);
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void setButtonColor(QPushButton *button, const QColor &color)
{
    button->setStyle(commandButtonStyle());
    QPalette p = button->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(p);
}

} // namespace kalmero
