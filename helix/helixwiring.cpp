#include "helixwiring.h"

#include "eingang.h"

#include <QPushButton>

namespace kalmero {

void registerHelix(Forms &, Eingang &eingang)
{
    QObject::connect(eingang.ui.wendel, &QPushButton::clicked, &eingang, [&eingang] {
        if (!eingang.masterDataGuards())
            return;
    });
}

} // namespace kalmero
