/*
 * Holds every named colour of the look to its RGB value, one data row per colour. It also checks
 * that svgPixmap, given a path with no picture behind it, still returns a pixmap of the asked size
 * and pixel ratio, filled with the ground colour.
 */
#include "ui/kit/look.h"

#include <QImage>
#include <QtTest>

namespace look = kalmero::look;

// The program's colours are written once, in the look; the window tests compare
// against these names, so this test holds the names to their RGB values.
class TestLook : public QObject
{
    Q_OBJECT

private slots:
    void coloursAreTheProgramsRgb_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("main window blue") << look::mainBlue << 0 << 0 << 255;
        QTest::newRow("panel light blue") << look::panelBlue << 192 << 192 << 255;
        QTest::newRow("dialog blue") << look::dialogBlue << 128 << 128 << 255;
        QTest::newRow("OK green") << look::okGreen << 0 << 255 << 0;
        QTest::newRow("correction red") << look::red << 255 << 0 << 0;
        QTest::newRow("notice red") << look::noticeRed << 255 << 128 << 128;
        QTest::newRow("light red") << look::lightRed << 255 << 192 << 192;
        QTest::newRow("light yellow") << look::lightYellow << 255 << 255 << 192;
        QTest::newRow("white") << look::white << 255 << 255 << 255;
    }

    void coloursAreTheProgramsRgb()
    {
        QFETCH(QColor, colour);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        // QColor(r, g, b) is fully opaque, so a named colour with any transparency fails as well.
        QCOMPARE(colour, QColor(r, g, b));
    }

    void missingPictureLeavesTheGround()
    {
        const QPixmap pixmap = look::svgPixmap(":/no/such/picture.svg", QSize(20, 10), look::white, 2, 2.0);
        // The size is checked in device-independent pixels; at ratio 2.0 the image behind it is 40
        // by 20 pixels.
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(20, 10));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
        const QImage image = pixmap.toImage();
        // Every image pixel must be the ground colour, so nothing of a picture may be drawn on it.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), look::white);
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
