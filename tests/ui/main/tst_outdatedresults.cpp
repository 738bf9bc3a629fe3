#include "tests/programfixture.h"

#include <QLabel>

// A result stays on the main window when an input it was computed from
// changes (the job's state is its fields), but it is struck through, says
// why, and the job sheet prints it marked, until it is computed again.
class TestOutdatedResults : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // Machine 400, roll 80, tube 40, bridge 300 without deduction, infeed
    // for 1000: 18,7 stepwise, 13,4 direct, reading 11,79.
    [[nodiscard]] bool infeedJob()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.mainLabel("lbbruecke")->show();
        f.set("txtabzug", "0");
        return f.runInfeed("1000") && f.main("txtdz")->text() == "13,4" && f.main("txtmw")->text() == "11,79";
    }

    // The reading 10,5 taken on the part and evaluated.
    [[nodiscard]] bool measured()
    {
        return f.typeOver(Window::Eingang, "txtmw", "10,5") && f.click(Window::Eingang, "radius")
            && !f.main("txtzuko")->text().isEmpty();
    }

    bool struck(const QString &field) { return f.main(field)->font().strikeOut(); }

    QStringList struckFields()
    {
        QStringList fields;
        for (const char *name : {"txts", "txtdz", "txtmw", "txtar", "txtzuko", "KWG", "kwl", "rl"})
            if (struck(name))
                fields << name;
        return fields;
    }

    QLabel *note() { return f.mainLabel("lbveraltet"); }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void anInputChanges_data()
    {
        QTest::addColumn<bool>("measure");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("outdated");
        QTest::addColumn<QString>("named");
        // clang-format off
        QTest::newRow("machine 4000") << false << "txtmas" << "4000" << QStringList{"txts", "txtdz", "txtmw"} << "Abstand Wellen";
        QTest::newRow("roll 50") << false << "txtrolle" << "50" << QStringList{"txts", "txtdz", "txtmw"} << "Radius Walzen";
        // The infeed to an outer radius does not depend on the tube: only the reading does.
        QTest::newRow("material 60") << false << "txtmat" << "60" << QStringList{"txtmw"} << "Material";
        QTest::newRow("bridge 200") << false << "txtbruecke" << "200" << QStringList{"txtmw"} << "Breite Messbrücke";
        QTest::newRow("deduction typed") << false << "txtabzug" << "0,5" << QStringList{"txtmw"} << "Abzug Brücke";
        QTest::newRow("measured, then machine 4000") << true << "txtmas" << "4000" << QStringList{"txts", "txtdz", "txtar", "txtzuko"} << "Abstand Wellen";
        QTest::newRow("measured, then material 60") << true << "txtmat" << "60" << QStringList{"txtar", "txtzuko"} << "Material";
        QTest::newRow("measured, then a new reading typed") << true << "txtmw" << "11" << QStringList{"txtar", "txtzuko"} << "Messwert";
        // clang-format on
    }
    void anInputChanges()
    {
        QFETCH(bool, measure);
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(QStringList, outdated);
        QFETCH(QString, named);
        QVERIFY(infeedJob());
        if (measure)
            QVERIFY(measured());
        QCOMPARE(struckFields(), QStringList());
        QVERIFY(note()->isHidden());
        const QMap<QString, QString> before{{"txtdz", f.main("txtdz")->text()}, {"txts", f.main("txts")->text()}};

        if (input == "txtmw" || input == "txtabzug")
            QVERIFY(f.typeOver(Window::Eingang, input, value));
        else
            f.set(input, value);

        QCOMPARE(struckFields(), outdated);
        // The values stay: the job's state is its fields.
        QCOMPARE(f.main("txtdz")->text(), before["txtdz"]);
        QCOMPARE(f.main("txts")->text(), before["txts"]);
        QVERIFY(note()->isVisibleTo(&f.eingang()));
        QCOMPARE(note()->text(),
                 QString("Durchgestrichene Ergebnisse sind veraltet (%1 geändert): bitte neu berechnen.").arg(named));
        QCOMPARE(f.main(outdated.first())->toolTip(), QString("Veraltet: %1 seit der Berechnung geändert").arg(named));

        // Put back as it was, the results belong to the inputs again.
        if (input == "txtmw")
            return;
        f.set(input,
              input == "txtabzug"       ? "0"
                  : input == "txtmat"   ? "40"
                  : input == "txtmas"   ? "400"
                  : input == "txtrolle" ? "80"
                                        : "300");
        QCOMPARE(struckFields(), QStringList());
        QVERIFY(note()->isHidden());
    }

    void computedAgainIsCurrent()
    {
        QVERIFY(infeedJob());
        f.set("txtmas", "300");
        QCOMPARE(struckFields(), (QStringList{"txts", "txtdz", "txtmw"}));
        QVERIFY(f.runInfeed("1000"));
        QCOMPARE(struckFields(), QStringList());
        QVERIFY(note()->isHidden());
        QCOMPARE(f.main("txtdz")->toolTip(), QString());
    }

    void typedOverIsCurrent()
    {
        QVERIFY(infeedJob());
        f.set("txtmas", "4000");
        QVERIFY(f.typeOver(Window::Eingang, "txtdz", "12"));
        QVERIFY(!struck("txtdz"));
        QVERIFY(struck("txts"));
    }

    void neuForgetsEverything()
    {
        QVERIFY(infeedJob());
        f.set("txtmas", "4000");
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QCOMPARE(struckFields(), QStringList());
        QVERIFY(note()->isHidden());
        QVERIFY(infeedJob());
        QCOMPARE(struckFields(), QStringList());
    }

    // After a helix for 800 mm, a plain infeed for 1200: the twist and the
    // tube length belong to the other radius; so does the correction of a
    // measurement on the helix's part.
    void aHelixThenAPlainJob()
    {
        f.fillMasterData("33,7", "400", "80");
        QVERIFY(f.open(Window::Eingang, "wendel", Window::FRMWENDEL));
        for (const auto &[name, value] : {std::pair{"R", "1000"}, {"uw", "180"}, {"gh", "3000"}, {"sh", "187,5"}})
            QVERIFY(f.typeOver(Window::FRMWENDEL, name, value));
        QVERIFY(f.click(Window::FRMWENDEL, "Command1"));
        QVERIFY(f.window(Window::frmradius));
        QVERIFY(f.click(Window::frmradius, "Command1"));
        const QString helixRadius = f.main("txtradius")->text();
        QVERIFY(!f.main("KWG")->text().isEmpty());
        QCOMPARE(struckFields(), QStringList());

        QVERIFY(f.runInfeed("1200"));
        QCOMPARE(struckFields(), (QStringList{"KWG", "kwl", "rl"}));
        QCOMPARE(note()->text(),
                 QString("Durchgestrichene Ergebnisse sind veraltet (Biegeradius geändert): bitte neu "
                         "berechnen."));

        // The sheet prints them marked, and leaves out the helix's radius.
        QWidget *sheet = f.open(Window::Eingang, "Command2", Window::frmdruck);
        QVERIFY(sheet);
        QCOMPARE(f.text(Window::frmdruck, "radius"), QString("1200"));
        QCOMPARE(f.text(Window::frmdruck, "zustellung"), f.main("txtdz")->text());
        QCOMPARE(f.text(Window::frmdruck, "verdrehung"), f.main("KWG")->text() + " (veraltet)");
        QCOMPARE(f.text(Window::frmdruck, "verdrlaenge"), f.main("kwl")->text() + " (veraltet)");
        QCOMPARE(f.text(Window::frmdruck, "spiralrd"), QString());
        QVERIFY(helixRadius != "1200");
    }

    void sheetMarksAnOutdatedInfeed()
    {
        QVERIFY(infeedJob());
        f.set("txtmas", "4000");
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QCOMPARE(f.text(Window::frmdruck, "maschine"), QString("4000"));
        QCOMPARE(f.text(Window::frmdruck, "zustellung"), QString("13,4 (veraltet)"));
        QCOMPARE(f.text(Window::frmdruck, "swzust"), QString("18,7 (veraltet)"));
        QCOMPARE(f.text(Window::frmdruck, "messwert"), QString("11,79 (veraltet)"));
    }
};

KALMERO_TEST_MAIN(TestOutdatedResults)
#include "tst_outdatedresults.moc"
