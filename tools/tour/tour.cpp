// Walks through a full job on the real program and saves a picture of every
// window on the way: tools/screenshots.sh runs it under Xvfb.
#include "app/program.h"
#include "ui/kit/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using kalmero::Window;

// Wraps the program's form lookup for scripted steps. Each action settles the event loop
// afterwards, so the next step sees whatever window the previous one opened. A step whose window
// or child widget is missing does nothing, and the tour goes on.
class Tour
{
public:
    Tour(kalmero::Forms &forms, const QString &outDir)
        : m_forms(forms)
        , m_outDir(outDir)
    {
    }

    // Returns null when the form is not open and says so on stderr. Every caller checks for null
    // and skips its step, so one missing window costs only that step's picture or input.
    QWidget *window(Window name)
    {
        QWidget *w = m_forms.find(name);
        if (!w)
            std::fprintf(stderr, "window %s is not open\n", qPrintable(kalmero::windowName(name)));
        return w;
    }

    void settle()
    {
        // Five rounds of processing events plus a 40 ms wait give at least about 200 ms for a
        // dialog opened by a click to appear and paint before the next input or grab.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(40);
        }
    }

    void activate(QWidget *w)
    {
        w->activateWindow();
        // activateWindow alone may leave another window active, so setActiveWindow forces it. The
        // wait's result is discarded, so input is sent even if the window never reports itself
        // active.
        if (QApplication::activeWindow() != w)
            QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w, 1000);
    }

    void click(Window windowName, const QString &button)
    {
        // Clicks only when both the window and a button with that object name exist. settle() runs
        // either way, which keeps the timing the same for skipped steps.
        if (QWidget *w = window(windowName)) {
            if (auto *b = w->findChild<QAbstractButton *>(button)) {
                activate(w);
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
        settle();
    }

    void type(Window windowName, const QString &field, const QString &text)
    {
        if (QWidget *w = window(windowName)) {
            if (auto *e = w->findChild<QLineEdit *>(field)) {
                activate(w);
                // The click gives the field focus. selectAll then makes the typed text replace the
                // field's old contents instead of being appended to them.
                QTest::mouseClick(e, Qt::LeftButton);
                e->selectAll();
                QTest::keyClicks(e, text);
            }
        }
        settle();
    }

    void picture(Window windowName, const QString &file)
    {
        settle();
        // Two pictures are saved: the widget alone, and the whole primary screen (window id 0)
        // with a "screen-" prefix. The name printed on stdout lists each step taken.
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
    // The output directory is read before the current directory changes below, so a relative path
    // given as the argument still means the caller's directory.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    QTemporaryDir data;
    // The program runs inside a temporary directory, so files it writes relative to the working
    // directory are removed when data is destroyed at the end of main.
    QDir::setCurrent(data.path());

    // program lives until main returns, and Tour keeps a reference to its forms for the whole
    // walk.
    const auto program = kalmero::start();
    Tour t(program->forms(), outDir);
    t.settle();
    t.picture(Window::Eingang, "01-main-window");

    t.click(Window::Eingang, "zustellung");
    t.picture(Window::hinweis, "02-notice");
    t.click(Window::hinweis, "Command1");

    t.click(Window::Eingang, "material");
    t.type(Window::frmm, "material", "40");
    t.picture(Window::frmm, "03-material");
    t.click(Window::frmm, "Command1");

    t.click(Window::Eingang, "maschine");
    // Pressing "neu" before each typed value starts a fresh record, so 400 and 300 end up as two
    // separate machines.
    t.click(Window::frmmas, "neu");
    t.type(Window::frmmas, "maschine", "400");
    t.click(Window::frmmas, "neu");
    t.type(Window::frmmas, "maschine", "300");
    t.picture(Window::frmmas, "04-machine");
    t.click(Window::frmmas, "Command1");
    t.click(Window::Eingang, "maschine");
    t.click(Window::frmmas, "Command1"); // the first record, 400

    t.click(Window::Eingang, "rolle");
    t.click(Window::frmrol, "neu");
    t.type(Window::frmrol, "rolle", "80");
    t.picture(Window::frmrol, "05-roll");
    t.click(Window::frmrol, "Command1");

    t.click(Window::Eingang, "werkzeug");
    t.click(Window::frmwkz, "neu");
    t.type(Window::frmwkz, "bruecke", "300");
    t.type(Window::frmwkz, "abzug", "0");
    t.picture(Window::frmwkz, "06-measuring-tool");
    t.click(Window::frmwkz, "Command1");

    t.click(Window::Eingang, "zustellung");
    t.type(Window::frmradius, "radius", "1000");
    t.picture(Window::frmradius, "07-infeed-dialog");
    t.click(Window::frmradius, "Command1");
    t.picture(Window::Eingang, "08-main-after-infeed");

    t.type(Window::Eingang, "txtmw", "10,5");
    t.click(Window::Eingang, "radius");
    t.picture(Window::Eingang, "09-main-after-reading");

    // The next bend of the same job: the journal offers its experience.
    t.click(Window::Eingang, "zustellung");
    t.type(Window::frmradius, "radius", "1050");
    t.click(Window::frmradius, "Command1");
    t.picture(Window::Eingang, "09b-main-with-experience");

    t.click(Window::Eingang, "wendel");
    t.type(Window::FRMWENDEL, "R", "1000");
    t.type(Window::FRMWENDEL, "uw", "180");
    t.type(Window::FRMWENDEL, "gh", "3000");
    t.type(Window::FRMWENDEL, "sh", "187,5");
    t.click(Window::FRMWENDEL, "Command1");
    t.picture(Window::FRMWENDEL, "10-helix");
    t.picture(Window::frmradius, "11-infeed-dialog-for-helix");
    t.click(Window::frmradius, "Command1");
    t.picture(Window::Eingang, "12-main-after-helix");

    t.click(Window::Eingang, "Command2");
    t.type(Window::frmdruck, "auftrag", "A-2026-117");
    t.picture(Window::frmdruck, "13-job-sheet");
    t.click(Window::frmdruck, "Command1");

    t.click(Window::Eingang, "auftragsbuch");
    t.picture(Window::Auftragsbuch, "14-journal");
    if (QWidget *journal = t.window(Window::Auftragsbuch)) {
        // The newest entry, shown whole.
        if (auto *entries = journal->findChild<QTableView *>("eintraege")) {
            // Centre of the cell in row 0, column 2. The single click selects the row; the double
            // click opens the entry view, which is grabbed directly because it is looked up as a
            // child widget, not as a Window.
            const QPoint first = entries->visualRect(entries->model()->index(0, 2)).center();
            QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, first);
            QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, first);
            t.settle();
            if (QWidget *entry = journal->findChild<QWidget *>("eintrag"))
                entry->grab().save(outDir + "/15-journal-entry.png");
        }
    }
    t.click(Window::Auftragsbuch, "schliessen");

    // Springback: a tube 40 × 2 of the first grade, the plan, a measurement.
    t.click(Window::Eingang, "rueckfederung");
    t.picture(Window::frmrueck, "16-springback-empty");
    t.click(Window::frmrueck, "werkstoff");
    t.picture(Window::frmwst, "17-grades");
    t.click(Window::frmwst, "Command1");
    t.type(Window::frmrueck, "txtwand", "2");
    t.type(Window::frmrueck, "txtcharge", "4711");
    t.picture(Window::frmrueck, "18-springback");
    // The reading is entered and evaluated on the main window. The springback window is pictured
    // afterwards to show what the measurement changed there.
    t.type(Window::Eingang, "txtmw", "12,5");
    t.click(Window::Eingang, "radius");
    t.picture(Window::frmrueck, "19-springback-after-measurement");
    t.click(Window::frmrueck, "einzelheiten");
    t.picture(Window::frmrueck, "20-springback-details");
    t.click(Window::frmrueck, "einzelheiten");

    t.click(Window::Eingang, "ende");
    return 0;
}
