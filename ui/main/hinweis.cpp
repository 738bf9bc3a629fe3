#include "hinweis.h"

#include "forms.h"
#include "picturebutton.h"
#include "twips.h"

#include <QCloseEvent>
#include <QPushButton>

namespace kalmero {

Hinweis::Hinweis(Forms &forms)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_forms(forms)
{
    setObjectName("hinweis");
    setWindowTitle("HINWEIS");
    setFixedSize(px(4755), px(1935));
    move(px(7065), px(840));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 128, 128));
    setPalette(p);

    ui.hinweis = new MultiLineTextBox(this);
    ui.hinweis->setObjectName("hinweis");
    ui.hinweis->setReadOnly(true);
    QFont bold = ui.hinweis->font();
    bold.setPointSizeF(12);
    bold.setBold(true);
    ui.hinweis->setFont(bold);
    ui.hinweis->setGeometry(8, 8, width() - 16, 72);

    ui.Command1 = new QPushButton("OK", this);
    ui.Command1->setObjectName("Command1");
    ui.Command1->setAutoDefault(false);
    setButtonColor(ui.Command1, QColor(0, 255, 0));
    ui.Command1->setGeometry((width() - 80) / 2, 88, 80, 28);

    connect(ui.Command1, &QPushButton::clicked, this, [this] { m_forms.unload("hinweis"); });
}

void Hinweis::show(Forms &forms, const QString &message)
{
    if (auto *notice = forms.show<Hinweis>("hinweis"))
        notice->ui.hinweis->setText(message);
}

void Hinweis::closeEvent(QCloseEvent *event)
{
    // No close box: OK is the only way out.
    event->ignore();
}

} // namespace kalmero
