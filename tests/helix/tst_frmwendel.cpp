/*
 * Drives the helix window through the whole program and checks its look, layout, tab order and
 * drawings, the completion that runs when a field is left, the computation on "OK", and the
 * hand-over of results to the main window and the infeed dialog. QtTest calls init before each
 * test slot and cleanup after it, so every slot starts a fresh program, fills the master data and
 * opens the helix window. A slot then types "name=text" entries in a set order and reads texts
 * back in the same "name=text" form to compare. The order is part of what is tested: the cursor
 * stays in the last typed field, so that field's completion runs only when it is left, for
 * instance by clicking "OK". Each data-driven slot fetches, by name, the columns its _data table
 * declares.
 */
#include "helix/helixsheet.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"

#include <algorithm>

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace look = kalmero::look;

// The helix window driven through the real program: fields typed into after
// a mouse click, "OK" pressed with the mouse, so that leaving a field, "OK"
// gaining the focus and the click run in the order a user produces them.
class TestFrmWendel : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // Tests treat a null result as the helix window being closed, for instance after "neu" or
    // "ende" or when the material is missing.
    QWidget *helixWindow() { return f.window(Window::FRMWENDEL); }
    // Texts are compared as the window shows them, with a decimal comma, for example "187,5".
    QString helixText(const QString &name) { return f.text(Window::FRMWENDEL, name); }

    // Material, machine and roll as the master-data dialogs leave them, then "berechnen".
    [[nodiscard]] bool openHelix()
    {
        // The first value must not be empty: with an empty one the "wendel" button shows
        // kNoMaterial instead of opening the window, as guardKeepsTheWindowClosed checks.
        f.fillMasterData("33,7", "400", "80");
        // Every caller wraps the result in QVERIFY, so a failure to open ends the test here.
        return f.open(Window::Eingang, "wendel", Window::FRMWENDEL);
    }

    // Types over a field of the helix window as the operator does.
    [[nodiscard]] bool type(const QString &name, const QString &text)
    {
        return f.typeOver(Window::FRMWENDEL, name, text);
    }

    // "name=text" entries typed in this order; false at the first that fails.
    [[nodiscard]] bool typeAll(const QStringList &entries)
    {
        for (const QString &entry : entries) {
            // The entry is split at its first '=', so "sh=187,5" gives the name "sh" and the text
            // "187,5". Each entry is expected to contain an '='.
            const qsizetype at = entry.indexOf('=');
            // Each entry is typed after a click into its field, so the field typed before it is
            // left first and runs its completion before the next text goes in.
            if (!type(entry.left(at), entry.mid(at + 1)))
                return false;
        }
        return true;
    }

    // Command1 is the "OK" button, as window() checks. Clicking it moves the focus out of the
    // field that still holds the cursor, so that field's completion runs before the computation.
    [[nodiscard]] bool clickOk() { return f.click(Window::FRMWENDEL, "Command1"); }

    // The helix window's "name=text" for the names of the entries given, for
    // the test to compare with them.
    QStringList helixEntries(const QStringList &entries)
    {
        // Only the names are taken from the entries, so comparing the result with the entries
        // checks just those fields. An entry such as "R=" requires the field to be empty.
        QStringList shown;
        for (const QString &entry : entries) {
            const QString name = entry.left(entry.indexOf('='));
            shown << name + "=" + helixText(name);
        }
        return shown;
    }

    // Every text of the helix window, hidden ones included.
    QStringList helixTexts()
    {
        QStringList texts;
        // The texts follow the order of HelixSheet::fields(), so two snapshots can be compared
        // field by field. emptiedRadiusAfterExampleAHandsNothingOver replaces entry 0 with "R="
        // and so relies on R coming first.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            texts << QString::fromLatin1(name) + "=" + helixText(QString::fromLatin1(name));
        return texts;
    }

    static const QStringList &exampleA()
    {
        // Typed in this order, this leaves the cursor in the step height "sh". With H 3000 and S
        // 187,5, the count of 15 expected in "ast" fits 3000 / 187,5 = 16 rises, and "stw=12" fits
        // U / n = 180 / 15.
        static const QStringList typed = {"R=1000", "uw=180", "gh=3000", "sh=187,5"};
        return typed;
    }

private slots:
    // A failed start fails the current test before it touches any window.
    void init() { QVERIFY(f.start()); }
    // Runs after every test slot, including one that failed part way, so the next slot does not
    // inherit windows or texts.
    void cleanup() { f.stop(); }

    void window()
    {
        QVERIFY(openHelix());
        QWidget *w = helixWindow();
        QCOMPARE(w->windowTitle(), QString("WENDEL"));
        QCOMPARE(w->palette().color(QPalette::Window), look::dialogBlue);
        // The window offers neither a close button nor a system menu.
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowSystemMenuHint));
        // Sizes and positions are given in twips and converted with px, which is how the layout
        // and caption tables below are checked too.
        QCOMPARE(w->size(), QSize(kalmero::px(5352), kalmero::px(7860)));
        QCOMPARE(w->pos(), QPoint(kalmero::px(6360), kalmero::px(840)));
        // A close request is refused, and the window stays visible. Only the program's own
        // buttons, such as "neu" and "ende" below, remove it.
        w->close();
        QVERIFY(w->isVisible());

        // On opening, every field is empty except the twist angle KWG, which starts at 10.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QCOMPARE(helixText(name), QString(name == QLatin1String("KWG") ? "10" : ""));
        // The intermediates are hidden, every other field is shown.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QVERIFY2(f.field(Window::FRMWENDEL, name)->isHidden() != shown, name);
        // These three show results and cannot be typed into.
        for (const char *name : {"s", "stw", "KWL"})
            QVERIFY2(f.field(Window::FRMWENDEL, name)->isReadOnly(), name);
        // Masking with AlignHorizontal_Mask keeps the vertical alignment flags out of the
        // comparison.
        QCOMPARE(f.field(Window::FRMWENDEL, "KWG")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f.field(Window::FRMWENDEL, "KWL")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f.field(Window::FRMWENDEL, "R")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QAbstractButton *ok = f.button(Window::FRMWENDEL, "Command1");
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->palette().color(QPalette::Button), look::okGreen);
        // StrongFocus lets the mouse click give "OK" the focus, which is what makes the field
        // holding the cursor be left before the click computes.
        QCOMPARE(ok->focusPolicy(), Qt::StrongFocus);

        // The tab order begins with the radius, which has the focus on opening.
        QVERIFY(f.field(Window::FRMWENDEL, "R")->hasFocus());
        // The tab order skips the read-only and hidden fields and ends at "OK".
        for (const char *next : {"uw", "gh", "abr", "sh", "ast", "Command1"}) {
            // The key goes to whatever widget holds the focus at that moment, so each press moves
            // on from where the last one stopped.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
        }
        // Tabbing through the empty fields has left each of them, and still no text has changed:
        // leaving an empty field completes nothing.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QCOMPARE(helixText(name), QString(name == QLatin1String("KWG") ? "10" : ""));
    }

    void layout_data()
    {
        // clang-format off
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place"); // twips
        // Input fields share the column at x 3600 and the size 975 by 285. Their tops give the row
        // order R, uw, gh, abr, sh, ast, s, stw.
        QTest::newRow("R") << "R" << QRect(3600, 600, 975, 285);
        QTest::newRow("uw") << "uw" << QRect(3600, 1440, 975, 285);
        QTest::newRow("gh") << "gh" << QRect(3600, 2640, 975, 285);
        QTest::newRow("abr") << "abr" << QRect(3600, 3600, 975, 285);
        QTest::newRow("sh") << "sh" << QRect(3600, 4080, 975, 285);
        QTest::newRow("ast") << "ast" << QRect(3600, 4800, 975, 285);
        QTest::newRow("s") << "s" << QRect(3600, 5520, 975, 285);
        QTest::newRow("stw") << "stw" << QRect(3600, 6600, 975, 285);
        QTest::newRow("KWG") << "KWG" << QRect(1080, 7320, 495, 285);
        QTest::newRow("KWL") << "KWL" << QRect(2880, 7320, 975, 285);
        QTest::newRow("Command1") << "Command1" << QRect(3960, 7320, 735, 375);
        // The rows name the four drawings by what they show, while the control column holds their
        // object names.
        QTest::newRow("drawing of R and U") << "Image1" << QRect(0, 120, 1830, 1800);
        QTest::newRow("drawing of H") << "Image2" << QRect(0, 1920, 1755, 1995);
        QTest::newRow("drawing of T, S and X") << "Image3" << QRect(0, 3960, 1755, 1575);
        QTest::newRow("drawing of Y and T") << "Image4" << QRect(0, 6120, 1335, 645);
        // clang-format on
    }
    void layout()
    {
        QFETCH(QString, control);
        QFETCH(QRect, place);
        QVERIFY(openHelix());
        QWidget *c = f.control(Window::FRMWENDEL, control);
        QVERIFY(c);
        // geometry() is relative to the parent, so these controls are expected to sit directly in
        // the window's coordinate space.
        QCOMPARE(c->geometry(), kalmero::twipsRect(place.x(), place.y(), place.width(), place.height()));
    }

    void captions_data()
    {
        // clang-format off
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("place"); // twips, in the window
        QTest::newRow("R") << "Wendelradius (R) in mm.:" << QPoint(1920, 360);
        QTest::newRow("neutral fibre") << "(neutrale Fase)" << QPoint(1920, 600);
        QTest::newRow("U") << "Umdrehung der Wendel (U) in Grad°:" << QPoint(1920, 1200);
        QTest::newRow("H") << "Geschosshöhe (H) in mm.:" << QPoint(1920, 2400);
        QTest::newRow("T") << "Auftrittbreite (T) in mm.:" << QPoint(1920, 3600);
        QTest::newRow("S") << "Stufenhöhe (S) in mm.:" << QPoint(1920, 4080);
        QTest::newRow("n") << "Anzahl Stufen / Auftritte(1,2,3...):" << QPoint(1920, 4560);
        QTest::newRow("X") << "Steigungswinkel (X) in Grad:" << QPoint(1920, 5280);
        QTest::newRow("Y") << "Stufenwinkel (Y) in Grad:" << QPoint(1920, 6360);
        QTest::newRow("twist") << "Verdrehung°:" << QPoint(0, 7320);
        QTest::newRow("twist length") << "auf Länge mm.:" << QPoint(1680, 7320);
        // Single letters label the drawings. "T" occurs twice at different places, so a caption is
        // matched by its text together with its position.
        QTest::newRow("letter U") << "U" << QPoint(120, 720);
        QTest::newRow("letter R") << "R" << QPoint(480, 720);
        QTest::newRow("letter H") << "H" << QPoint(120, 2880);
        QTest::newRow("letter T on the steps") << "T" << QPoint(480, 4200);
        QTest::newRow("letter S") << "S" << QPoint(1560, 4320);
        QTest::newRow("letter X") << "X" << QPoint(600, 4920);
        QTest::newRow("letter Y") << "Y" << QPoint(360, 6360);
        QTest::newRow("letter T on the step") << "T" << QPoint(1080, 6360);
        // clang-format on
    }
    void captions()
    {
        QFETCH(QString, caption);
        QFETCH(QPoint, place);
        QVERIFY(openHelix());
        QWidget *w = helixWindow();
        // The wanted place is the twips position converted to pixels in the helix window's
        // coordinates.
        const QPoint wanted(kalmero::px(place.x()), kalmero::px(place.y()));
        bool found = false;
        // mapTo gives a label's top-left corner in window coordinates even when the label sits
        // inside another widget. A caption passes if any visible label with that text sits exactly
        // there.
        for (QLabel *l : w->findChildren<QLabel *>())
            found = found || (l->text() == caption && l->isVisible() && l->mapTo(w, QPoint(0, 0)) == wanted);
        QVERIFY2(found, qPrintable(caption));
    }

    void drawingsAndMarks()
    {
        QVERIFY(openHelix());
        QWidget *w = helixWindow();
        for (const char *name : {"Image1", "Image2", "Image3", "Image4"}) {
            auto *picture = f.control<QLabel>(Window::FRMWENDEL, name);
            // Each drawing must be a label that carries a pixmap.
            QVERIFY2(picture && !picture->pixmap().isNull(), name);
            // The drawing is painted, not left blank.
            const QImage image = picture->pixmap().toImage();
            // The check is deliberately loose: either the centre pixel or one near the corner must
            // not be fully transparent.
            QVERIFY2(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0
                         || image.pixelColor(1, 1).alpha() > 0,
                     name);
        }

        QList<QPoint> green, red;
        for (QLabel *l : w->findChildren<QLabel *>()) {
            // Marks are labels with the text "X" that are direct children of the window. Labels
            // nested deeper are skipped.
            if (l->text() != "X" || l->parentWidget() != w)
                continue;
            // Every such label must be 375 twips square, bold, 13.5 point and drawn without its
            // own background.
            QCOMPARE(l->size(), QSize(kalmero::px(375), kalmero::px(375)));
            QVERIFY(l->font().bold());
            QCOMPARE(l->font().pointSizeF(), 13.5);
            QVERIFY(!l->autoFillBackground());
            const QColor color = l->palette().color(QPalette::WindowText);
            // The text colour sorts the marks into green and red. A mark of any other colour is
            // checked above but not collected.
            if (color == look::okGreen)
                green << l->pos();
            else if (color == look::red)
                red << l->pos();
        }
        // Builds the expected points for one column, converting each twips value to pixels.
        const auto at = [](int left, const QList<int> &tops) {
            QList<QPoint> points;
            for (int top : tops)
                points << QPoint(kalmero::px(left), kalmero::px(top));
            return points;
        };
        // findChildren returns children in no layout order, so both lists are sorted from top to
        // bottom before comparing.
        std::sort(green.begin(), green.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        std::sort(red.begin(), red.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        // The green tops 600, 2640, 3600 and 4800 are the tops of the R, gh, abr and ast fields in
        // layout_data. The red marks stand beside R, uw, gh, abr, sh and ast.
        QCOMPARE(green, at(4560, {600, 2640, 3600, 4800}));
        QCOMPARE(red, at(4800, {600, 1440, 2640, 3600, 4080, 4800}));

        QList<QRect> black, redLines;
        // QLabel and QLineEdit derive from QFrame, so both are excluded, which leaves the plain
        // frames that draw the lines.
        for (QFrame *l : w->findChildren<QFrame *>()) {
            if (qobject_cast<QLabel *>(l) || qobject_cast<QLineEdit *>(l) || l->parentWidget() != w)
                continue;
            // A line counts as red when its window colour is look::red, and as black otherwise.
            const QColor color = l->palette().color(QPalette::Window);
            (color == look::red ? redLines : black) << l->geometry();
        }
        std::sort(black.begin(), black.end(), [](QRect a, QRect b) { return a.y() < b.y(); });
        QList<QRect> wantedBlack;
        for (int y : {1920, 3480, 6000, 7080})
            wantedBlack << kalmero::twipsRect(1920, y, 2760, 15);
        QCOMPARE(black, wantedBlack);
        std::sort(redLines.begin(), redLines.end(), [](QRect a, QRect b) { return a.y() < b.y(); });
        // Two vertical red lines at x 5040 span 3840 to 4200 and 4320 to 5040 in twips.
        QCOMPARE(redLines,
                 (QList<QRect>{kalmero::twipsRect(5040, 3840, 15, 360), kalmero::twipsRect(5040, 4320, 15, 720)}));
    }

    void guardKeepsTheWindowClosed()
    {
        f.fillMasterData("", "400", "80");
        // The button is clicked directly instead of through openHelix, because that expects the
        // helix window to appear.
        QVERIFY(f.click(Window::Eingang, "wendel"));
        QCOMPARE(f.notice(), messages::kNoMaterial);
        QVERIFY(!helixWindow());
    }

    void exampleAFullFlow()
    {
        QVERIFY(openHelix());
        QVERIFY(typeAll(exampleA()));

        // The cursor stands in the step height: leaving it completes, "OK"
        // gaining the focus finds T and S given, and the click computes.
        QVERIFY(clickOk());
        // "OK" computes without closing the helix window.
        QVERIFY(helixWindow()->isVisible());
        // Besides the visible fields, the expected texts include the hidden intermediates pi,
        // Text1 and Text2, which HelixSheet::fields() marks as not shown.
        const QStringList expected = {"R=1000",     "ast=15",
                                      "sh=187,5",   "stw=12",
                                      "abr=209,06", "s=41,8",
                                      "uw=180",     "KWL=350,8",
                                      "KWG=10",     "BR=1799,4",
                                      "RL=4495,2",  "pi=3,14159265358979",
                                      "Text1=6",    "Text2=9,56677223350563"};
        QCOMPARE(helixEntries(expected), expected);
        // A successful computation raises no notice window.
        QVERIFY(!f.window(Window::hinweis));

        // The results are handed to the main window, and the fields and labels that carry them
        // become visible.
        QCOMPARE(f.main("txtradius")->text(), QString("1816,25"));
        QCOMPARE(f.main("KWG")->text(), QString("10"));
        QCOMPARE(f.main("kwl")->text(), QString("350,8"));
        QCOMPARE(f.main("rl")->text(), QString("4495,2"));
        for (const char *name : {"KWG", "kwl", "rl"})
            QVERIFY2(f.main(name)->isVisible(), name);
        for (const char *name : {"lbradius", "lbkwg", "lbkwl", "lbrl"})
            QVERIFY2(f.mainLabel(name)->isVisible(), name);

        // The click also opens the infeed dialog with the computed radius locked and the helix
        // radius R shown in "wr".
        QVERIFY(f.window(Window::frmradius));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1816,25"));
        QVERIFY(f.field(Window::frmradius, "radius")->isReadOnly());
        QCOMPARE(f.text(Window::frmradius, "wr"), QString("1000"));
        for (const char *name : {"wr", "labelw", "Label2"})
            QVERIFY2(f.control(Window::frmradius, name)->isVisible(), name);

        // Its OK gives the infeed for the outer bending radius and closes it.
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        QCOMPARE(f.main("txtradius")->text(), QString("1816,25"));
        // Closing the dialog writes its infeed values into the main window and keeps the radius
        // unchanged.
        QCOMPARE(f.main("txts")->text(), QString("10,6"));
        QCOMPARE(f.main("txtdz")->text(), QString("7,6"));
        QVERIFY(!f.window(Window::hinweis));
        // Closing the infeed dialog does not close the helix window.
        QVERIFY(helixWindow());

        // The next opening of the infeed dialog starts from its own state.
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1816,25"));
        // The locked radius and the "wr" controls belong only to the dialog opened from the helix
        // window. Opened from "zustellung", the dialog is editable and hides them.
        QVERIFY(!f.field(Window::frmradius, "radius")->isReadOnly());
        for (const char *name : {"wr", "labelw", "Label2"})
            QVERIFY2(f.control(Window::frmradius, name)->isHidden(), name);
    }

    void flows_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("typed"); // in this order; the cursor stays in the last
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("radius");
        // Radius, rotation and height are common to every row, and leaving them completes nothing.
        const QStringList ruh = {"R=1000", "uw=180", "gh=3000"};
        const QStringList exampleAResult
            = {"ast=15", "sh=187,5", "stw=12", "abr=209,06", "s=41,8", "uw=180", "KWL=350,8"};
        // Leaving "abr" alone wrote "stw=11,25" (see leavingAFieldCompletes), while after "OK" it
        // reads "11,2", so the computation rewrites fields that a completion had already filled.
        QTest::newRow("tread width, OK from abr") << ruh + QStringList{"abr=200"} << QStringList{"stw=11,2",  "ast=16",      "abr=196,03", "sh=176,5",  "uw=179,2",    "s=42,1", "KWL=351,1", "Text1=5,625", "Text2=10,2022972373783"} << "1833,25";
        QTest::newRow("step count, OK from ast") << ruh + QStringList{"ast=15"} << exampleAResult << "1816,25";
        // R is typed last, so the cursor ends in R, whose leaving completes nothing. The results
        // still match example A.
        QTest::newRow("negative step height, OK from R") << QStringList{"ast=15", "sh=-5", "uw=180", "gh=3000", "R=1000"} << QStringList{"Text1=6", "Text2=9,56677223350563"} + exampleAResult << "1816,25";
        // Typed before R, U and H, so that leaving them completes nothing;
        // Text1 and Text2 still hold what leaving T left there.
        QTest::newRow("all of T, S and n given") << QStringList{"abr=300", "sh=150", "ast=10", "uw=180", "gh=3000", "R=1000"} << QStringList{"Text1=90", "Text2=1", "abr=300", "ast=10", "stw=17,3", "sh=272,7", "uw=173",  "s=42,1",  "KWL=351"} << "1833,25";
        // Doubling the twist angle from 10 to 20 doubles the twist length, from 350,8 to 701,6.
        QTest::newRow("twist angle 20") << ruh + QStringList{"KWG=20", "sh=187,5"} << QStringList{"ast=15", "abr=209,06", "s=41,8", "KWG=20", "KWL=701,6"} << "1816,25";
        // clang-format on
    }
    void flows()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, radius);
        QVERIFY(openHelix());
        QVERIFY(typeAll(typed));
        QVERIFY(clickOk());
        QCOMPARE(helixEntries(expected), expected);
        QVERIFY(!f.window(Window::hinweis));
        QCOMPARE(f.main("txtradius")->text(), radius);
        // The main window mirrors the helix window's KWG, KWL and RL exactly, whatever the row.
        QCOMPARE(f.main("KWG")->text(), helixText("KWG"));
        QCOMPARE(f.main("kwl")->text(), helixText("KWL"));
        QCOMPARE(f.main("rl")->text(), helixText("RL"));
        // The infeed dialog shows the same radius that was handed to the main window.
        QCOMPARE(f.text(Window::frmradius, "radius"), radius);
    }

    // Leaving a field runs its completion at once, before "OK".
    void leavingAFieldCompletes_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expected");
        const QStringList ruh = {"R=1000", "uw=180", "gh=3000"};
        QTest::newRow("tread width") << ruh + QStringList{"abr=200"} << QStringList{"stw=11,25", "ast=16", "abr=196,03", "sh=176,47"};
        QTest::newRow("step height") << ruh + QStringList{"sh=187,5"} << QStringList{"ast=15", "sh=187,5", "stw=12", "abr=209,06"};
        QTest::newRow("step count") << ruh + QStringList{"ast=15"} << QStringList{"sh=187,5", "stw=12", "abr=209,06"};
        // clang-format on
    }
    void leavingAFieldCompletes()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        QVERIFY(openHelix());
        QVERIFY(typeAll(typed));
        // The Tab press leaves the field that holds the cursor. No "OK" is involved.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(helixEntries(expected), expected);
        // "s" stays empty because only the computation on "OK" fills it, and no infeed dialog
        // opens yet.
        QCOMPARE(helixText("s"), QString());
        QVERIFY(!f.window(Window::frmradius));
    }

    // A right-click opens the field's context menu over it while the cursor
    // stays in the field: its completion runs only when the field is left.
    void contextMenuIsNoLeaving_data()
    {
        // clang-format off
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("escape"); // or the menu is hidden
        QTest::addColumn<QStringList>("expected");
        const QStringList tread = {"stw=11,25", "ast=16", "abr=196,03", "sh=176,47"};
        const QStringList step = {"ast=15", "sh=187,5", "stw=12", "abr=209,06"};
        const QStringList count = {"sh=187,5", "stw=12", "abr=209,06"};
        QTest::newRow("tread width, Escape") << "abr" << "200" << true << tread;
        QTest::newRow("step height, Escape") << "sh" << "187,5" << true << step;
        QTest::newRow("step count, Escape") << "ast" << "15" << true << count;
        QTest::newRow("tread width, menu hidden") << "abr" << "200" << false << tread;
        QTest::newRow("step height, menu hidden") << "sh" << "187,5" << false << step;
        QTest::newRow("step count, menu hidden") << "ast" << "15" << false << count;
        // clang-format on
    }
    void contextMenuIsNoLeaving()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, escape);
        QFETCH(QStringList, expected);
        QVERIFY(openHelix());
        QVERIFY(typeAll({"R=1000", "uw=180", "gh=3000", field + "=" + value}));
        QLineEdit *box = f.field(Window::FRMWENDEL, field);
        // Puts the caret inside the text with nothing selected. The later check then shows that
        // the focus coming back did not select the text.
        box->setCursorPosition(1);
        // Snapshot of every field, hidden ones included, taken while the cursor is still in the
        // field.
        const QStringList before = helixTexts();

        // The right-click goes through the window, as the platform delivers it.
        QWindow *window = helixWindow()->windowHandle();
        QVERIFY(window);
        // The position is the field's centre in helix window coordinates, because the click is
        // sent to the QWindow, not to the widget.
        QTest::mouseClick(window, Qt::RightButton, {}, box->mapTo(helixWindow(), box->rect().center()));
        // The context menu is the application's active popup while it is open.
        QWidget *menu = QApplication::activePopupWidget();
        QVERIFY(qobject_cast<QMenu *>(menu));
        // Opening the menu must neither run the completion nor change any text.
        QCOMPARE(helixTexts(), before);
        if (escape)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            menu->hide();
        // QTRY_VERIFY retries until the popup is gone, because closing it can take further event
        // processing.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(box->hasFocus());
        QCOMPARE(helixTexts(), before);
        QCOMPARE(box->selectedText(), QString());

        // Only now is the field left, and its completion produces the same texts as a plain Tab
        // would.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(helixEntries(expected), expected);
    }

    void leavingRadiusRotationOrHeightComputesNothing()
    {
        QVERIFY(openHelix());
        QVERIFY(typeAll({"ast=15", "R=1000", "uw=180", "gh=3000"}));
        // Typed into ast and left by a click into R: that completion ran once.
        const QStringList before = helixTexts();
        // Retyping and leaving R, uw, gh and KWG, and uw once more, must leave every field as the
        // snapshot had it: these fields carry no completion.
        QVERIFY(type("R", "1000"));
        QVERIFY(type("uw", "180"));
        QVERIFY(type("gh", "3000"));
        QVERIFY(type("KWG", "10"));
        QVERIFY(type("uw", "180"));
        QCOMPARE(helixTexts(), before);
    }

    void secondClickGivesTheSameTexts()
    {
        QVERIFY(openHelix());
        QVERIFY(typeAll(exampleA()));
        QVERIFY(clickOk());
        const QStringList first = helixTexts();
        // Closes the infeed dialog so that the second click can be seen to open it again.
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        // A different radius in the main window shows whether the second click hands its result
        // over again.
        f.set("txtradius", "999");

        QVERIFY(clickOk()); // "OK" takes the focus again, as the window was left
        QCOMPARE(helixTexts(), first);
        // The second click writes the computed radius back over the 999.
        QCOMPARE(f.main("txtradius")->text(), QString("1816,25"));
        QVERIFY(f.window(Window::frmradius));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1816,25"));
        QVERIFY(f.field(Window::frmradius, "radius")->isReadOnly());

        // And once more, "OK" keeping the focus.
        QCOMPARE(helixWindow()->focusWidget(), f.button(Window::FRMWENDEL, "Command1"));
        QVERIFY(clickOk());
        QCOMPARE(helixTexts(), first);
    }

    void wendelAgainBringsTheWindowBack()
    {
        QVERIFY(openHelix());
        QWidget *w = helixWindow();
        QVERIFY(typeAll(exampleA() + QStringList{"KWG=20"}));
        QVERIFY(clickOk());
        const QStringList texts = helixTexts();
        // With the helix window already open, "wendel" brings back the same window, activates it
        // and keeps its texts, including KWG at 20 instead of the default 10.
        QVERIFY(f.click(Window::Eingang, "wendel"));
        QCOMPARE(helixWindow(), w);
        QCOMPARE(QApplication::activeWindow(), w);
        QCOMPARE(helixTexts(), texts);
        QCOMPARE(helixText("KWG"), QString("20"));
    }

    void neuClosesTheWindowAndReopeningStartsAfresh()
    {
        QVERIFY(openHelix());
        // A QPointer becomes null once the window is deleted, which the raw pointer could not
        // show.
        QPointer<QWidget> w = helixWindow();
        QVERIFY(typeAll(exampleA() + QStringList{"KWG=20"}));
        QVERIFY(clickOk());
        QVERIFY(f.click(Window::frmradius, "Command1"));

        // Eingang's Command1 closes the helix window and clears the hand-over fields in the main
        // window.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(!helixWindow());
        // The window is freed by a deferred delete. Processing those events lets the QPointer show
        // that it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        for (const char *name : {"KWG", "kwl", "rl", "txtradius"})
            QVERIFY2(f.main(name)->text().isEmpty(), name);
        for (const char *name : {"lbkwg", "lbkwl", "lbrl", "lbradius"})
            QVERIFY2(f.mainLabel(name)->isHidden(), name);

        // The master data is cleared too, so "wendel" now reports the missing material and opens
        // nothing.
        QVERIFY(f.click(Window::Eingang, "wendel"));
        QCOMPARE(f.notice(), messages::kNoMaterial);
        QVERIFY(!helixWindow());
        // Reopening gives a fresh window: default texts and the focus in R.
        QVERIFY(openHelix());
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QCOMPARE(helixText(name), QString(name == QLatin1String("KWG") ? "10" : ""));
        QVERIFY(f.field(Window::FRMWENDEL, "R")->hasFocus());
    }

    void endeClosesTheWindow()
    {
        QVERIFY(openHelix());
        QVERIFY(helixWindow());
        // "ende" closes both the helix window and the entry window.
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!helixWindow());
        QVERIFY(!f.window(Window::Eingang));
    }

    // Without a positive R, T, H and n the click computes nothing and hands
    // nothing over; it says what is missing.
    void missingInputs_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expected"); // after the completions
        // With nothing typed, R, abr and stw stay empty and KWG keeps its default.
        QTest::newRow("nothing typed") << QStringList() << QStringList{"R=", "abr=", "stw=", "KWG=10"};
        // Leaving "sh" still completed ast and stw, but without R the click refuses to compute.
        QTest::newRow("R missing") << QStringList{"uw=180", "gh=3000", "sh=187,5"} << QStringList{"R=", "ast=15", "stw=12", "abr=", "Text2=9,56677223350563"};
        QTest::newRow("H missing") << QStringList{"R=1000", "uw=180", "sh=187,5"} << QStringList{"gh=", "ast=", "stw=", "abr="};
        QTest::newRow("T zero, nothing to complete from") << QStringList{"R=1000", "uw=180", "gh=3000", "abr=0"} << QStringList{"abr=0", "ast=", "sh="};
        // Leaving ast at -3 still completes: -1500 fits 3000 / (-3 + 1) and -60 fits 180 / -3. The
        // click then refuses because n is not positive.
        QTest::newRow("n negative") << QStringList{"R=1000", "uw=180", "gh=3000", "abr=200", "sh=150", "ast=-3"} << QStringList{"ast=-3", "sh=-1500", "stw=-60", "abr=-1000"};
        // Text that is not a number counts as missing, yet the completion from "sh" still runs.
        QTest::newRow("R no number") << QStringList{"R=eintausend", "uw=180", "gh=3000", "sh=187,5"} << QStringList{"R=eintausend", "ast=15", "stw=12", "abr="};
        // clang-format on
    }
    void missingInputs()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        QVERIFY(openHelix());
        QVERIFY(typeAll(typed));
        QVERIFY(clickOk());
        // Every row ends with the same notice about missing helix data.
        QCOMPARE(f.notice(), messages::kNoHelixData);
        QCOMPARE(helixEntries(expected), expected);
        // None of the results or hidden intermediates is written when the computation is refused.
        for (const char *name : {"s", "KWL", "pi", "s0", "BR", "RL"})
            QCOMPARE(helixText(name), QString());
        // The window stays open so that the input can be corrected.
        QVERIFY(helixWindow() && helixWindow()->isVisible());
        QVERIFY(!f.window(Window::frmradius));
        for (const char *name : {"txtradius", "KWG", "kwl", "rl"})
            QVERIFY2(f.main(name)->text().isEmpty(), name);
        for (const char *name : {"lbradius", "lbkwg", "lbkwl", "lbrl"})
            QVERIFY2(f.mainLabel(name)->isHidden(), name);
    }

    void emptiedRadiusAfterExampleAHandsNothingOver()
    {
        QVERIFY(openHelix());
        QVERIFY(typeAll(exampleA()));
        QVERIFY(clickOk());
        QVERIFY(f.click(Window::frmradius, "Command1"));
        const QStringList before = helixTexts();
        // The stepwise infeed from the earlier hand-over, which must survive the refused click.
        const QString stepwise = f.main("txts")->text();

        // Emptying R makes the next click a refused one, after example A had already computed
        // once.
        QVERIFY(type("R", ""));
        QVERIFY(clickOk());
        QCOMPARE(f.notice(), messages::kNoHelixData);
        QStringList expected = before;
        // Only R differs from the earlier snapshot. Every other field, including the results,
        // keeps its text.
        expected.replace(0, "R=");
        QCOMPARE(helixTexts(), expected);
        QCOMPARE(helixText("stw"), QString("12"));
        // The main window keeps the values from the earlier computation, and no infeed dialog
        // opens.
        QCOMPARE(f.main("txtradius")->text(), QString("1816,25"));
        QCOMPARE(f.main("txts")->text(), stepwise);
        QVERIFY(!f.window(Window::frmradius));

        // With the radius back the same window computes again.
        QVERIFY(f.click(Window::hinweis, "Command1"));
        QVERIFY(type("R", "1000"));
        QVERIFY(clickOk());
        // With R back at 1000, the computation gives exactly the earlier texts and opens the
        // infeed dialog with the same radius.
        QCOMPARE(helixTexts(), before);
        QVERIFY(f.window(Window::frmradius));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1816,25"));
    }
};

KALMERO_TEST_MAIN(TestFrmWendel)
#include "tst_frmwendel.moc"
