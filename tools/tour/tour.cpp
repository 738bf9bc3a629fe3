// Walks through a full job on the real program and saves a picture of every
// window on the way: tools/screenshots.sh runs it under Xvfb.
#include "app/program.h"
#include "ui/kit/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

class Tour
{
public:
    Tour(kalmero::Forms &forms, const QString &outDir)
        : m_forms(forms)
        , m_outDir(outDir)
    {
    }

    QWidget *window(const QString &name)
    {
        QWidget *w = m_forms.find(name);
        if (!w)
            std::fprintf(stderr, "window %s is not open\n", qPrintable(name));
        return w;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(40);
        }
    }

    void activate(QWidget *w)
    {
        w->activateWindow();
        if (QApplication::activeWindow() != w)
            QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w, 1000);
    }

    void click(const QString &windowName, const QString &button)
    {
        if (QWidget *w = window(windowName)) {
            if (auto *b = w->findChild<QAbstractButton *>(button)) {
                activate(w);
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
        settle();
    }

    void type(const QString &windowName, const QString &field, const QString &text)
    {
        if (QWidget *w = window(windowName)) {
            if (auto *e = w->findChild<QLineEdit *>(field)) {
                activate(w);
                QTest::mouseClick(e, Qt::LeftButton);
                e->selectAll();
                QTest::keyClicks(e, text);
            }
        }
        settle();
    }

    void picture(const QString &windowName, const QString &file)
    {
        settle();
        if (QWidget *w = window(windowName))
            w->grab().save(m_outDir + "/" + file + ".png");
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(m_outDir + "/screen-" + file + ".png");
        std::printf("%s\n", qPrintable(file));
    }

private:
    kalmero::Forms &m_forms;
    QString m_outDir;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    QTemporaryDir data;
    QDir::setCurrent(data.path());

    const auto program = kalmero::start();
    Tour t(program->forms(), outDir);
    t.settle();
    t.picture("Eingang", "01-main-window");

    t.click("Eingang", "zustellung");
    t.picture("hinweis", "02-notice");
    t.click("hinweis", "Command1");

    t.click("Eingang", "material");
    t.type("frmm", "material", "40");
    t.picture("frmm", "03-material");
    t.click("frmm", "Command1");

    t.click("Eingang", "maschine");
    t.click("frmmas", "neu");
    t.type("frmmas", "maschine", "400");
    t.click("frmmas", "neu");
    t.type("frmmas", "maschine", "300");
    t.picture("frmmas", "04-machine");
    t.click("frmmas", "Command1");
    t.click("Eingang", "maschine");
    t.click("frmmas", "Command1"); // the first record, 400

    t.click("Eingang", "rolle");
    t.click("frmrol", "neu");
    t.type("frmrol", "rolle", "80");
    t.picture("frmrol", "05-roll");
    t.click("frmrol", "Command1");

    t.click("Eingang", "werkzeug");
    t.click("frmwkz", "neu");
    t.type("frmwkz", "bruecke", "300");
    t.type("frmwkz", "abzug", "0");
    t.picture("frmwkz", "06-measuring-tool");
    t.click("frmwkz", "Command1");

    t.click("Eingang", "zustellung");
    t.type("frmradius", "radius", "1000");
    t.picture("frmradius", "07-infeed-dialog");
    t.click("frmradius", "Command1");
    t.picture("Eingang", "08-main-after-infeed");

    t.type("Eingang", "txtmw", "10,5");
    t.click("Eingang", "radius");
    t.picture("Eingang", "09-main-after-reading");

    t.click("Eingang", "wendel");
    t.type("FRMWENDEL", "R", "1000");
    t.type("FRMWENDEL", "uw", "180");
    t.type("FRMWENDEL", "gh", "3000");
    t.type("FRMWENDEL", "sh", "187,5");
    t.click("FRMWENDEL", "Command1");
    t.picture("FRMWENDEL", "10-helix");
    t.picture("frmradius", "11-infeed-dialog-for-helix");
    t.click("frmradius", "Command1");
    t.picture("Eingang", "12-main-after-helix");

    t.click("Eingang", "Command2");
    t.type("frmdruck", "auftrag", "A-2026-117");
    t.picture("frmdruck", "13-job-sheet");
    t.click("frmdruck", "Command1");

    t.click("Eingang", "ende");
    return 0;
}
