/*
 * Checks that the raw pixel resources stored beside each SVG under :/pictures equal, byte for
 * byte, what drawing that SVG gives at run time, and that named buttons of the main window show
 * the drawing of their SVG. The data functions build one row per picture or per button. Each test
 * draws the SVG itself and compares both sides after argb has converted them to one format. The
 * fixture starts before each test and stops after it, so every row sees a fresh main window.
 */
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/kit/picturebutton.h"

#include <QResource>

// The button pictures drawn at build time are the very pixels the SVG gives
// at run time, and the buttons of the main window show them.
class TestPictures : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // Both sides of every comparison pass through here so that they share one pixel layout of four
    // bytes per pixel, which the byte comparison in bakedAsDrawn relies on.
    static QImage argb(const QPixmap &pixmap)
    {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void bakedAsDrawn_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("size");
        // entryList gives bare file names, so the row is named by the file and the path is rebuilt
        // below. The QVERIFY stops an empty resource tree from passing with zero rows.
        const QStringList pictures = QDir(":/pictures").entryList({"*.svg"});
        QVERIFY(!pictures.isEmpty());
        // The journal's book stands small beside its button's caption; every
        // other picture fills the top of a big button.
        for (const QString &p : pictures)
            QTest::newRow(qPrintable(p)) << ":/pictures/" + p << (p == "book.svg" ? QSize(22, 16) : QSize(48, 36));
    }
    void bakedAsDrawn()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, size);
        // For ":/pictures/gauge.svg" at 48 × 36 this looks up ":/pictures/gauge.svg.48x36.argb".
        const QResource baked(picture + QString(".%1x%2.argb").arg(size.width()).arg(size.height()));
        QVERIFY2(baked.isValid(), "no pixels drawn at build time");
        // QResource::data() hands back compressed bytes for a compressed resource, so the byte
        // comparison needs it stored plain.
        QCOMPARE(baked.compressionAlgorithm(), QResource::NoCompression);
        const QImage drawn = argb(kalmero::look::svgPixmap(picture, size));
        // A 48 × 36 ARGB32 image is 48 × 36 × 4 = 6912 bytes; matching sizes first gives a clearer
        // failure than a byte mismatch.
        QCOMPARE(baked.size(), qint64(drawn.sizeInBytes()));
        const QByteArray bakedBytes(reinterpret_cast<const char *>(baked.data()), int(baked.size()));
        const QByteArray drawnBytes(reinterpret_cast<const char *>(drawn.constBits()), int(drawn.sizeInBytes()));
        QVERIFY2(bakedBytes == drawnBytes, "the pixels drawn at build time differ from the SVG's");
    }

    void buttonsShowThem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picture");
        // Each pair is a button's objectName and its picture's base name; "gauge" serves two
        // buttons.
        const char *buttons[][2] = {
            {"material", "material"}, {"maschine", "machine"}, {"rolle", "roll"},   {"werkzeug", "tools"},
            {"zustellung", "infeed"}, {"wendel", "staircase"}, {"radius", "gauge"}, {"Command2", "printer"},
            {"messwert", "gauge"},    {"ende", "door"},
        };
        for (const auto &[button, picture] : buttons)
            QTest::newRow(button) << button << QString(":/pictures/%1.svg").arg(picture);
    }
    void buttonsShowThem()
    {
        QFETCH(QString, button);
        QFETCH(QString, picture);
        auto *b = f.eingang().findChild<kalmero::PictureButton *>(button);
        QVERIFY(b);
        // The icon is taken and the SVG drawn at the widget's device pixel ratio, so on a
        // high-density screen both images have the same pixel count.
        const qreal ratio = b->devicePixelRatioF();
        QCOMPARE(argb(b->icon().pixmap(b->iconSize(), ratio)),
                 argb(kalmero::look::svgPixmap(picture, b->iconSize(), Qt::transparent, 0, ratio)));
    }
};

KALMERO_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
