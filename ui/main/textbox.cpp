/*
 * Wraps a line edit that can drop its frame and background and signals focus changes. When
 * m_selectAllOnFocus is set, gaining focus selects all text, and a mouse focus also makes the next
 * release reselect it before the flag clears.
 */
#include "textbox.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace kalmero {

TextBox::TextBox(const QString &name, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(name);
}

void TextBox::setBorderless()
{
    setFrame(false);
    QPalette p = palette();
    // With no Base brush and no auto-fill, the parent shows through the field.
    p.setBrush(QPalette::Base, Qt::NoBrush);
    setPalette(p);
    setAutoFillBackground(false);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_selectAllOnFocus) {
        selectAll();
        // The mouse press that brought the focus would move the cursor and
        // drop the selection again.
        m_keepSelectionOnClick = event->reason() == Qt::MouseFocusReason;
    }
    emit gotFocus();
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_keepSelectionOnClick = false;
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
        // Later clicks then place the cursor normally.
        m_keepSelectionOnClick = false;
    }
}

} // namespace kalmero
