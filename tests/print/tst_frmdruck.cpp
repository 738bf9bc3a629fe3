/*
 * Drives the print sheet through the running program and checks its layout, the rows it copies
 * from the main window, the order-number field, cancelling, and the printed page. Each test starts
 * the program in init, stops it in cleanup, and gets a fresh temporary folder for PDFs and page
 * images. Job values are written into main-window fields through the fixture. The sheet is opened
 * by clicking Command2 on the Eingang window, and its fields are read back by name. Printed output
 * goes to a PDF through printAndUnload, is rasterized by the external pdftoppm tool, and is mapped
 * back to sheet coordinates by finding its light-blue pixels.
 */
#include "print/frmdruck.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"

#include <QDir>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <utility>

namespace look = kalmero::look;

namespace {

// Expected colour of the sheet window and of every frameless row field and its backdrop.
const QColor kSheet = look::panelBlue;
// Prefix of every failure notice; failedPrint and printToAFullDisk append the reason to it.
const QString kFailed = messages::kNotPrinted;

// The main-window fields of a job, in the order they are written: the direct
// infeed first, because writing it rewrites the reading and the radius.
const QList<std::pair<QString, QString>> &job()
{
    // Kept static so that every call returns the same list. The text is compared verbatim later,
    // so the leading space in " 95,5" and the comma decimals must come through the main window and
    // the sheet unchanged.
    static const QList<std::pair<QString, QString>> values = {
        {"txtdz", "-4,2"},     {"txtmat", "33,7"},      {"txtmas", "1.250"},      {"txtrolle", " 95,5"},
        {"txtbruecke", "200"}, {"txtabzug", "12,3456"}, {"txtradius", "1816,25"}, {"txts", "3 x 1,4"},
        {"txtmw", "17,0 mm"},  {"KWG", "10"},           {"kwl", "350,8"},
    };
    return values;
}

// Each copied row of the sheet and the main-window field it comes from.
const QList<std::pair<QString, QString>> &copies()
{
    // Pairs of (sheet field, main-window field). filling_data makes one row per pair, refill
    // compares each pair, and printedPage uses the first names to locate rows. Note that
    // "zustellung" comes from txtdz, not from a field with a similar name.
    static const QList<std::pair<QString, QString>> rows = {
        {"material", "txtmat"}, {"maschine", "txtmas"},  {"werkzeug", "txtrolle"}, {"messwkz", "txtbruecke"},
        {"abzug", "txtabzug"},  {"radius", "txtradius"}, {"zustellung", "txtdz"},  {"swzust", "txts"},
        {"messwert", "txtmw"},  {"verdrehung", "KWG"},   {"verdrlaenge", "kwl"},
    };
    return rows;
}

// The tolerances absorb colour drift from PDF rendering: (190,195,250) passes, while (192,192,240)
// fails on blue.
bool isLightBlue(QRgb c)
{
    return qAbs(qRed(c) - 192) <= 10 && qAbs(qGreen(c) - 192) <= 10 && qBlue(c) >= 245;
}
// Every channel must be at least 245, so light blue, with red near 192, never counts as white.
bool isWhite(QRgb c)
{
    return qRed(c) >= 245 && qGreen(c) >= 245 && qBlue(c) >= 245;
}
// Only pixels with every channel under 110, such as text strokes, count as dark; white and light
// blue never do.
bool isDark(QRgb c)
{
    return qMax(qRed(c), qMax(qGreen(c), qBlue(c))) < 110;
}
// The buttons' faces are shaded lighter than their colour.
bool isRed(QRgb c)
{
    // Red must be at least 200 and at least 80 above both other channels: (230,120,120) passes,
    // (230,160,120) does not.
    return qRed(c) >= 200 && qRed(c) - qMax(qGreen(c), qBlue(c)) >= 80;
}
bool isGreen(QRgb c)
{
    return qGreen(c) >= 200 && qGreen(c) - qMax(qRed(c), qBlue(c)) >= 80;
}

// Types text key by key, umlauts too (QTest::keyClicks takes Latin-1 letters only).
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // The key code is the upper-case Unicode value, which matches Qt::Key_A and similar for
        // letters and maps Ä to Qt::Key_Adiaeresis.
        const auto key = Qt::Key(c.toUpper().unicode());
        // The line edit inserts the event text rather than the key code, so the character itself
        // goes in as text.
        QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
    }
}

// Counts the pixels in area that pass test; an area wholly off the image yields 0.
int countPixels(const QImage &image, const QRect &area, bool (*test)(QRgb))
{
    int n = 0;
    // Clipping first keeps mapped rectangles that overhang the page edge from reading outside the
    // image.
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

// Where a place of the sheet landed on the page image, worked out from the
// light-blue boxes: they are the only light blue on the page.
struct PageMap
{
    // Maps sheet pixels to page pixels as page = offset + sheet × scale; with sx 2 and ox 50,
    // sheet x 10 lands at page x 70.
    double sx = 0, sy = 0, ox = 0, oy = 0;

    QRect toPage(const QRect &r) const
    {
        // toAlignedRect rounds outward, so the page rectangle covers every pixel the sheet
        // rectangle touches.
        return QRectF(ox + r.left() * sx, oy + r.top() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
    }
    QPoint toPage(const QPoint &p) const { return QPointF(ox + p.x() * sx, oy + p.y() * sy).toPoint(); }
};

} // namespace

// The job sheet: its look, its filling from the job, the order number, and
// the printed page, driven through the real windows.
class TestFrmDruck : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    // Created in init and removed in cleanup; it holds sheet.pdf and the page.png made from it.
    std::unique_ptr<QTemporaryDir> m_out;

    // Null once the sheet has been unloaded, which is how the tests check that it is gone.
    kalmero::FrmDruck *sheet() { return f.forms().find<kalmero::FrmDruck>(); }

    // Null when the click on Command2 fails.
    kalmero::FrmDruck *openSheet() { return f.click(Window::Eingang, "Command2") ? sheet() : nullptr; }

    void fillJob()
    {
        // Written in job() order, so the infeed is set before the reading and the radius, which
        // then keep the listed values.
        for (const auto &[name, value] : job())
            f.set(name, value);
    }

    // A click into a field of the sheet, as the operator puts the cursor there.
    [[nodiscard]] bool clickInto(const QString &name)
    {
        QLineEdit *field = f.field(Window::frmdruck, name);
        // The sheet's window is activated first so the mouse click can give the field focus; the
        // caller verifies the result.
        if (!field || !f.activate(field->window()))
            return false;
        QTest::mouseClick(field, Qt::LeftButton);
        return field->hasFocus();
    }

    // The first page of a PDF as an image.
    QImage rasterize(const QString &pdf, int dpi)
    {
        // With -singlefile, pdftoppm writes exactly prefix + ".png", with no page-number suffix.
        const QString prefix = m_out->filePath("page");
        // QProcess::execute returns the tool's exit code, or a negative value when it cannot start
        // or crashes.
        const int rc = QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, prefix});
        if (rc != 0)
            return {};
        // RGB32 gives plain opaque colours for the pixel tests.
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }

    // A helix window with its radius R: the real one when it is registered,
    // otherwise a stand-in with the field the sheet reads.
    [[nodiscard]] bool openHelixWindow(const QString &r)
    {
        // show returns null when no helix form is registered.
        QWidget *helix = f.forms().show(Window::FRMWENDEL);
        if (!helix) {
            // The registered widget carries only a QLineEdit named "R", which is all the sheet
            // reads.
            f.forms().registerForm(Window::FRMWENDEL, [] {
                auto *w = new QWidget;
                auto *field = new QLineEdit(w);
                field->setObjectName("R");
                return w;
            });
            helix = f.forms().show(Window::FRMWENDEL);
        }
        // Looks up "R" the same way whichever widget was shown.
        QLineEdit *field = helix ? helix->findChild<QLineEdit *>("R") : nullptr;
        if (!field)
            return false;
        field->setText(r);
        return true;
    }

private slots:
    void init()
    {
        // A failed start ends the test before anything runs.
        QVERIFY(f.start());
        m_out = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The folder is removed before the program stops.
        m_out.reset();
        f.stop();
    }

    void sheetLook()
    {
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Drucken"));
        QCOMPARE(w->palette().color(QPalette::Window), kSheet);
        QVERIFY(w->autoFillBackground());
        // The sheet offers neither a close button nor a system menu.
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(f.field(Window::frmdruck, "auftrag")->hasFocus());
        // A close request is refused: the window stays visible and sheet() still returns the same
        // instance.
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(sheet(), w);

        // Bridge width "X" deduction on one row; the helix radius "zu erreichen".
        QLabel *sign = w->findChild<QLabel *>("Label13");
        QVERIFY(sign);
        QCOMPARE(sign->text(), QString("X"));
        QVERIFY(sign->font().bold());
        QCOMPARE(sign->font().pointSizeF(), 13.5);
        const QRect messwkz = f.field(Window::frmdruck, "messwkz")->geometry();
        const QRect abzug = f.field(Window::frmdruck, "abzug")->geometry();
        // The bold "X" sits horizontally between the messwkz and abzug fields, and both fields
        // share one top edge.
        QVERIFY(messwkz.right() < sign->x() && sign->geometry().right() < abzug.left());
        // Vertical centres are allowed to differ by up to 2 px.
        QVERIFY(qAbs(sign->geometry().center().y() - messwkz.center().y()) <= 2);
        QCOMPARE(abzug.top(), messwkz.top());
        QLabel *reach = w->findChild<QLabel *>("Label14");
        QVERIFY(reach);
        QCOMPARE(reach->text(), QString("zu erreichen"));
        const QRect spiralrd = f.field(Window::frmdruck, "spiralrd")->geometry();
        QVERIFY(spiralrd.right() < reach->x());
        QVERIFY(qAbs(reach->geometry().center().y() - spiralrd.center().y()) <= 2);

        // The buttons at the lower right, "abbrechen" above "DRUCKEN".
        auto *cancel = qobject_cast<QPushButton *>(f.button(Window::frmdruck, "Command1"));
        auto *print = qobject_cast<QPushButton *>(f.button(Window::frmdruck, "Command2"));
        QVERIFY(cancel && print);
        QCOMPARE(cancel->text(), QString("abbrechen"));
        QCOMPARE(print->text(), QString("DRUCKEN"));
        QCOMPARE(cancel->palette().color(QPalette::Button), look::red);
        QCOMPARE(print->palette().color(QPalette::Button), look::okGreen);
        // The cancel button sits above the print button.
        QVERIFY(cancel->geometry().bottom() < print->y());
        const QRect lastRow = f.field(Window::frmdruck, "verdrlaenge")->geometry();
        // Both buttons lie in the right half of the window, inside it, and below the last row.
        for (QPushButton *b : {cancel, print}) {
            QVERIFY(b->isVisible());
            QVERIFY(b->x() > w->width() / 2);
            QVERIFY(b->geometry().right() < w->width());
            QVERIFY(b->y() > lastRow.bottom());
            QVERIFY(b->geometry().bottom() < w->height());
        }
    }

    void rows_data()
    {
        // clang-format off
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("above");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("editable");
        // Alignment is stored as an int so it can be compared with the masked flags in rows().
        const int right = Qt::AlignRight, left = Qt::AlignLeft;
        QTest::newRow("1 auftrag") << "Auftrag:" << "auftrag" << "" << left << true;
        QTest::newRow("2 material") << "Materialdurchmesser:" << "material" << "auftrag" << right << false;
        QTest::newRow("3 maschine") << "Biegemaschine:" << "maschine" << "material" << right << false;
        QTest::newRow("4 werkzeug") << "Biegewerkzeug:" << "werkzeug" << "maschine" << right << false;
        QTest::newRow("5 messwkz") << "Messwerkzeug:" << "messwkz" << "werkzeug" << right << false;
        // messwkz and abzug share the caption and row 5; both sit below werkzeug, and radius sits
        // below abzug.
        QTest::newRow("5 abzug") << "Messwerkzeug:" << "abzug" << "werkzeug" << right << false;
        QTest::newRow("6 radius") << "Biegeradius:" << "radius" << "abzug" << right << false;
        // Only auftrag, spiralrd and swzust may be edited by the operator.
        QTest::newRow("7 spiralrd") << "um Wendelradius von" << "spiralrd" << "radius" << right << true;
        QTest::newRow("8 zustellung") << "Zustellung:" << "zustellung" << "spiralrd" << right << false;
        QTest::newRow("9 swzust") << "schrittweise Zustellung" << "swzust" << "zustellung" << left << true;
        QTest::newRow("10 messwert") << "Messwert:" << "messwert" << "swzust" << right << false;
        QTest::newRow("11 verdrehung") << "Rohrverdrehung Grad:" << "verdrehung" << "messwert" << right << false;
        QTest::newRow("12 verdrlaenge") << "Rohrverdrehung mm.:" << "verdrlaenge" << "verdrehung" << right << false;
        // clang-format on
    }
    void rows()
    {
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(QString, above);
        QFETCH(int, alignment);
        QFETCH(bool, editable);
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        QLineEdit *box = f.field(Window::frmdruck, field);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        // Only the horizontal bits are compared, because the field may carry vertical alignment
        // too.
        QCOMPARE(int(box->alignment() & Qt::AlignHorizontal_Mask), alignment);
        QCOMPARE(box->isReadOnly(), !editable);

        QLabel *label = nullptr;
        // The last label with the caption wins, so messwkz and abzug both find the one
        // "Messwerkzeug:" label.
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text() == caption)
                label = l;
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QVERIFY(label->geometry().right() < box->x());
        QVERIFY(qAbs(label->geometry().center().y() - box->geometry().center().y()) <= 2);
        // Only "schrittweise Zustellung" has a background of its own.
        const bool ownBackground = caption == "schrittweise Zustellung";
        QCOMPARE(label->autoFillBackground(), ownBackground);
        if (ownBackground)
            QCOMPARE(label->palette().color(label->backgroundRole()), kSheet);

        // Only auftrag has no row above it.
        if (!above.isEmpty())
            QVERIFY(f.field(Window::frmdruck, above)->geometry().bottom() < box->y());

        // auftrag is a framed white box limited to 20 characters and empty at opening; every other
        // row is frameless and painted in the sheet colour.
        if (field == "auftrag") {
            QVERIFY(box->hasFrame());
            QCOMPARE(box->palette().color(QPalette::Base), look::white);
            QCOMPARE(box->maxLength(), 20);
            QVERIFY(box->text().isEmpty());
        } else {
            QVERIFY(!box->hasFrame());
            QVERIFY(box->autoFillBackground());
            QCOMPARE(box->palette().color(QPalette::Base), kSheet);
        }
    }

    void filling_data()
    {
        // clang-format off
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("source");
        for (const auto &[field, source] : copies())
            QTest::newRow(qPrintable(field)) << field << source;
        // clang-format on
    }
    void filling()
    {
        QFETCH(QString, field);
        QFETCH(QString, source);
        // Fills the whole job, so each data row checks one copy against a fully filled main
        // window.
        fillJob();
        // The main window shows the twist only after a helix; the sheet
        // copies hidden fields all the same.
        QVERIFY(f.main("KWG")->isHidden());
        QVERIFY(f.main("kwl")->isHidden());
        // Finds the value written into this row's source field.
        const auto value = std::find_if(job().begin(), job().end(), [&](const auto &v) { return v.first == source; });
        QVERIFY(value != job().end());
        // The main window still holds the exact text, which proves the write order kept it.
        QCOMPARE(f.main(source)->text(), value->second);
        QVERIFY(openSheet());
        QCOMPARE(f.text(Window::frmdruck, field), value->second);
        // The order number is never filled from the job.
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString());
    }

    void emptyJobGivesEmptyRows()
    {
        // With no job and no helix window, every copied row and the helix radius open empty.
        QVERIFY(openSheet());
        for (const auto &copy : copies())
            QVERIFY2(f.text(Window::frmdruck, copy.first).isEmpty(), qPrintable(copy.first));
        QVERIFY(f.text(Window::frmdruck, "spiralrd").isEmpty());
    }

    // Edits on the sheet and changes on the main window stay as they are
    // until the focus comes back to `auftrag`, which copies the job afresh.
    void refill_data()
    {
        // clang-format off
        QTest::addColumn<QString>("editField");
        QTest::addColumn<QString>("editText");
        QTest::addColumn<QString>("mainField");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<bool>("neu");
        // Rows with empty mainField change nothing on the main window; rows with empty editText
        // only move the focus into editField.
        QTest::newRow("swzust typed over") << "swzust" << "von Hand" << "" << "" << false;
        QTest::newRow("spiralrd typed over") << "spiralrd" << "1200" << "" << "" << false;
        QTest::newRow("material changed on the main window") << "swzust" << "" << "txtmat" << "40" << false;
        QTest::newRow("stepwise infeed changed after swzust typed over") << "swzust" << "von Hand" << "txts" << "2 x 2,1" << false;
        QTest::newRow("NEU on the main window") << "spiralrd" << "1200" << "" << "" << true;
        // clang-format on
    }
    void refill()
    {
        QFETCH(QString, editField);
        QFETCH(QString, editText);
        QFETCH(QString, mainField);
        QFETCH(QString, mainText);
        QFETCH(bool, neu);
        fillJob();
        QWidget *w = openSheet();
        QVERIFY(w);
        // The order number is typed first, so the final check can show it survives the refill.
        QTest::keyClicks(f.field(Window::frmdruck, "auftrag"), "A-17");

        // Entering any field other than auftrag must not refill the sheet.
        QVERIFY(clickInto(editField));
        if (!editText.isEmpty()) {
            // Selecting all first makes the typing replace the copied text.
            f.field(Window::frmdruck, editField)->selectAll();
            QTest::keyClicks(f.field(Window::frmdruck, editField), editText);
        }
        // Snapshot of every row after the edits, before the main window changes.
        QMap<QString, QString> before;
        for (const auto &copy : copies())
            before.insert(copy.first, f.text(Window::frmdruck, copy.first));
        before.insert("spiralrd", f.text(Window::frmdruck, "spiralrd"));

        // Changes are made on the main window while the sheet is inactive.
        QVERIFY(f.activate(&f.eingang()));
        if (!mainField.isEmpty())
            f.set(mainField, mainText);
        // Command1 on the Eingang window is the NEU button, which clears the job.
        if (neu)
            QVERIFY(f.click(Window::Eingang, "Command1"));
        // Merely activating the sheet again leaves every row as in the snapshot.
        QVERIFY(f.activate(w));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(f.text(Window::frmdruck, it.key()), it.value());
        if (!editText.isEmpty())
            QCOMPARE(f.text(Window::frmdruck, editField), editText);

        // Focus entering auftrag recopies each row from the main window's current text, empties
        // spiralrd (no helix window here), and keeps the typed order number.
        QVERIFY(clickInto("auftrag"));
        for (const auto &[field, source] : copies())
            QCOMPARE(f.text(Window::frmdruck, field), f.main(source)->text());
        QCOMPARE(f.text(Window::frmdruck, "spiralrd"), QString());
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString("A-17"));
        // After NEU the recopied material row is empty.
        if (neu)
            QVERIFY(f.text(Window::frmdruck, "material").isEmpty());
    }

    void helixRadius_data()
    {
        // clang-format off
        QTest::addColumn<bool>("helixOpen");
        QTest::addColumn<QString>("r");
        QTest::addColumn<bool>("neuAfterOpening");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no helix window") << false << "" << false << "";
        QTest::newRow("helix window open") << true << "1000" << false << "1000";
        QTest::newRow("helix window open, radius with decimals") << true << "987,65" << false << "987,65";
        QTest::newRow("helix window open without radius") << true << "" << false << "";
        QTest::newRow("helix window closed by NEU") << true << "1000" << true << "";
        // clang-format on
    }
    void helixRadius()
    {
        QFETCH(bool, helixOpen);
        QFETCH(QString, r);
        QFETCH(bool, neuAfterOpening);
        QFETCH(QString, expected);
        if (helixOpen)
            QVERIFY(openHelixWindow(r));
        // The sheet reads R from the helix window when it opens.
        QVERIFY(openSheet());
        if (neuAfterOpening) {
            // The radius was copied at opening, before NEU.
            QCOMPARE(f.text(Window::frmdruck, "spiralrd"), r);
            QVERIFY(f.click(Window::Eingang, "Command1"));
            // Focus leaves auftrag and comes back into it, which triggers the refill.
            QVERIFY(clickInto("swzust"));
            QVERIFY(clickInto("auftrag"));
        }
        QCOMPARE(f.text(Window::frmdruck, "spiralrd"), expected);
        // Reading the radius never opens the helix window.
        if (!helixOpen || neuAfterOpening)
            QVERIFY(!f.window(Window::FRMWENDEL));
    }

    void orderNumberLimit_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("20 characters") << "ABCDEFGHIJ0123456789" << "ABCDEFGHIJ0123456789";
        QTest::newRow("25 characters") << "ABCDEFGHIJ0123456789KLMNO" << "ABCDEFGHIJ0123456789";
        // 23 characters are typed and the first 20 are kept, so each umlaut and ß uses one of the
        // 20.
        QTest::newRow("umlauts count as one character each") << QString("ÄÖÜäöüß-ÄÖÜäöüß-ÄÖÜäöüß") << QString("ÄÖÜäöüß-ÄÖÜäöüß-ÄÖÜä");
        QTest::newRow("short") << "4711" << "4711";
        // clang-format on
    }
    void orderNumberLimit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QVERIFY(openSheet());
        QLineEdit *auftrag = f.field(Window::frmdruck, "auftrag");
        // auftrag has the focus on opening, so typing goes straight into it.
        QVERIFY(auftrag->hasFocus());
        type(auftrag, typed);
        QCOMPARE(auftrag->text(), kept);
    }

    void openingAgainKeepsTheSheet()
    {
        QWidget *w = openSheet();
        QTest::keyClicks(f.field(Window::frmdruck, "auftrag"), "4711");
        // A main-window change made while the sheet is open must not reach it on reopening.
        f.set("txtmat", "40");
        // Opening again returns the same instance, keeps the typed order number, and makes the
        // sheet active again.
        QCOMPARE(openSheet(), w);
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString("4711"));
        QVERIFY(w->isActiveWindow());
    }

    void abbrechen()
    {
        fillJob();
        QVERIFY(openSheet());
        QTest::keyClicks(f.field(Window::frmdruck, "auftrag"), "4711");
        // The spy is attached before the click so it catches the single unload.
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::frmdruck, "Command1"));
        QVERIFY(!sheet());
        QCOMPARE(unloaded.count(), 1);
        // The unload signal carries the Window value of the sheet.
        QCOMPARE(windowName(unloaded.first().first().value<Window>()), QString("frmdruck"));
        QCOMPARE(QApplication::activeWindow(), &f.eingang());
        // Cancelling raises no notice window.
        QVERIFY(!f.window(Window::hinweis));
        // The order number is stored nowhere.
        QVERIFY(openSheet());
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString());
        // The reopened sheet copies the job afresh, so material shows the job value again.
        QCOMPARE(f.text(Window::frmdruck, "material"), QString("33,7"));
    }

    void cancelInThePrinterDialog()
    {
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        QTest::keyClicks(f.field(Window::frmdruck, "auftrag"), "4711");
        QAbstractButton *print = f.button(Window::frmdruck, "Command2");
        QVERIFY(f.activate(w));

        bool sawDialog = false;
        QString title;
        // Starts true so that the test fails if the dialog is never inspected.
        bool pageRange = true;
        // The zero timer is queued before the click; it fires inside the dialog's modal loop,
        // while the click is still blocked in it, and inspects and rejects the dialog.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            title = dialog->windowTitle();
            pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            dialog->reject();
        });
        QTest::mouseClick(print, Qt::LeftButton);

        QVERIFY(sawDialog);
        QCOMPARE(title, QString("Drucken"));
        // The print dialog offers no page range.
        QVERIFY(!pageRange);
        // Cancelling the dialog still unloads the sheet without a notice, and the order number is
        // not kept for the next opening.
        QVERIFY(!sheet());
        QVERIFY(!f.window(Window::hinweis));
        QVERIFY(openSheet());
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString());
    }

    void printedPage_data()
    {
        // clang-format off
        QTest::addColumn<bool>("withJob");
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<QString>("swzustByHand");
        QTest::newRow("full job with order number") << true << "A-4711" << "";
        QTest::newRow("empty job with order number") << false << "A-4711" << "";
        QTest::newRow("full job, focus in the empty order number") << true << "" << "";
        // The hand-typed swzust row must appear on the page even with an empty job.
        QTest::newRow("empty job, swzust typed, then DRUCKEN focused") << false << "" << "2 x 3";
        // clang-format on
    }
    void printedPage()
    {
        QFETCH(bool, withJob);
        QFETCH(QString, orderNumber);
        QFETCH(QString, swzustByHand);
        if (withJob)
            fillJob();
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        // Typing an empty order number changes nothing.
        QTest::keyClicks(f.field(Window::frmdruck, "auftrag"), orderNumber);
        if (!swzustByHand.isEmpty()) {
            QVERIFY(clickInto("swzust"));
            QTest::keyClicks(f.field(Window::frmdruck, "swzust"), swzustByHand);
            // As the click on "DRUCKEN" leaves it: the button that disappears
            // from the page holds the focus.
            f.button(Window::frmdruck, "Command2")->setFocus(Qt::MouseFocusReason);
        }

        // Places on the sheet, taken before the sheet is gone.
        QMap<QString, QRect> places;
        // Bounding box of every light-blue area on the sheet: all frameless rows plus Label9; it
        // is later matched against the light blue on the page.
        QRect blue;
        for (const auto &copy : copies()) {
            places.insert(copy.first, f.field(Window::frmdruck, copy.first)->geometry());
            blue |= places.value(copy.first);
        }
        places.insert("spiralrd", f.field(Window::frmdruck, "spiralrd")->geometry());
        blue |= places.value("spiralrd");
        const QRect label9 = w->findChild<QLabel *>("Label9")->geometry();
        blue |= label9;
        const QRect auftrag = f.field(Window::frmdruck, "auftrag")->geometry();
        const QRect label1 = w->findChild<QLabel *>("Label1")->geometry();
        // The whole sheet's size, used to check where the sheet lands on the page.
        const QSize size = w->size();

        const QString pdf = m_out->filePath("sheet.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Prints straight to the PDF without a dialog; the sheet is unloaded afterwards.
        w->printAndUnload(printer);
        QVERIFY(!sheet());
        // An empty notice means the print succeeded.
        QCOMPARE(f.notice(), QString());

        // Rendered at 100 dpi; the tolerances below are set for this resolution.
        const QImage page = rasterize(pdf, 100);
        QVERIFY(!page.isNull());
        // No red or green pixels means neither button was printed.
        QCOMPARE(countPixels(page, page.rect(), isRed) + countPixels(page, page.rect(), isGreen), 0);

        // More than half of the page must be white paper.
        QVERIFY(countPixels(page, page.rect(), isWhite) > page.width() * page.height() / 2);
        QRect pageBlue;
        // Bounding box of all light-blue pixels on the page.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (isLightBlue(page.pixel(x, y)))
                    pageBlue |= QRect(x, y, 1, 1);
        // The box stays invalid when no light blue was printed.
        QVERIFY(pageBlue.isValid());
        PageMap map;
        // Scale is the ratio of the two blue boxes. For example, a sheet box 400 px wide with left
        // 30, against a page box 800 px wide with left 120, gives sx 2 and ox = 120 − 30 × 2 = 60.
        map.sx = double(pageBlue.width()) / blue.width();
        map.sy = double(pageBlue.height()) / blue.height();
        map.ox = pageBlue.left() - blue.left() * map.sx;
        map.oy = pageBlue.top() - blue.top() * map.sy;
        // Scaled with its shape kept, to fit the page.
        QVERIFY2(qAbs(map.sx - map.sy) / map.sx < 0.02, qPrintable(QString("%1 %2").arg(map.sx).arg(map.sy)));
        const QRect onPage = map.toPage(QRect(QPoint(), size));
        // One pixel of rounding is allowed at each edge.
        QVERIFY(page.rect().adjusted(-1, -1, 1, 1).contains(onPage));
        // The sheet fills more than 80 % of the page width or height.
        QVERIFY(onPage.width() > page.width() * 0.8 || onPage.height() > page.height() * 0.8);

        // White paper around and between the rows, the page's corners included.
        for (const QPoint &p : {QPoint(0, 0), QPoint(page.width() - 1, page.height() - 1)})
            QVERIFY(isWhite(page.pixel(p)));
        // Points 6 sheet pixels in from two corners, and one between the material and maschine
        // rows.
        for (const QPoint &sheetPoint : {QPoint(6, 6), QPoint(size.width() - 6, size.height() - 6),
                                         QPoint(6, (places["material"].bottom() + places["maschine"].top()) / 2)})
            QVERIFY(isWhite(page.pixel(map.toPage(sheetPoint))));
        // "schrittweise Zustellung" keeps its light blue behind the words.
        QVERIFY(isLightBlue(page.pixel(map.toPage(QPoint(label9.right() - 3, label9.center().y())))));

        // Label1 prints dark caption text.
        QVERIFY(countPixels(page, map.toPage(label1), isDark) > 0);
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            // Inset by 2 px so that antialiased edges do not count.
            const QRect inner = map.toPage(it.value()).adjusted(2, 2, -2, -2);
            // swzust has text when the job was filled or it was typed by hand; spiralrd never has
            // text without a helix window; every other row has text only with a job.
            const bool hasValue
                = it.key() == "swzust" ? withJob || !swzustByHand.isEmpty() : withJob && it.key() != "spiralrd";
            QVERIFY2((countPixels(page, inner, isDark) > 0) == hasValue, qPrintable(it.key()));
            // Light blue covers more than half of each row box even with text on it.
            QVERIFY2(countPixels(page, inner, isLightBlue) > inner.width() * inner.height() / 2, qPrintable(it.key()));
        }
        // The order number, and no text cursor where the focus was.
        const QRect auftragInside = map.toPage(auftrag).adjusted(4, 4, -4, -4);
        QCOMPARE(countPixels(page, auftragInside, isDark) > 0, !orderNumber.isEmpty());
        // The auftrag box prints with none of the light-blue fill the other rows have.
        QCOMPARE(countPixels(page, auftragInside, isLightBlue), 0);
    }

    // A print that cannot reach a printer closes the sheet as a print does,
    // and says so.
    void failedPrint_data()
    {
        // clang-format off
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<QString>("reason");
        // An empty file name means nothing to print on; the notice is then kFailed alone.
        QTest::newRow("no printer to print on")     << ""                  << "";
        // $OUT is replaced by the temporary folder's path before comparing.
        QTest::newRow("folder that does not exist") << "missing/sheet.pdf" << " Die Datei kann nicht geschrieben werden (der Ordner „$OUT/missing“ ist nicht vorhanden).";
        QTest::newRow("a folder instead of a file") << "."                 << " Die Datei kann nicht geschrieben werden (das ist ein Ordner, keine Datei).";
        // clang-format on
    }
    void failedPrint()
    {
        QFETCH(QString, outputFile);
        QFETCH(QString, reason);
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Paths are made inside the temporary folder, so "." names that folder itself.
        printer.setOutputFileName(outputFile.isEmpty() ? QString() : m_out->filePath(outputFile));
        w->printAndUnload(printer);
        QVERIFY(!sheet());
        QCOMPARE(f.notice(), kFailed + reason.replace("$OUT", m_out->path()));
        // The failed print must not create the missing folder.
        QVERIFY(!QFile::exists(m_out->filePath("missing")));
    }

    // Printed to a file on a disk that takes no more (a file size limit,
    // which the kernel enforces as it does a full disk): an earlier sheet of
    // that name stays whole, nothing is counted as printed, and the notice
    // says why.
    void printToAFullDisk()
    {
        const QString pdf = m_out->filePath("sheet.pdf");
        kalmero::FrmDruck *w = openSheet();
        QVERIFY(w);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            w->printAndUnload(printer);
        }
        QCOMPARE(f.notice(), QString());
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray whole = earlier.readAll();
        earlier.close();
        // The first print wrote a complete PDF.
        QVERIFY(whole.startsWith("%PDF"));

        w = openSheet();
        QVERIFY(w);
        int printed = 0;
        // Counts printed signals from the second sheet, which must send none.
        connect(w, &kalmero::FrmDruck::printed, this, [&printed] { ++printed; });
        struct rlimit before = {};
        // The current file size limit is saved so it can be restored.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // With SIGXFSZ ignored, a write over the limit fails with an error instead of ending the
        // process.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        // The limit is 100 bytes below the earlier file's size, so a sheet of that size cannot be
        // written in full.
        limited.rlim_cur = rlim_t(whole.size() - 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            w->printAndUnload(printer);
        }
        // The limit and the signal handler are restored before any check that could end the test
        // early.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        QVERIFY(!sheet());
        QCOMPARE(printed, 0);
        QCOMPARE(f.notice(),
                 kFailed
                     + " Die Datei kann nicht geschrieben werden (die Datei wird zu groß für den "
                       "Datenträger); die frühere Datei bleibt unverändert.");
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        // The earlier file is byte for byte unchanged.
        QCOMPARE(earlier.readAll(), whole);
        // No hidden file matching the pattern is left in the folder.
        QCOMPARE(QDir(m_out->path()).entryList({".*kalmero-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
};

// Expands to the test runner's main for TestFrmDruck; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
KALMERO_TEST_MAIN(TestFrmDruck)
#include "tst_frmdruck.moc"
