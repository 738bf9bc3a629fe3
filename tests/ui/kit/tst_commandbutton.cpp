/*
 * Checks the command buttons of the program's windows through a running program fixture. Each row
 * names a window, a button's object name and the face colour it must show. init starts the fixture
 * and cleanup stops it around every row, so each row begins with fresh windows. buttonOf finds the
 * button and opens its window through the forms registry when the fixture has none open. Pictures
 * grabbed at rest, pressed and focused are compared by the ring of pixels just inside the button's
 * edge, and the Enter tests send key clicks and count clicked signals with spies.
 */
#include "tests/programfixture.h"
#include "ui/kit/look.h"

#include <QAbstractButton>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <vector>

namespace look = kalmero::look;

// The command buttons of every window, as the operator sees and uses them:
// flat faces in the colours of the windows' designs, a visible press and
// focus, and Enter pressing the focused button as Space does.
class TestCommandButton : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // The button of an open window (opened here if need be), or nullptr.
    QAbstractButton *buttonOf(Window windowName, const QString &buttonName)
    {
        // A window the fixture already has open is reused; otherwise the registry shows it, and a
        // null from both leaves nullptr.
        QWidget *window = f.window(windowName);
        if (!window)
            window = f.forms().show(windowName);
        // findChild searches all descendants, so a button inside a frame or panel of the window is
        // found too.
        return window ? window->findChild<QAbstractButton *>(buttonName) : nullptr;
    }

    // The image keeps the grab's device pixel ratio, which the callers pass on to faceRing.
    static QImage picture(QAbstractButton *button) { return button->grab().toImage(); }

    // The pixels of the ring just inside the button's edge, where nothing but
    // the face is drawn; a face colour of its own sets them all.
    static QList<QColor> faceRing(const QImage &image, qreal ratio)
    {
        // The inset scales with the pixel ratio: ratio 1 gives qRound(2) + 1 = 3 image pixels,
        // ratio 2 gives 5.
        const int inset = qRound(2 * ratio) + 1;
        const QRect ring = image.rect().adjusted(inset, inset, -inset, -inset);
        QList<QColor> pixels;
        // The corners are taken twice, once per loop; that does no harm, since every pixel is held
        // to the same colour.
        for (int x = ring.left(); x <= ring.right(); ++x)
            pixels << image.pixelColor(x, ring.top()) << image.pixelColor(x, ring.bottom());
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            pixels << image.pixelColor(ring.left(), y) << image.pixelColor(ring.right(), y);
        return pixels;
    }

    // Shared by three tests, so every button is checked for its colour, its press and focus, and
    // Enter; only faceIsFlatInItsColour reads the face column.
    static void addButtonRows()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("face");
        const QColor &white = look::white, &green = look::okGreen;
        // A default QPalette is the application's palette as it stands when the data function
        // runs, which is after the QApplication exists.
        const QColor toolkitFace = QPalette().color(QPalette::Button);
        struct Row
        {
            const char *tag;
            Window window;
            const char *button;
            QColor face;
        };
        // Several windows use the same object names, such as Command1, so the window column is
        // what tells those rows apart.
        const Row rows[] = {
            {"main window Materialdaten", Window::Eingang, "material", white},
            {"main window Maschine", Window::Eingang, "maschine", white},
            {"main window Biegewerkzeug", Window::Eingang, "rolle", white},
            {"main window Werkzeug", Window::Eingang, "werkzeug", white},
            {"main window berechnen (infeed)", Window::Eingang, "zustellung", white},
            {"main window berechnen (helix)", Window::Eingang, "wendel", white},
            {"main window Radius ausgeben", Window::Eingang, "radius", look::lightRed},
            {"main window drucken", Window::Eingang, "Command2", white},
            {"main window Messwert ausgeben", Window::Eingang, "messwert", look::lightYellow},
            {"main window Ende", Window::Eingang, "ende", white},
            {"main window NEU", Window::Eingang, "Command1", green},
            {"notice OK", Window::hinweis, "Command1", green},
            {"infeed dialog OK", Window::frmradius, "Command1", green},
            {"helix window OK", Window::FRMWENDEL, "Command1", green},
            {"job sheet abbrechen", Window::frmdruck, "Command1", look::red},
            {"job sheet DRUCKEN", Window::frmdruck, "Command2", green},
            {"material dialog OK", Window::frmm, "Command1", green},
            {"machine dialog OK", Window::frmmas, "Command1", green},
            {"roll dialog OK", Window::frmrol, "Command1", green},
            {"measuring-tool dialog OK", Window::frmwkz, "Command1", green},
            // No colour given: the toolkit's face colour, drawn flat.
            {"machine dialog neu", Window::frmmas, "neu", toolkitFace},
            {"roll dialog löschen", Window::frmrol, "loeschen", toolkitFace},
            {"measuring-tool dialog neu", Window::frmwkz, "neu", toolkitFace},
        };
        for (const Row &row : rows)
            QTest::newRow(row.tag) << row.window << row.button << row.face;
    }

private slots:
    // init and cleanup run around every row of every test, so a press, a focus or a dialog opened
    // in one row cannot reach the next.
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void faceIsFlatInItsColour_data() { addButtonRows(); }
    void faceIsFlatInItsColour()
    {
        QFETCH(Window, window);
        QFETCH(QString, button);
        QFETCH(QColor, face);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        // Without focus, no focus drawing can enter the picture of the face at rest.
        b->clearFocus();

        const QImage rest = picture(b);
        const QList<QColor> ring = faceRing(rest, rest.devicePixelRatio());
        // An empty ring would let the loop below pass without checking anything.
        QVERIFY(!ring.isEmpty());
        for (const QColor &pixel : ring)
            QVERIFY2(pixel == face, qPrintable(QString("face pixel %1 instead of %2").arg(pixel.name(), face.name())));
    }

    void pressAndFocusAreSeen_data() { addButtonRows(); }
    void pressAndFocusAreSeen()
    {
        QFETCH(Window, window);
        QFETCH(QString, button);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        // Keyboard focus goes only to widgets of the active window, so without this the hasFocus
        // check below would fail.
        QVERIFY(f.activate(b->window()));
        b->clearFocus();
        const QImage rest = picture(b);

        // setDown draws the pressed state without a click, so no command of the button runs.
        b->setDown(true);
        const QImage pressed = picture(b);
        b->setDown(false);
        QVERIFY2(pressed != rest, "the pressed button looks as at rest");
        // Both pictures differing is not enough: the ring must change as well, so a press shown
        // only by a moved label does not pass.
        QVERIFY2(faceRing(pressed, pressed.devicePixelRatio()) != faceRing(rest, rest.devicePixelRatio()),
                 "the pressed face has the colour of the face at rest");

        b->setFocus(Qt::OtherFocusReason);
        QVERIFY(b->hasFocus());
        const QImage focused = picture(b);
        QVERIFY2(focused != rest, "the focused button looks as without the focus");
    }

    void enterPressesTheFocusedButton_data() { addButtonRows(); }
    void enterPressesTheFocusedButton()
    {
        QFETCH(Window, window);
        QFETCH(QString, button);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        QVERIFY(f.activate(b->window()));
        // TabFocusReason gives the focus as a keyboard user would give it.
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->hasFocus());
        QSignalSpy clicked(b, &QAbstractButton::clicked);

        // "DRUCKEN" asks for the printer; the person at the printer dialog cancels.
        QTimer::singleShot(0, this, [] {
            // A zero timer fires only once an event loop runs. During the click, that loop is the
            // print dialog's own, and the active modal widget is then the dialog; for every other
            // button no print dialog is found and nothing happens.
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QTest::keyClick(b, Qt::Key_Return);
        // Exactly one click: Enter must press the button, and press it only once.
        QCOMPARE(clicked.count(), 1);
    }

    void enterInATextFieldPressesNothing_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("main window deduction") << Window::Eingang << "txtabzug";
        QTest::newRow("main window direct infeed") << Window::Eingang << "txtdz";
        QTest::newRow("infeed dialog radius") << Window::frmradius << "radius";
        QTest::newRow("helix window R") << Window::FRMWENDEL << "R";
        QTest::newRow("helix window n") << Window::FRMWENDEL << "ast";
        QTest::newRow("job sheet order number") << Window::frmdruck << "auftrag";
        QTest::newRow("material dialog") << Window::frmm << "material";
        QTest::newRow("machine dialog") << Window::frmmas << "maschine";
        QTest::newRow("notice text") << Window::hinweis << "hinweis";
    }
    void enterInATextFieldPressesNothing()
    {
        QFETCH(Window, window);
        QFETCH(QString, field);
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        QWidget *input = w->findChild<QWidget *>(field);
        QVERIFY(input);
        // QSignalSpy is a QObject and cannot be copied or moved, so the spies are held by pointer;
        // spies[i] watches buttons[i].
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QAbstractButton *> buttons = w->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        for (QAbstractButton *b : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));

        QVERIFY(f.activate(w));
        input->setFocus(Qt::TabFocusReason);
        QVERIFY(input->hasFocus());
        // Both the main Return key and the keypad Enter are sent, since a default button of a
        // dialog answers either.
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Enter);
        for (std::size_t i = 0; i < spies.size(); ++i)
            QVERIFY2(spies[i]->isEmpty(), qPrintable(buttons.at(int(i))->objectName() + " was pressed"));
        // The fixture still gives the same window for the name, so Enter neither closed nor
        // replaced it.
        QCOMPARE(f.window(window), w);
    }
};

KALMERO_TEST_MAIN(TestCommandButton)
#include "tst_commandbutton.moc"
