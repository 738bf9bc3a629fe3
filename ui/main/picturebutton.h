#pragma once

#include <QPushButton>

namespace kalmero {

// A command button that shows its picture above its caption.
class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    PictureButton(const QString &name, const QString &caption, const QString &picture, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Sets a button's face colour.
void setButtonColor(QPushButton *button, const QColor &color);

} // namespace kalmero
