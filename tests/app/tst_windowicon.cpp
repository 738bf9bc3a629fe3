#include "tests/programfixture.h"

#include "ui/kit/look.h"

#include <QWindow>

// Every window of the program shows the program's icon, drawn from its SVG
// at the sizes a window manager asks for, and stays in front of the main
// window as one of its own.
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
        for (Window w :
             {Window::Eingang, Window::hinweis, Window::frmradius, Window::frmm, Window::frmmas, Window::frmrol,
              Window::frmwkz, Window::FRMWENDEL, Window::frmdruck, Window::frmwst, Window::frmrueck})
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

    void everyWindowStaysInFront_data()
    {
        QTest::addColumn<Window>("window");
        for (Window w :
             {Window::hinweis, Window::frmradius, Window::frmm, Window::frmmas, Window::frmrol, Window::frmwkz,
              Window::FRMWENDEL, Window::frmdruck, Window::Auftragsbuch, Window::frmwst, Window::frmrueck})
            QTest::addRow("%s", qPrintable(windowName(w))) << w;
    }
    void everyWindowStaysInFront()
    {
        QFETCH(Window, window);
        QWidget *w = f.forms().show(window);
        QVERIFY(w && w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), f.eingang().windowHandle());
        // Also when it is shown again while open.
        QCOMPARE(f.forms().show(window), w);
        QCOMPARE(w->windowHandle()->transientParent(), f.eingang().windowHandle());
    }

    // The tube's orange face lies within its dark outline all along, ends
    // included: both are arcs about one centre (32, 22.9 in the icon's 64
    // units), the outline 12 wide and radius 25, the face 7.5 wide.
    void tubeIsDrawnClean_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {128, 256, 512})
            QTest::addRow("%d px", size) << size;
    }
    void tubeIsDrawnClean()
    {
        QFETCH(int, size);
        const QImage icon = kalmero::look::svgPixmap(":/desktop/de.kalmero.Kalmero.svg", QSize(size, size))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        const double unit = size / 64.0;
        const QPointF centre(32 * unit, 22.9 * unit);
        int face = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (icon.pixel(x, y) != qRgb(0xff, 0xb2, 0x1e))
                    continue;
                ++face;
                const QPointF at = QPointF(x + 0.5, y + 0.5) - centre;
                const double r = std::hypot(at.x(), at.y()) / unit;
                QVERIFY2(std::abs(r - 25) <= 3.75 + 1 / unit,
                         qPrintable(QString("face at %1,%2 is %3 from the centre").arg(x).arg(y).arg(r)));
                // Below the ends of the outline, by its width.
                QVERIFY2(at.y() / unit >= 2.25 * 0.5,
                         qPrintable(QString("face at %1,%2 above the outline's end").arg(x).arg(y)));
            }
        QVERIFY(face > size * size / 40);
    }
};

KALMERO_TEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
