#include "tests/programfixture.h"

#include "ui/kit/look.h"

// Every window of the program shows the program's icon, drawn from its SVG
// at the sizes a window manager asks for.
class TestWindowIcon : public QObject
{
    Q_OBJECT

    ProgramFixture f;

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void everyWindow_data()
    {
        QTest::addColumn<Window>("window");
        for (Window w : {Window::Eingang, Window::hinweis, Window::frmradius, Window::frmm, Window::frmmas,
                         Window::frmrol, Window::frmwkz, Window::FRMWENDEL, Window::frmdruck})
            QTest::addRow("%s", qPrintable(windowName(w))) << w;
    }
    void everyWindow()
    {
        QFETCH(Window, window);
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        const QIcon icon = w->windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 64, 128}) {
            const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
            const QImage drawn
                = kalmero::look::svgPixmap(":/desktop/de.kalmero.Kalmero.svg", QSize(size, size)).toImage();
            QVERIFY2(!drawn.isNull() && drawn.pixelColor(size / 2, size / 2).alpha() == 255, "the SVG drew nothing");
            QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
        }
    }
};

KALMERO_TEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
