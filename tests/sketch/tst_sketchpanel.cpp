#include "sketch/sketchpanel.h"
#include "sketch/sketchtexts.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace look = kalmero::look;
namespace texts = kalmero::sketchtexts;
using kalmero::SketchPanel;

// The sketch of the bend on the real main window: where it stands, what it
// follows and what it draws.
class TestSketchPanel : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    SketchPanel *panel() { return f.eingang().findChild<SketchPanel *>("Skizze"); }

    // The main window as it fills a screen of the size.
    bool fillScreen(const QSize &screen)
    {
        f.eingang().setGeometry(QRect(QPoint(0, 0), screen));
        QCoreApplication::processEvents();
        return f.eingang().size() == screen;
    }

    // The job the pictures are checked on, with the infeed worked by the dialog.
    bool knownJob(const QString &radius)
    {
        f.fillMasterData("40", "300", "50");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        return f.runInfeed(radius) && !f.window(Window::frmradius);
    }

    QImage picture()
    {
        QImage image = panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image;
    }

    static QString rgb(QRgb c) { return QString("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

private slots:
    void init()
    {
        QVERIFY(f.start());
        QVERIFY(fillScreen(QSize(1920, 1080)));
        QVERIFY(panel());
    }
    void cleanup() { f.stop(); }

    void standsInTheFreeArea_data()
    {
        // clang-format off
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("where");
        QTest::newRow("1920x1080 right") << QSize(1920, 1080) << "right";
        QTest::newRow("1280x1024 right") << QSize(1280, 1024) << "right";
        QTest::newRow("1100x1000 below") << QSize(1100, 1000) << "below";
        QTest::newRow("1024x768 hidden") << QSize(1024, 768) << "hidden";
        QTest::newRow("800x600 hidden") << QSize(800, 600) << "hidden";
        // clang-format on
    }
    void standsInTheFreeArea()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, where);
        QVERIFY(fillScreen(screen));
        SketchPanel *p = panel();
        if (where == "hidden") {
            QVERIFY(p->isHidden());
            return;
        }
        QVERIFY(p->isVisible());
        const QRect place = p->geometry();
        QVERIFY(QRect(QPoint(0, 0), screen).contains(place));
        QVERIFY(place.width() >= SketchPanel::kMinimumSize.width());
        QVERIFY(place.height() >= SketchPanel::kMinimumSize.height());
        QVERIFY(std::abs(place.width() * 3 - place.height() * 4) <= 4); // 4:3 to the pixel
        const QRect laidOut(0, 0, kalmero::px(11880), kalmero::px(8130));
        if (where == "right")
            QVERIFY(place.left() >= laidOut.right() + SketchPanel::kMargin);
        else
            QVERIFY(place.top() >= laidOut.bottom() + SketchPanel::kMargin);
        // No control of the main window, shown or hidden, lies under it.
        const QList<QWidget *> controls = f.eingang().findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *c : controls) {
            if (c == p || p->isAncestorOf(c) || c->objectName().isEmpty())
                continue;
            // The journal's experience line takes the sketch's place only
            // while the sketch has none; with the sketch shown it is its footnote.
            if (c->objectName() == "erfahrung") {
                QVERIFY(c->isHidden());
                continue;
            }
            const QRect r(c->mapTo(&f.eingang(), QPoint(0, 0)), c->size());
            QVERIFY2(!r.intersects(place), qPrintable(c->objectName()));
            ++checked;
        }
        QVERIFY(checked > 40);
    }

    void takesNoFocus()
    {
        QLineEdit *abzug = f.main("txtabzug");
        QVERIFY(ProgramFixture::typeOver(abzug, "1"));
        QTest::mouseClick(panel(), Qt::LeftButton, {}, panel()->rect().center());
        QTest::keyClick(&f.eingang(), Qt::Key_Tab);
        QTest::keyClick(&f.eingang(), Qt::Key_Backtab);
        QCOMPARE(panel()->focusPolicy(), Qt::NoFocus);
        QVERIFY(!panel()->hasFocus());
        QVERIFY(abzug->hasFocus());
    }

    void saysWhatIsMissing_data()
    {
        // clang-format off
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("line");
        const QString sep = texts::kMissingSeparator;
        QTest::newRow("fresh start") << "" << "" << "" << "" << "" << "" << QStringList{texts::kNoMaterial, texts::kNoMachine, texts::kNoRoll,
                                                    texts::kNoRadius, texts::kNoMeasuringTool}
                                            .join(sep);
        QTest::newRow("machine alone") << "" << "300" << "" << "" << "" << "" << QStringList{texts::kNoMaterial, texts::kNoRoll, texts::kNoRadius, texts::kNoMeasuringTool}.join(sep);
        QTest::newRow("no radius yet") << "40" << "300" << "50" << "" << "300" << "0" << texts::kNoRadius;
        QTest::newRow("no deduction") << "40" << "300" << "50" << "500" << "300" << "" << texts::kNoDeduction;
        QTest::newRow("complete") << "40" << "300" << "50" << "500" << "300" << "0" << "";
        QTest::newRow("unreachable") << "10" << "200" << "25" << "60" << "100" << "0" << texts::kUnreachable;
        // clang-format on
    }
    void saysWhatIsMissing()
    {
        QFETCH(QString, material);
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        QFETCH(QString, line);
        f.fillMasterData(material, machine, roll);
        f.set("txtradius", radius);
        f.set("txtbruecke", bridge);
        f.set("txtabzug", deduction);
        QCOMPARE(panel()->statusLine(), line);
    }

    void followsAFieldChange()
    {
        QVERIFY(knownJob("1000"));
        QCOMPARE(panel()->job().R, 1000.0);
        QCOMPARE(panel()->job().reading, std::optional<std::string>("11,79"));
        const QImage before = picture();
        // The deduction is typed on the main window.
        QVERIFY(ProgramFixture::typeOver(f.main("txtabzug"), "0,5"));
        QCOMPARE(panel()->job().D, 0.5);
        QCOMPARE(panel()->job().reading, std::optional<std::string>("12,29"));
        QVERIFY(picture() != before);
        // "NEU" takes the job away.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(!panel()->job().hasMachine());
    }

    void followsTheInfeedDialog()
    {
        f.fillMasterData("40", "300", "50");
        QVERIFY(f.open(Window::Eingang, "zustellung", Window::frmradius));
        QVERIFY(f.typeOver(Window::frmradius, "radius", "500"));
        // A preview: the main window's radius is still empty.
        QVERIFY(f.main("txtradius")->text().isEmpty());
        QCOMPARE(panel()->job().R, 500.0);
        QCOMPARE(QString::fromStdString(panel()->job().sText), QString("20,8"));
        QVERIFY(!panel()->statusLine().contains(texts::kNoRadius));
        QVERIFY(f.typeOver(Window::frmradius, "radius", "60"));
        QCOMPARE(panel()->statusLine(), texts::kUnreachable);
        QVERIFY(f.typeOver(Window::frmradius, "radius", "800"));
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        // After OK, the radius OK wrote, and the infeed the fields show.
        QCOMPARE(f.main("txtradius")->text(), QString("800"));
        QCOMPARE(panel()->job().R, 800.0);
        QCOMPARE(QString::fromStdString(panel()->job().sText), f.main("txts")->text());
        QCOMPARE(QString::fromStdString(panel()->job().zText), f.main("txtdz")->text());
        // A radius typed on the main window's results is followed too, now
        // that no dialog stands in front.
        f.set("txtradius", "1000");
        QCOMPARE(panel()->job().R, 1000.0);
    }

    void drawsTheKnownJob()
    {
        QVERIFY(knownJob("500"));
        SketchPanel *p = panel();
        QCOMPARE(p->exaggeration(), 1);
        const QImage image = picture();
        const calc::BendGeometry &g = p->shown();
        const auto at = [&](calc::Point mm) { return rgb(image.pixel(p->toPanel(mm).toPoint())); };
        const QString white = rgb(look::white.rgb()), black = rgb(qRgb(0, 0, 0)), red = rgb(look::red.rgb());
        // The ground of the panel, the rolls white with their shafts black.
        QCOMPARE(rgb(image.pixel(4, image.height() / 2)), rgb(look::panelBlue.rgb()));
        QCOMPARE(at(g.leftRoll), black);
        QCOMPARE(at(g.rightRoll), black);
        QCOMPARE(at({g.leftRoll.x - g.r / 2, g.leftRoll.y - g.r / 2}), white);
        QCOMPARE(at({g.rightRoll.x + g.r / 2, g.rightRoll.y}), white);
        QCOMPARE(at({0, g.middleRoll.y + g.r / 2}), white);
        // The tube's section at its lowest point, in the dialogs' blue.
        QCOMPARE(at({0, g.bendCentre.y - g.outerRadius + g.M / 2}), rgb(look::dialogBlue.rgb()));
        // ... and at the left contact, a little inside the tube.
        const double towardsCentre = 0.5 * g.M / g.outerRadius;
        QCOMPARE(at({g.leftContact.x + (g.bendCentre.x - g.leftContact.x) * towardsCentre,
                     g.leftContact.y + (g.bendCentre.y - g.leftContact.y) * towardsCentre}),
                 rgb(look::dialogBlue.rgb()));
        // The red infeed arrow above the middle roll.
        QCOMPARE(at({0, g.middleRoll.y + g.r + g.lowering / 2}), red);
        // Under the tube between the rolls: the ground.
        QCOMPARE(at({-g.a / 4, -g.r / 2}), rgb(look::panelBlue.rgb()));
    }

    // The panel and the job sheet paint the sketch through the one drawing:
    // painted on an image and on a PDF page (read back by poppler's
    // pdftoppm), the known points of the job show the same colours.
    void paintsTheSameOnAnImageAndAPdfPage()
    {
        QVERIFY(knownJob("500"));
        kalmero::SketchDrawing drawing = panel()->drawing();
        const QRect place(0, 0, 800, 600);
        drawing.layout(place, panel()->font());

        QImage image(place.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            QPainter painter(&image);
            drawing.paint(painter);
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath("skizze.pdf");
        {
            // One point of the page is one pixel of the image.
            QPdfWriter writer(pdf);
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QSizeF(place.size()), QPageSize::Point));
            writer.setPageMargins(QMarginsF());
            QPainter painter(&writer);
            drawing.paint(painter);
        }
        QProcess raster;
        raster.start("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, dir.filePath("seite")});
        QVERIFY2(raster.waitForFinished(60000), "pdftoppm did not finish");
        QCOMPARE(raster.exitCode(), 0);
        const QImage page = QImage(dir.filePath("seite.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(page.size(), place.size());

        const calc::BendGeometry &g = drawing.shown();
        const QColor white = look::white, black = Qt::black;
        struct Known
        {
            const char *what;
            calc::Point at;
            QColor colour;
        };
        // clang-format off
        const Known known[] = {
            {"shaft of the left roll", g.leftRoll, black},
            {"left roll", {g.leftRoll.x - g.r / 2, g.leftRoll.y - g.r / 2}, white},
            {"right roll", {g.rightRoll.x + g.r / 2, g.rightRoll.y}, white},
            {"middle roll", {0, g.middleRoll.y + g.r / 2}, white},
            {"tube at its lowest point", {0, g.bendCentre.y - g.outerRadius + g.M / 2}, look::dialogBlue},
            {"ground under the tube", {-g.a / 4, -g.r / 2}, look::panelBlue},
        };
        // clang-format on
        for (const Known &k : known) {
            const QPoint at = drawing.toTarget(k.at).toPoint();
            QVERIFY2(place.contains(at), k.what);
            QCOMPARE(rgb(image.pixel(at)), rgb(k.colour.rgb()));
            // The PDF's colours come back through another renderer: a step
            // of rounding either way.
            const QRgb onPage = page.pixel(at);
            const bool same = qAbs(qRed(onPage) - k.colour.red()) <= 2 && qAbs(qGreen(onPage) - k.colour.green()) <= 2
                && qAbs(qBlue(onPage) - k.colour.blue()) <= 2;
            QVERIFY2(same,
                     qPrintable(
                         QString("%1 on the PDF page: %2, expected %3").arg(k.what, rgb(onPage), rgb(k.colour.rgb()))));
        }
    }

    // The arrows point the way they mean: the infeed's head down at the fed-in
    // middle roll, the radius's head on the outer arc. A line is a pixel or
    // two wide, a head several.
    void arrowsPointTheirWay()
    {
        QVERIFY(knownJob("500"));
        SketchPanel *p = panel();
        const QImage image = picture();
        const calc::BendGeometry &g = p->shown();
        const auto redRun = [&](double y) {
            const QPoint centre = p->toPanel({0, 0}).toPoint();
            int run = 0;
            for (int x = centre.x() - 12; x <= centre.x() + 12; ++x)
                run += image.pixel(x, int(y)) == look::red.rgb();
            return run;
        };
        const double fedTop = p->toPanel({0, g.middleRoll.y + g.r}).y();
        const double straightTop = p->toPanel({0, g.middleRollStraight + g.r}).y();
        QVERIFY2(fedTop - straightTop > 12, "the infeed arrow is long enough to tell its ends apart");
        QVERIFY(redRun(fedTop - 6) >= 5);
        QVERIFY(redRun((fedTop + straightTop) / 2) <= 3);

        // Dark pixels in a band just inside the outer arc, left of the middle.
        const QPointF centre = p->toPanel(g.bendCentre);
        const double radius = p->toPanel({g.bendCentre.x, g.bendCentre.y - g.outerRadius}).y() - centre.y();
        const double contactAngle = std::atan2(g.a / 2, g.bendCentre.y);
        QSet<QPair<int, int>> dark;
        for (double angle = -contactAngle; angle <= 0; angle += 0.3 / radius)
            for (double inside = 2; inside <= 6; inside += 0.5) {
                const QPoint at = (centre + QPointF(std::sin(angle), std::cos(angle)) * (radius - inside)).toPoint();
                const QRgb c = image.pixel(at);
                if (qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80)
                    dark.insert({at.x(), at.y()});
            }
        QVERIFY2(dark.size() >= 12, qPrintable(QString("%1 dark pixels at the arc").arg(dark.size())));
    }

    void drawsAnUnreachableRadiusInRed()
    {
        f.fillMasterData("10", "200", "25");
        f.set("txtradius", "60");
        const QImage image = picture();
        const calc::BendGeometry &g = panel()->shown();
        QVERIFY(g.unreachable);
        // Beside the centre, between the rolls it cannot reach.
        const QPoint ring = panel()->toPanel({-g.outerRadius + g.M / 2, 0}).toPoint();
        QCOMPARE(rgb(image.pixel(ring)), rgb(look::lightRed.rgb()));
    }

    // The example of a flat bend on the drawing's machine (300, roll 50):
    // 2000 and 100000 are drawn exaggerated and say so, 100000 flatter and
    // more exaggerated than 2000.
    void exaggeratesAShallowBend()
    {
        QVERIFY(knownJob("2000"));
        const double factor2000 = panel()->exaggeration();
        const double drawn2000 = panel()->shown().lowering;
        QVERIFY(factor2000 > 1.05);
        QCOMPARE(panel()->drawing().exaggerationLine(),
                 QString("Höhen überhöht ×%1").arg(QLocale().toString(factor2000, 'f', 1)));

        QVERIFY(knownJob("100000"));
        QCOMPARE(panel()->job().R, 100000.0);
        QVERIFY(panel()->exaggeration() > factor2000);
        QVERIFY(panel()->shown().lowering < drawn2000);
        QVERIFY(std::abs(panel()->shown().lowering - panel()->exaggeration() * panel()->job().lowering) < 1e-6 * 100);
        QCOMPARE(panel()->drawing().exaggerationLine(),
                 QString("Höhen überhöht ×%1").arg(std::round(panel()->exaggeration())));

        QVERIFY(knownJob("500"));
        QCOMPARE(panel()->drawing().exaggerationLine(), QString());
    }

    void footnoteShowsUnderTheDrawing()
    {
        QVERIFY(knownJob("500"));
        const QImage without = picture();
        panel()->setFootnote("Erfahrung: 3 Aufträge mit dieser Rolle");
        QCOMPARE(panel()->footnote(), QString("Erfahrung: 3 Aufträge mit dieser Rolle"));
        QVERIFY(picture() != without);
        panel()->setFootnote(QString());
        QCOMPARE(picture(), without);
    }
};

KALMERO_TEST_MAIN(TestSketchPanel)
#include "tst_sketchpanel.moc"
