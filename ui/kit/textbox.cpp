#include "ui/kit/textbox.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <limits>

namespace kalmero {

TextBox::TextBox(const QString &name, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(name);
    // A text box holds what it is given, character for character: the
    // toolkit's line edit would cut a text at 32,767 characters, and a
    // dialog's OK would pass a value on cut.
    setMaxLength(std::numeric_limits<int>::max());
}

void TextBox::setBorderless()
{
    setFrame(false);
    QPalette p = palette();
    p.setBrush(QPalette::Base, Qt::NoBrush);
    setPalette(p);
    setAutoFillBackground(false);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    // The focus coming back from a popup (the context menu) never left the
    // field: nothing is selected and no handler runs.
    if (event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    const int caret = cursorPosition();
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(event);
    if (m_selectAllOnFocus) {
        selectAll();
        // The mouse press that brought the focus would move the cursor and
        // drop the selection again.
        m_keepSelectionOnClick = event->reason() == Qt::MouseFocusReason;
    } else if (!hadSelection && hasSelectedText()) {
        // The toolkit selects the whole text when Tab or a shortcut brings
        // the focus; a field without select-all keeps its caret instead, so
        // that a key typed does not replace what it holds.
        setCursorPosition(caret);
    }
    emit gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_keepSelectionOnClick = false;
    // A popup opened over the field (the context menu of a right-click)
    // takes the focus while the cursor stays in the field: no leaving.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    emit lostFocus();
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_keepSelectionOnClick)
        selectAll();
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_keepSelectionOnClick) {
        selectAll();
        m_keepSelectionOnClick = false;
    }
}

} // namespace kalmero
