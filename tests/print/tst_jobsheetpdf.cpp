#include "journal/journal.h"
#include "masterdata/server.h"
#include "print/frmdruck.h"
#include "print/jobsheetpdf.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>

#include <sys/resource.h>

// "Als PDF speichern…" on the job sheet: a real A4 page whose text is text
// (pdftotext finds every value), with the sketch, the order's measurements
// and room for a signature; proposed in the documents folder under the
// order's name and the date, the folder remembered.
class TestJobSheetPdf : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;

    QString documents() const { return m_home->path() + "/Documents"; }

    // Machine 400, roll 80, tube 40, bridge 300, infeed for 1000, a reading
    // 10,5 evaluated; the order typed on the main window.
    [[nodiscard]] bool fullJob(const QString &order)
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.mainLabel("lbbruecke")->show();
        f.set("txtabzug", "0");
        return f.typeOver(Window::Eingang, "txtauftrag", order) && f.runInfeed("1000")
            && f.typeOver(Window::Eingang, "txtmw", "10,5") && f.click(Window::Eingang, "radius");
    }

    // Clicks "Als PDF speichern…", answers the file dialog with the name (an
    // empty name cancels) and waits for the sheet to say how it went. The
    // name the dialog proposed goes to proposed.
    [[nodiscard]] bool saveAs(const QString &name, QString *proposed = nullptr)
    {
        auto *sheet = qobject_cast<kalmero::FrmDruck *>(f.window(Window::frmdruck));
        if (!sheet)
            return false;
        QSignalSpy saved(sheet, &kalmero::FrmDruck::pdfSaved);
        bool sawDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            if (proposed)
                *proposed = QDir(dialog->directory()).filePath(dialog->findChild<QLineEdit *>("fileNameEdit")->text());
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            QLineEdit *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(f.button(Window::frmdruck, "pdf"), Qt::LeftButton);
        if (!sawDialog)
            return false;
        return name.isEmpty() || saved.wait(20000);
    }

    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(20000);
        // Ligatures the font sets ("ﬀ") read as their letters.
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }

    static QString pdfInfo(const QString &file)
    {
        QProcess p;
        p.start("pdfinfo", {file});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QDir().mkpath(documents());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home->path().toLocal8Bit());
        // No folder remembered by an earlier test (one that saved to /proc
        // would have the file dialog read the files there).
        QFile::remove(kalmero::settingsFile());
        QVERIFY(f.start());
    }
    void cleanup()
    {
        f.stop();
        qputenv("HOME", m_oldHome);
        m_home.reset();
    }

    void everyValueIsText()
    {
        QVERIFY(fullJob("4711"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QString proposed;
        QVERIFY(saveAs(documents() + "/zettel.pdf", &proposed));
        QCOMPARE(proposed, documents() + "/Auftrag 4711 " + QDate::currentDate().toString(Qt::ISODate) + ".pdf");
        QCOMPARE(f.text(Window::frmdruck, "lbpdf"), "Gespeichert: " + documents() + "/zettel.pdf");
        // The sheet stays open for printing too.
        QVERIFY(f.window(Window::frmdruck));

        const QString text = pdfText(documents() + "/zettel.pdf");
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        const QString simple = text.simplified();
        for (const QString &expected :
             {QString("Auftragszettel"), QString("Auftrag: 4711"), QDate::currentDate().toString("dd.MM.yyyy"),
              QString("Materialdurchmesser 40 mm"), QString("Abstand der Wellen 400 mm"),
              QString("Radius der Walzen 80 mm"), QString("Breite der Messbrücke 300 mm"),
              QString("Biegeradius (aussen) 1000 mm"), QString("Direkte Zustellung 13,4 mm"),
              QString("Schrittweise Zustellung 18,7 mm"), QString("Messwert nach Abzug 10,5 mm"),
              QString("Radius bei Messwert " + f.main("txtar")->text() + " mm"),
              QString("Zustellung korrigieren um " + f.main("txtzuko")->text() + " mm"),
              // The sketch's own labels are text too.
              QString("a = 400"), QString("R = 1000"), QString("Messungen zu diesem Auftrag"), QString("Unterschrift")})
            QVERIFY2(simple.contains(expected), qPrintable(expected + " not in:\n" + text));
        const QString info = pdfInfo(documents() + "/zettel.pdf");
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Auftragszettel, Auftrag 4711")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Creator:\\s+Kalmero")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")), qPrintable(info));
    }

    // The order's measurements from the journal stand on the sheet; another
    // order's do not.
    void measurementsOfTheOrder()
    {
        QVERIFY(fullJob("4711"));
        QVERIFY(f.typeOver(Window::Eingang, "txtmw", "12"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        const QString secondRadius = f.main("txtar")->text();
        QVERIFY(f.typeOver(Window::Eingang, "txtauftrag", "4712"));
        QVERIFY(f.typeOver(Window::Eingang, "txtmw", "13"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        QVERIFY(f.typeOver(Window::Eingang, "txtauftrag", "4711"));
        f.program().journal().waitForIdle();

        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs(documents() + "/messungen.pdf"));
        const QString text = pdfText(documents() + "/messungen.pdf").simplified();
        QVERIFY2(
            text.contains("Messungen zu diesem Auftrag Zeit Messwert (abgelesen) mm erreichter Radius mm Korrektur mm"),
            qPrintable(text));
        const QString measurements = text.section("Messungen zu diesem Auftrag", 1);
        QVERIFY2(measurements.contains(" 10,5 1116,68 1,4 "), qPrintable(text));
        QVERIFY2(measurements.contains(" 12 " + secondRadius + " "), qPrintable(text));
        // The reading 13 belongs to order 4712.
        QVERIFY2(!measurements.contains("911,88"), qPrintable(text));
    }

    // Each reading on the sheet says which it is: the reading as taken and
    // the reading less the bridge's deduction among the values, the reading
    // expected for the radius in the sketch, the readings taken in the
    // table of measurements; none is a bare "Messwert".
    void eachReadingIsNamed()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.mainLabel("lbbruecke")->show();
        f.set("txtabzug", "0,5");
        f.mainLabel("lbabzug")->show();
        QVERIFY(f.typeOver(Window::Eingang, "txtauftrag", "4711"));
        QVERIFY(f.runInfeed("1000"));
        const QString expected = f.main("txtmw")->text();
        QVERIFY(!expected.isEmpty());
        QVERIFY(f.typeOver(Window::Eingang, "txtmw", "12,35"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        QCOMPARE(f.main("txtmw")->text(), QString("11,85"));
        f.program().journal().waitForIdle();

        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs(documents() + "/messwerte.pdf"));
        const QString text = pdfText(documents() + "/messwerte.pdf").simplified();
        for (const QString &named : {QString("Messwert (abgelesen) 12,35 mm"), QString("Messwert nach Abzug 11,85 mm"),
                                     QString("erwarteter Messwert " + expected), QString("Messwert (abgelesen) mm")})
            QVERIFY2(text.contains(named), qPrintable(named + " not in:\n" + text));
        QVERIFY2(text.section("Messungen zu diesem Auftrag", 1).contains(" 12,35 "), qPrintable(text));
        // "Radius bei Messwert" names the radius the reading gives.
        static const QRegularExpression bare("(?<!erwarteter )(?<!bei )Messwert(?! \\(abgelesen\\)| nach Abzug)");
        QVERIFY2(!bare.match(text).hasMatch(), qPrintable(text));
    }

    // Without an evaluation the measured-value field holds the reading
    // expected for the radius, and the sheet names it so.
    void expectedReadingIsNamed()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.mainLabel("lbbruecke")->show();
        f.set("txtabzug", "0");
        QVERIFY(f.runInfeed("1000"));
        const QString expected = f.main("txtmw")->text();
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs(documents() + "/erwartet.pdf"));
        const QString text = pdfText(documents() + "/erwartet.pdf").simplified();
        QVERIFY2(text.contains("erwarteter Messwert " + expected + " mm"), qPrintable(text));
        QVERIFY2(!text.contains("Messwert (abgelesen) " + expected), qPrintable(text));
    }

    // What the springback window knows of the job stands on the sheet: the
    // grade, the section's wall and the infeed set for the part measured.
    void springbackValuesStandOnTheSheet()
    {
        f.fillMasterData("48,3", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        f.mainLabel("lbbruecke")->show();
        QVERIFY(f.runInfeed("1000"));
        QVERIFY(f.open(Window::Eingang, "rueckfederung", Window::frmrueck));
        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst) && f.settled());
        QVERIFY(f.click(Window::frmwst, "Command1"));
        const QString grade = f.text(Window::frmrueck, "txtwerkstoff");
        QVERIFY(!grade.isEmpty());
        QVERIFY(f.typeOver(Window::frmrueck, "txtwand", "2,6"));
        QVERIFY(f.typeOver(Window::frmrueck, "txteingestellt", "14,2"));
        QVERIFY(f.typeOver(Window::Eingang, "txtmw", "11"));
        QVERIFY(f.click(Window::Eingang, "radius"));

        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs(documents() + "/rueckfederung.pdf"));
        const QString text = pdfText(documents() + "/rueckfederung.pdf").simplified();
        for (const QString &expected : {"Werkstoff " + grade, QString("Querschnitt Rundrohr"),
                                        QString("Wanddicke 2,6 mm"), QString("eingestellte Zustellung 14,2 mm")})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
    }

    // On paper the sketch stands on a white ground: the screen's blue
    // ground fills no part of the page.
    void sketchOnWhiteGround()
    {
        QVERIFY(fullJob("4711"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs(documents() + "/papier.pdf"));
        QTemporaryDir dir;
        QCOMPARE(
            QProcess::execute("pdftoppm",
                              {"-r", "40", "-png", "-singlefile", documents() + "/papier.pdf", dir.filePath("seite")}),
            0);
        const QImage page = QImage(dir.filePath("seite.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        const QColor blue = kalmero::look::panelBlue;
        qsizetype groundBlue = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                if (qAbs(qRed(c) - blue.red()) <= 3 && qAbs(qGreen(c) - blue.green()) <= 3
                    && qAbs(qBlue(c) - blue.blue()) <= 3)
                    ++groundBlue;
            }
        // Some light-blue pixels may stand where the tube's edge is smoothed;
        // the ground would be a tenth of the page.
        QVERIFY2(
            groundBlue < page.width() * page.height() / 1000,
            qPrintable(
                QString("%1 of %2 pixels in the screen's blue").arg(groundBlue).arg(page.width() * page.height())));
    }

    void folderIsRemembered()
    {
        QVERIFY(fullJob("A-17"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        const QString elsewhere = m_home->path() + "/Auftraege";
        QVERIFY(QDir().mkpath(elsewhere));
        // A name without its ending gets ".pdf".
        QVERIFY(saveAs(elsewhere + "/Blatt"));
        QVERIFY(QFileInfo::exists(elsewhere + "/Blatt.pdf"));
        f.forms().unload(Window::frmdruck);

        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QString proposed;
        QVERIFY(saveAs(QString(), &proposed));
        QCOMPARE(proposed, elsewhere + "/Auftrag A-17 " + QDate::currentDate().toString(Qt::ISODate) + ".pdf");
    }

    void printToFileIsProposedAsWell()
    {
        QVERIFY(fullJob("4711"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QString proposed;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *name = dialog->findChild<QLineEdit *>("filename"))
                proposed = name->text();
            dialog->reject();
        });
        QTest::mouseClick(f.button(Window::frmdruck, "Command2"), Qt::LeftButton);
        QCOMPARE(proposed, documents() + "/Auftrag 4711 " + QDate::currentDate().toString(Qt::ISODate) + ".pdf");
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("order") << "4711" << "Auftrag 4711 2026-12-14.pdf";
        QTest::newRow("no order") << "" << "Auftragszettel 2026-12-14.pdf";
        QTest::newRow("blanks only") << "   " << "Auftragszettel 2026-12-14.pdf";
        QTest::newRow("a path in the order") << "../../etc/x" << "Auftrag -..-etc-x 2026-12-14.pdf";
        QTest::newRow("a leading dot") << ".versteckt" << "Auftrag versteckt 2026-12-14.pdf";
        QTest::newRow("a line break") << "47\n11" << "Auftrag 47 11 2026-12-14.pdf";
        QTest::newRow("umlauts stay") << "Geländer Süd" << "Auftrag Geländer Süd 2026-12-14.pdf";
        // clang-format on
    }
    void proposedName()
    {
        QFETCH(QString, order);
        QFETCH(QString, name);
        QCOMPARE(kalmero::proposedSheetFileName(order, QDate(2026, 12, 14)), name);
    }

    // A folder that takes no file: the sheet says why, and nothing was
    // reported as saved. (The file is written whole or not at all, as every
    // file the program writes; that is tested where it is written.)
    void notSavedIsTold()
    {
        QVERIFY(fullJob("4711"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QVERIFY(saveAs("/proc/Auftragszettel.pdf"));
        QVERIFY2(f.text(Window::frmdruck, "lbpdf").startsWith("Nicht gespeichert: "),
                 qPrintable(f.text(Window::frmdruck, "lbpdf")));
    }

    // A sheet saved over an earlier one that the disk refuses part of the way
    // (a file size limit, as a full disk refuses): the earlier sheet stays as
    // it was, nothing is left beside it, and the sheet says why.
    void anEarlierSheetStaysWhenTheWriteFails_data()
    {
        QTest::addColumn<int>("cutAt");
        // clang-format off
        QTest::newRow("refused after the first kilobyte") << 1024;
        QTest::newRow("refused in the last bytes")         << -100;
        // clang-format on
    }
    void anEarlierSheetStaysWhenTheWriteFails()
    {
        QFETCH(int, cutAt);
        QVERIFY(fullJob("4711"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        const QString target = documents() + "/zettel.pdf";
        QVERIFY(saveAs(target));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray before = earlier.readAll();
        earlier.close();
        QVERIFY(before.startsWith("%PDF"));

        struct rlimit unlimited = {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = unlimited;
        limited.rlim_cur = rlim_t(cutAt > 0 ? cutAt : before.size() + cutAt);
        // Saved again as the file dialog's answer (the same name, confirmed)
        // hands it to the sheet.
        auto *sheet = qobject_cast<kalmero::FrmDruck *>(f.window(Window::frmdruck));
        QVERIFY(sheet);
        QSignalSpy done(sheet, &kalmero::FrmDruck::pdfSaved);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        sheet->savePdfTo(target);
        const bool answered = done.wait(20000);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(answered);
        QCOMPARE(done.first().first().toBool(), false);

        QVERIFY2(f.text(Window::frmdruck, "lbpdf").startsWith("Nicht gespeichert: "),
                 qPrintable(f.text(Window::frmdruck, "lbpdf")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QVERIFY2(earlier.readAll() == before, "the earlier sheet was changed");
        QCOMPARE(QDir(documents()).entryList(QDir::Files | QDir::Hidden), QStringList{"zettel.pdf"});
    }
};

KALMERO_TEST_MAIN(TestJobSheetPdf)
#include "tst_jobsheetpdf.moc"
