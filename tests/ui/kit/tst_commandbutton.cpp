#include "tests/programfixture.h"

#include <QAbstractButton>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <vector>

// The command buttons of every window, as the operator sees and uses them:
// flat faces in the colours of the windows' designs, a visible press and
// focus, and Enter pressing the focused button as Space does.
class TestCommandButton : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // The button of an open window (opened here if need be), or nullptr.
    QAbstractButton *buttonOf(const QString &windowName, const QString &buttonName)
    {
        QWidget *window = f.window(windowName);
        if (!window)
            window = f.forms().show(windowName);
        return window ? window->findChild<QAbstractButton *>(buttonName) : nullptr;
    }

    static QImage picture(QAbstractButton *button) { return button->grab().toImage(); }

    // The pixels of the ring just inside the button's edge, where nothing but
    // the face is drawn; a face colour of its own sets them all.
    static QList<QColor> faceRing(const QImage &image, qreal ratio)
    {
        const int inset = qRound(2 * ratio) + 1;
        const QRect ring = image.rect().adjusted(inset, inset, -inset, -inset);
        QList<QColor> pixels;
        for (int x = ring.left(); x <= ring.right(); ++x)
            pixels << image.pixelColor(x, ring.top()) << image.pixelColor(x, ring.bottom());
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            pixels << image.pixelColor(ring.left(), y) << image.pixelColor(ring.right(), y);
        return pixels;
    }

    static void addButtonRows()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QColor>("face");
        const QColor white(255, 255, 255), green(0, 255, 0);
        const QColor toolkitFace = QPalette().color(QPalette::Button);
        struct Row
        {
            const char *tag, *window, *button;
            QColor face;
        };
        const Row rows[] = {
            {"main window Materialdaten", "Eingang", "material", white},
            {"main window Maschine", "Eingang", "maschine", white},
            {"main window Biegewerkzeug", "Eingang", "rolle", white},
            {"main window Werkzeug", "Eingang", "werkzeug", white},
            {"main window berechnen (infeed)", "Eingang", "zustellung", white},
            {"main window berechnen (helix)", "Eingang", "wendel", white},
            {"main window Radius ausgeben", "Eingang", "radius", QColor(255, 192, 192)},
            {"main window drucken", "Eingang", "Command2", white},
            {"main window Messwert ausgeben", "Eingang", "messwert", QColor(255, 255, 192)},
            {"main window Ende", "Eingang", "ende", white},
            {"main window NEU", "Eingang", "Command1", green},
            {"notice OK", "hinweis", "Command1", green},
            {"infeed dialog OK", "frmradius", "Command1", green},
            {"helix window OK", "FRMWENDEL", "Command1", green},
            {"job sheet abbrechen", "frmdruck", "Command1", QColor(255, 0, 0)},
            {"job sheet DRUCKEN", "frmdruck", "Command2", green},
            {"material dialog OK", "frmm", "Command1", green},
            {"machine dialog OK", "frmmas", "Command1", green},
            {"roll dialog OK", "frmrol", "Command1", green},
            {"measuring-tool dialog OK", "frmwkz", "Command1", green},
            // No colour given: the toolkit's face colour, drawn flat.
            {"machine dialog neu", "frmmas", "neu", toolkitFace},
            {"roll dialog löschen", "frmrol", "loeschen", toolkitFace},
            {"measuring-tool dialog neu", "frmwkz", "neu", toolkitFace},
        };
        for (const Row &row : rows)
            QTest::newRow(row.tag) << row.window << row.button << row.face;
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void faceIsFlatInItsColour_data() { addButtonRows(); }
    void faceIsFlatInItsColour()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QColor, face);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        b->clearFocus();

        const QImage rest = picture(b);
        const QList<QColor> ring = faceRing(rest, rest.devicePixelRatio());
        QVERIFY(!ring.isEmpty());
        for (const QColor &pixel : ring)
            QVERIFY2(pixel == face, qPrintable(QString("face pixel %1 instead of %2").arg(pixel.name(), face.name())));
    }

    void pressAndFocusAreSeen_data() { addButtonRows(); }
    void pressAndFocusAreSeen()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        f.activate(b->window());
        b->clearFocus();
        const QImage rest = picture(b);

        b->setDown(true);
        const QImage pressed = picture(b);
        b->setDown(false);
        QVERIFY2(pressed != rest, "the pressed button looks as at rest");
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
        QFETCH(QString, window);
        QFETCH(QString, button);
        QAbstractButton *b = buttonOf(window, button);
        QVERIFY(b);
        f.activate(b->window());
        b->setFocus(Qt::TabFocusReason);
        QVERIFY(b->hasFocus());
        QSignalSpy clicked(b, &QAbstractButton::clicked);

        // "DRUCKEN" asks for the printer; the person at the printer dialog cancels.
        QTimer::singleShot(0, this, [] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
    }

    void enterInATextFieldPressesNothing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("main window deduction") << "Eingang" << "txtabzug";
        QTest::newRow("main window direct infeed") << "Eingang" << "txtdz";
        QTest::newRow("infeed dialog radius") << "frmradius" << "radius";
        QTest::newRow("helix window R") << "FRMWENDEL" << "R";
        QTest::newRow("helix window n") << "FRMWENDEL" << "ast";
        QTest::newRow("job sheet order number") << "frmdruck" << "auftrag";
        QTest::newRow("material dialog") << "frmm" << "material";
        QTest::newRow("machine dialog") << "frmmas" << "maschine";
        QTest::newRow("notice text") << "hinweis" << "hinweis";
    }
    void enterInATextFieldPressesNothing()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        QWidget *input = w->findChild<QWidget *>(field);
        QVERIFY(input);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QAbstractButton *> buttons = w->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        for (QAbstractButton *b : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));

        f.activate(w);
        input->setFocus(Qt::TabFocusReason);
        QVERIFY(input->hasFocus());
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Enter);
        for (std::size_t i = 0; i < spies.size(); ++i)
            QVERIFY2(spies[i]->isEmpty(), qPrintable(buttons.at(int(i))->objectName() + " was pressed"));
        QCOMPARE(f.window(window), w);
    }
};

KALMERO_TEST_MAIN(TestCommandButton)
#include "tst_commandbutton.moc"
