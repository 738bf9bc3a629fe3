#pragma once

#include "ui/kit/commandbutton.h"

namespace kalmero {

// A command button that shows its picture above its caption.
class PictureButton : public CommandButton
{
    Q_OBJECT

public:
    PictureButton(const QString &name, const QString &caption, const QString &picture, const QColor &face,
                  QWidget *parent);

    // Where the picture and the word-wrapped caption are drawn, at rest.
    QRect pictureRect() const;
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kalmero
