#include "ui/kit/windowkeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace kalmero {

namespace {

// Watches the window itself, where a key arrives that its focused control
// left unhandled; it lives as long as the window.
class EscapeCloses : public QObject
{
public:
    EscapeCloses(QWidget *window, std::function<void()> close)
        : QObject(window)
        , m_window(window)
        , m_close(std::move(close))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (!key->isAutoRepeat())
            m_close();
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_close;
};

} // namespace

void closeOnEscape(QWidget *window, std::function<void()> close)
{
    new EscapeCloses(window, std::move(close));
}

} // namespace kalmero
