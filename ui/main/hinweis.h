#pragma once

#include "ui/kit/dialogwindow.h"
#include "ui/kit/windownames.h"

#include <QPlainTextEdit>
#include <QWidget>

class QPushButton;

namespace kalmero {

class Forms;

// A multi-line text box that answers to "text" like the one-line boxes.
class MultiLineTextBox : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ toPlainText WRITE setPlainText)

public:
    using QPlainTextEdit::QPlainTextEdit;
    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
};

// The notice through which every guard of the program speaks.
class Hinweis : public DialogWindow
{
    Q_OBJECT

public:
    static constexpr Window name = Window::hinweis;

    explicit Hinweis(Forms &forms);

    struct Ui
    {
        MultiLineTextBox *hinweis = nullptr;
        QPushButton *Command1 = nullptr;
    } ui;

    // Shows the notice (an open one comes to the front) with the message.
    static void show(Forms &forms, const QString &message);

private:
    Forms &m_forms;
};

} // namespace kalmero
