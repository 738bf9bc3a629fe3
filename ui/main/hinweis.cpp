#include "ui/main/hinweis.h"

#include "ui/kit/builders.h"
#include "ui/kit/commandbutton.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"

#include <QPushButton>

namespace kalmero {

Hinweis::Hinweis(Forms &forms)
    : DialogWindow(Window::hinweis, "HINWEIS", twipsRect(7065, 840, 4755, 1935), look::noticeRed)
    , m_forms(forms)
{
    ui.hinweis = new MultiLineTextBox(this);
    ui.hinweis->setObjectName("hinweis");
    ui.hinweis->setReadOnly(true);
    ui.hinweis->setFont(look::boldFont(ui.hinweis, 12));
    ui.hinweis->setGeometry(8, 8, width() - 16, 72);

    ui.Command1 = addButton(this, "Command1", "OK", QRect((width() - 80) / 2, 88, 80, 28), look::okGreen);

    connect(ui.Command1, &QPushButton::clicked, this, [this] { m_forms.unload(Window::hinweis); });
}

void Hinweis::show(Forms &forms, const QString &message)
{
    if (auto *notice = forms.show<Hinweis>()) {
        notice->ui.hinweis->setText(message);
        // The notice is read, then confirmed: its OK has the focus, so that
        // Enter or Space confirms it without a Tab first.
        notice->ui.Command1->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace kalmero
