#include "tests/programfixture.h"

#include <QWindow>

// The keys of the windows, pressed as the operator presses them: sent to the
// active window, where the control that has the focus gets them first.
class TestWindowKeys : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    static void press(QWidget *window, Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // The notice opens with its OK in the focus: Enter and Space confirm
    // it at once; Escape does not, as its OK is no cancel button.
    void noticeKeys_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << Qt::Key_Return << true;
        QTest::newRow("Enter on the keypad") << Qt::Key_Enter << true;
        QTest::newRow("Space") << Qt::Key_Space << true;
        QTest::newRow("Escape") << Qt::Key_Escape << false;
    }
    void noticeKeys()
    {
        QFETCH(Qt::Key, key);
        QFETCH(bool, closes);
        // "berechnen" without master data: the notice asks for them.
        QWidget *notice = f.open(Window::Eingang, "zustellung", Window::hinweis);
        QVERIFY(notice);
        QVERIFY(f.button(Window::hinweis, "Command1")->hasFocus());
        press(notice, key);
        QCOMPARE(!f.window(Window::hinweis), closes);
    }

    // A notice shown again while it is open gives its OK the focus again.
    void noticeShownAgainTakesTheKeys()
    {
        QWidget *notice = f.open(Window::Eingang, "zustellung", Window::hinweis);
        QVERIFY(notice);
        QTest::mouseClick(f.control(Window::hinweis, "hinweis"), Qt::LeftButton);
        QVERIFY(!f.button(Window::hinweis, "Command1")->hasFocus());
        QVERIFY(f.click(Window::Eingang, "wendel"));
        QCOMPARE(f.window(Window::hinweis), notice);
        QVERIFY(f.activate(notice));
        press(notice, Qt::Key_Return);
        QVERIFY(!f.window(Window::hinweis));
    }

    // Escape closes the windows added to the workshop program's own, from
    // whichever of their controls has the focus; the workshop program's
    // windows keep their keys.
    void escape_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("button"); // on the main window
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("focus"); // the control with the focus, or the window's first
        QTest::addColumn<bool>("closes");

        // clang-format off
        QTest::newRow("Auftragsbuch")                  << false << "auftragsbuch"  << Window::Auftragsbuch << ""            << true;
        QTest::newRow("Auftragsbuch, in a filter")     << false << "auftragsbuch"  << Window::Auftragsbuch << "maschine"    << true;
        QTest::newRow("Auftragsbuch, in the list")     << false << "auftragsbuch"  << Window::Auftragsbuch << "eintraege"   << true;
        QTest::newRow("Auftragsbuch, on Schließen")    << false << "auftragsbuch"  << Window::Auftragsbuch << "schliessen"  << true;
        QTest::newRow("frmrueck")                      << true  << "rueckfederung" << Window::frmrueck     << ""            << true;
        QTest::newRow("frmrueck, in the wall")         << true  << "rueckfederung" << Window::frmrueck     << "txtwand"     << true;
        QTest::newRow("frmrueck, in the section list") << true  << "rueckfederung" << Window::frmrueck     << "querschnitt" << true;
        QTest::newRow("hinweis keeps its keys")        << false << "zustellung"    << Window::hinweis      << ""            << false;
        QTest::newRow("frmradius keeps its keys")      << true  << "zustellung"    << Window::frmradius    << ""            << false;
        QTest::newRow("frmmas keeps its keys")         << false << "maschine"      << Window::frmmas       << ""            << false;
        QTest::newRow("FRMWENDEL keeps its keys")      << true  << "wendel"        << Window::FRMWENDEL    << ""            << false;
        QTest::newRow("frmdruck keeps its keys")       << true  << "Command2"      << Window::frmdruck     << ""            << false;
        // clang-format on
    }
    void escape()
    {
        QFETCH(bool, filled);
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, focus);
        QFETCH(bool, closes);

        if (filled)
            f.fillMasterData("40", "400", "80");
        QWidget *w = f.open(Window::Eingang, button, window);
        QVERIFY(w);
        QVERIFY(ProgramFixture::settled());
        if (!focus.isEmpty()) {
            QWidget *control = f.control(window, focus);
            QVERIFY(control);
            control->setFocus(Qt::TabFocusReason);
            QVERIFY(control->hasFocus());
        }
        press(w, Qt::Key_Escape);
        QCOMPARE(!f.window(window), closes);
        if (!closes)
            QVERIFY(w->isVisible());
        // The main window carries on.
        QVERIFY(f.eingang().isVisible());
    }
};

KALMERO_TEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
