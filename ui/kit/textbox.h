#pragma once

#include <QLineEdit>

namespace kalmero {

// A text box of the forms: it holds a text of any length, reports focus
// gained and lost as events of its own, can select its whole text on every
// gain of the focus (the others keep their caret, also when Tab brings the
// focus), and can be locked (it still takes the focus but refuses the user's
// edits). A popup over the box, such
// as its context menu, is neither a loss nor a gain of the focus.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(const QString &name, QWidget *parent = nullptr);

    void setSelectAllOnFocus(bool on) { m_selectAllOnFocus = on; }
    void setLocked(bool locked) { setReadOnly(locked); }
    // No border, and the background of the window or panel it stands on.
    void setBorderless();

signals:
    void gotFocus();
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selectAllOnFocus = false;
    bool m_keepSelectionOnClick = false;
};

} // namespace kalmero
