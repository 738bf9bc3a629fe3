#include "program.h"

#include "eingang.h"
#include "forms.h"
#include "frmradius.h"
#include "helix/helixwiring.h"
#include "hinweis.h"
#include "masterdata/masterdatawiring.h"
#include "print/printwiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

namespace kalmero {

Program::Program()
    : m_forms(std::make_unique<Forms>())
{
    Forms &forms = *m_forms;
    forms.registerForm("Eingang", [&forms] { return new Eingang(forms); });
    forms.registerForm("hinweis", [&forms] { return new Hinweis(forms); });
    forms.registerForm("frmradius", [this, &forms] { return new FrmRadius(*m_eingang, forms); });

    m_eingang = static_cast<Eingang *>(forms.show("Eingang"));
    // Maximized; without a window manager that alone would not fill the screen.
    if (QScreen *screen = m_eingang->screen())
        m_eingang->setGeometry(screen->availableGeometry());
    m_eingang->setWindowState(Qt::WindowMaximized);
    QObject::connect(m_eingang->ui.zustellung, &QPushButton::clicked, m_eingang,
                     [this] { FrmRadius::open(*m_forms, *m_eingang); });

    registerMasterData(forms, *m_eingang);
    registerHelix(forms, *m_eingang);
    registerPrint(forms, *m_eingang);

    // Unloading the main window ends the program.
    QObject::connect(&forms, &Forms::unloaded, &forms, [](const QString &name) {
        if (name == QLatin1String("Eingang"))
            QCoreApplication::quit();
    });
}

Program::~Program() = default;

std::unique_ptr<Program> start()
{
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 8));
    return std::make_unique<Program>();
}

} // namespace kalmero
