#include "journal/journal.h"
#include "print/frmdruck.h"
#include "print/jobsheetpdf.h"
#include "tests/programfixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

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
        return QString::fromUtf8(p.readAllStandardOutput());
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
              QString("Schrittweise Zustellung 18,7 mm"), QString("Messwert 10,5 mm"),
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
        QVERIFY2(text.contains("Messungen zu diesem Auftrag Zeit Messwert mm erreichter Radius mm Korrektur mm"),
                 qPrintable(text));
        const QString measurements = text.section("Messungen zu diesem Auftrag", 1);
        QVERIFY2(measurements.contains(" 10,5 1116,68 1,4 "), qPrintable(text));
        QVERIFY2(measurements.contains(" 12 " + secondRadius + " "), qPrintable(text));
        // The reading 13 belongs to order 4712.
        QVERIFY2(!measurements.contains("911,88"), qPrintable(text));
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
};

KALMERO_TEST_MAIN(TestJobSheetPdf)
#include "tst_jobsheetpdf.moc"
