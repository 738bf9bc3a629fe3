#include "calc/infeed.h"
#include "calc/measurement.h"
#include "calc/springback.h"
#include "journal/journal.h"
#include "masterdata/server.h"
#include "springback/frmrueck.h"
#include "springback/springbacktexts.h"
#include "tests/journal/journaltestsupport.h"
#include "tests/masterdata/tablefiles.h"
#include "tests/programfixture.h"
#include "ui/kit/twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTableView>

#include <cmath>

using namespace tablefiles;
namespace texts = kalmero::springbacktexts;

// The window „Rückfederung“ and its material table, through the real
// windows. The physics is held to its anchors in tst_springback; here the
// window must show what the model's procedures give for the job.
class TestFrmRueck : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    const calc::Separators german = calc::Separators::german();

    QString format(double value, int decimals)
    {
        return QString::fromStdString(calc::FormatReal(calc::RoundHalfEven(value, decimals), german));
    }
    QString text(const QString &control) { return f.text(Window::frmrueck, control); }
    QComboBox *combo(const QString &name) { return f.control<QComboBox>(Window::frmrueck, name); }
    QStringList passes()
    {
        QStringList lines;
        if (auto *list = f.control<QListWidget>(Window::frmrueck, "durchgaenge"))
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text();
        return lines;
    }
    kalmero::FrmRueck *window() { return f.forms().find<kalmero::FrmRueck>(); }

    [[nodiscard]] bool openWindow() { return f.open(Window::Eingang, "rueckfederung", Window::frmrueck); }

    // "Werkstoff wählen …", the row clicked in the grid, "OK".
    [[nodiscard]] bool pickGrade(int row)
    {
        if (!f.open(Window::frmrueck, "werkstoff", Window::frmwst) || !f.settled())
            return false;
        auto *grid = f.control<QTableView>(Window::frmwst, "DataGrid1");
        if (!grid || row >= grid->model()->rowCount())
            return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
        return f.click(Window::frmwst, "Command1") && !f.window(Window::frmwst);
    }

    // The springback window on the tube 48,3 × 2,6 of S235JR, on a machine of
    // 400 with rolls of 80, bent to 1000, the bridge 300 chosen; false when a
    // step fails.
    [[nodiscard]] bool prepareSpringbackJob()
    {
        f.fillMasterData("48,3", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        f.mainLabel("lbbruecke")->show();
        return f.runInfeed("1000") && openWindow() && pickGrade(0) && f.typeOver(Window::frmrueck, "txtwand", "2,6");
    }

    // The job of S235JR as the material table gives it: its minimum yield,
    // modulus and hardening.
    calc::BendJob job(double yield = 235)
    {
        return {calc::Section::roundTube(48.3, 2.6), {yield, 210000, 2100}, 80, 400, 1000};
    }

    // A reading taken for the radius and evaluated on the main window.
    [[nodiscard]] bool measure(const QString &radius)
    {
        const std::optional<std::string> reading
            = calc::MeasuredValueForRadius(radius.toStdString(), "48,3", "300", "0", german);
        return reading && f.typeOver(f.main("txtmw"), QString::fromStdString(*reading))
            && f.click(Window::Eingang, "radius");
    }

private slots:
    void init()
    {
        QFile::remove(kalmero::settingsFile());
        QVERIFY(f.start());
    }
    void cleanup()
    {
        f.stop();
        leaveBackend();
    }

    void theButtonAndTheWindow()
    {
        QAbstractButton *button = f.button(Window::Eingang, "rueckfederung");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Rückfederung"));
        // In the laid-out window, covering no other control of it.
        const QRect place = button->geometry();
        QVERIFY(QRect(0, 0, kalmero::px(11880), kalmero::px(8130)).contains(place));
        for (QWidget *other : f.eingang().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == button || other->objectName() == "Skizze" || other->objectName() == "erfahrung")
                continue;
            QVERIFY2(!other->geometry().intersects(place), qPrintable(other->objectName()));
        }
        for (const QRect &kept : {kalmero::twipsRect(120, 4575, 2895, 480), kalmero::twipsRect(3360, 6435, 4455, 780),
                                  kalmero::twipsRect(8400, 4440, 1575, 855)})
            QVERIFY(!kept.intersects(place));

        QVERIFY(openWindow());
        QWidget *w = f.window(Window::frmrueck);
        QCOMPARE(w->objectName(), QString("frmrueck"));
        QCOMPARE(w->windowTitle(), QString("Rückfederung"));
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QVERIFY(f.eingang().isEnabled());
        // The measuring buttons stay free: they are clicked while the window is open.
        for (const char *measuring : {"radius", "messwert", "txtmw"}) {
            QWidget *c = f.eingang().findChild<QWidget *>(measuring);
            QVERIFY2(!w->geometry().intersects(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())), measuring);
        }
        QCOMPARE(combo("skala")->currentText(), QString("0,1 mm"));
        QCOMPARE(text("txttoleranz"), QString("0,5"));
        QCOMPARE(text("lbfehlt"),
                 QString("Material fehlt, Maschine fehlt, Biegerolle fehlt, Biegeradius fehlt, Werkstoff fehlt, "
                         "Wanddicke fehlt"));
        QVERIFY(f.click(Window::frmrueck, "schliessen"));
        QVERIFY(!f.window(Window::frmrueck));
    }

    // The material table opens from the window, made with its grades.
    void gradeTableIsCreated_data() { backendRows(); }
    void gradeTableIsCreated()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(!QFile::exists("werkstoffe.sqlite"));
        QVERIFY(openWindow());
        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst));
        QVERIFY(f.settled());
        QCOMPARE(QFile::exists("werkstoffe.sqlite"), backend == Backend::Files);
        QCOMPARE(f.window(Window::frmwst)->windowTitle(), QString("Werkstoffe"));
        QAbstractItemModel *model = f.control<QTableView>(Window::frmwst, "DataGrid1")->model();
        QStringList headers, designations;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r)
            designations << model->index(r, 0).data().toString();
        QCOMPARE(headers, (QStringList{"Bezeichnung", "Streckgrenze", "E-Modul", "Verfestigungsmodul"}));
        QCOMPARE(designations,
                 (QStringList{"S235JR", "S355J2", "E235+N", "1.4301", "EN AW-6060 T66", "EN AW-6082 T6"}));
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), kalmero::gradeTable().seed);
        QVERIFY(f.control(Window::frmwst, "lbmeldung")->isHidden());
    }

    // A grade added and one changed through the dialog's fields: in the table,
    // and handed to the window by OK.
    void gradeAddedAndChanged_data() { backendRows(); }
    void gradeAddedAndChanged()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(openWindow());
        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst));
        QVERIFY(f.settled());
        QVERIFY(f.click(Window::frmwst, "neu"));
        QVERIFY(f.typeOver(Window::frmwst, "werkstoff", "S275JR"));
        QVERIFY(f.typeOver(Window::frmwst, "streckgrenze", "275"));
        QVERIFY(f.typeOver(Window::frmwst, "emodul", "210000"));
        QVERIFY(f.typeOver(Window::frmwst, "verfestigung", "1800"));
        QVERIFY(f.click(Window::frmwst, "Command1"));
        QVERIFY(f.settled());
        QVERIFY(!f.window(Window::frmwst));
        QCOMPARE(text("txtwerkstoff"), QString("S275JR"));
        QCOMPARE(text("txtstreckgrenze"), QString("275"));
        QCOMPARE(text("txtemodul"), QString("210000"));
        QCOMPARE(text("txtverfestigung"), QString("1800"));

        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst));
        QVERIFY(f.settled());
        auto *grid = f.control<QTableView>(Window::frmwst, "DataGrid1");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(f.text(Window::frmwst, "werkstoff"), QString("S355J2"));
        QVERIFY(f.typeOver(Window::frmwst, "streckgrenze", "360"));
        QVERIFY(f.click(Window::frmwst, "Command1"));
        QVERIFY(f.settled());
        QCOMPARE(text("txtwerkstoff"), QString("S355J2"));
        QCOMPARE(text("txtstreckgrenze"), QString("360"));

        const QList<QVariantList> stored = rows("werkstoffe.sqlite", "werkstoffe");
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.at(1), (QVariantList{"S355J2", 360.0, 210000.0, 2100.0}));
        QCOMPARE(stored.at(6), (QVariantList{"S275JR", 275.0, 210000.0, 1800.0}));
    }

    // A material table of an earlier version, without "Verfestigungsmodul",
    // opens completed with the field, 0 in every record, and hands 0 on.
    void olderGradeTableOpensWithZero_data() { backendRows(); }
    void olderGradeTableOpensWithZero()
    {
        KALMERO_FETCH_BACKEND();
        const QString create = backend == Backend::Files
            ? "CREATE TABLE werkstoffe (Bezeichnung TEXT, Streckgrenze REAL, \"E-Modul\" REAL) STRICT"
            : "CREATE TABLE werkstoffe (" + kalmero::ServerTable::keyColumn()
                + " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, \"Bezeichnung\" text, \"Streckgrenze\" "
                  "double precision, \"E-Modul\" double precision)";
        QVERIFY(run("werkstoffe.sqlite",
                    {create,
                     "INSERT INTO werkstoffe (\"Bezeichnung\", \"Streckgrenze\", \"E-Modul\") VALUES ('S275JR', 275, "
                     "210000)"}));
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.control(Window::frmwst, "lbmeldung") == nullptr
                || f.control(Window::frmwst, "lbmeldung")->isHidden());
        QCOMPARE(text("txtwerkstoff"), QString("S275JR"));
        QCOMPARE(text("txtverfestigung"), QString("0"));
        const std::optional<kalmero::SpringbackJob> j = window()->job();
        QVERIFY(j);
        QCOMPARE(j->job.material.hardeningModulus, 0.0);
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), (QList<QVariantList>{{"S275JR", 275.0, 210000.0, 0.0}}));
    }

    // The hardening modulus typed into the material dialog is held to its
    // range, and taken into the window's material.
    void hardeningInTheGradeDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // clang-format off
        QTest::newRow("0 for none")   << "0"      << true;
        QTest::newRow("7000")         << "7000"   << true;
        QTest::newRow("100000")       << "100000" << true;
        QTest::newRow("−1")           << "-1"     << false;
        QTest::newRow("210000, E")    << "210000" << false;
        // clang-format on
    }
    void hardeningInTheGradeDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst));
        QVERIFY(f.settled());
        QVERIFY(f.typeOver(Window::frmwst, "verfestigung", typed));
        QVERIFY(f.click(Window::frmwst, "Command1"));
        QVERIFY(f.settled());
        if (taken) {
            QVERIFY(!f.window(Window::frmwst));
            QCOMPARE(text("txtverfestigung"), typed);
            QCOMPARE(window()->job()->job.material.hardeningModulus,
                     calc::ParseReal(typed.toStdString(), german).value());
            QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe").at(0).at(3), QVariant(typed.toDouble()));
        } else {
            // Not stored, and the window computes nothing from it.
            const QString reason = "der Verfestigungsmodul „" + typed + "“ liegt nicht zwischen 0 und 100000 N/mm²";
            QVERIFY2(f.notice().contains(reason), qPrintable(f.notice()));
            QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe").at(0).at(3), QVariant(2100.0));
            QVERIFY(text("txtverfestigung") != typed || text("lbfehlt").contains("Verfestigungsmodul"));
            QVERIFY(text("txtverfestigung") != typed || !window()->job());
        }
    }

    // The values for a known job are those of the model's procedures.
    void valuesOfAKnownJob()
    {
        QVERIFY(prepareSpringbackJob());
        QCOMPARE(text("lbfehlt"), QString());
        QVERIFY(f.control(Window::frmrueck, "lbfehlt")->isHidden());
        const calc::BendJob j = job();
        const std::optional<double> loaded = calc::LoadedOuterRadius(j.section, j.material, 1000);
        QVERIFY(loaded);
        QCOMPARE(text("txtlast"), format(*loaded, 1));
        const calc::Infeed infeed = calc::ComputeInfeed("80", format(*loaded, 1).toStdString(), "400", german);
        QCOMPARE(text("txtdzlast"), QString::fromStdString(infeed.direct));
        QCOMPARE(text("txtslast"), QString::fromStdString(infeed.stepwise));
        // Springback asks for more infeed than the geometry.
        QVERIFY(text("txtdzlast").replace(',', '.').toDouble() > f.main("txtdz")->text().replace(',', '.').toDouble());
        QCOMPARE(text("lbgeometrisch"),
                 QString("ohne Rückfederung (Hauptfenster): direkte Zustellung %1 mm, schrittweise %2 mm")
                     .arg(f.main("txtdz")->text(), f.main("txts")->text()));
        const std::optional<double> z = calc::DirectInfeedForOuterRadius(80, 400, *loaded);
        QCOMPARE(text("txtskalawert"), format(calc::InfeedOnScale(*z, 0.1), 1));
    }

    // The band: the grade's minimum to 1,3 times it, or the certificate ± 5 %;
    // it starts at the plan's first pass for the lowest yield strength, so
    // that the infeed to set lies inside it.
    void band_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QString>("line");
        // clang-format off
        QTest::newRow("minimum") << "" << 235.0 << 305.5 << "für eine Streckgrenze von 235 bis 305,5 N/mm² (Mindestwert bis 1,3 × Mindestwert)";
        QTest::newRow("certificate 300") << "300" << 285.0 << 315.0 << "für eine Streckgrenze von 285 bis 315 N/mm² (Zeugnis ± 5 %)";
        // clang-format on
    }
    void band()
    {
        QFETCH(QString, certificate);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QString, line);
        QVERIFY(prepareSpringbackJob());
        if (!certificate.isEmpty())
            QVERIFY(f.typeOver(Window::frmrueck, "txtzeugnis", certificate));
        const calc::BendJob j = job(high);
        const std::optional<double> loaded = calc::LoadedOuterRadius(j.section, j.material, 1000);
        QCOMPARE(text("txtbandvon"), format(calc::FirstPass(job(low), {})->infeed, 1));
        QCOMPARE(text("txtbandbis"),
                 format(calc::InfeedOnScale(*calc::DirectInfeedForOuterRadius(80, 400, *loaded), 0.1), 1));
        QVERIFY(text("txtbandvon") != text("txtbandbis"));
        QCOMPARE(text("lbband"), line);
        QCOMPARE(f.control(Window::frmrueck, "txtbandvon")->toolTip(), texts::kBandFrom);
    }

    // The window leads with the one infeed to set, and the band shown beside
    // it contains it, before and after measurements.
    void oneNumberToSet_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QStringList>("reached");
        // clang-format off
        QTest::newRow("first pass")                  << ""    << QStringList{};
        QTest::newRow("first pass, certificate 300") << "300" << QStringList{};
        QTest::newRow("after 1030")                  << ""    << QStringList{"1030"};
        QTest::newRow("after 1120 and 1040")         << ""    << QStringList{"1120", "1040"};
        // clang-format on
    }
    void oneNumberToSet()
    {
        QFETCH(QString, certificate);
        QFETCH(QStringList, reached);
        QVERIFY(prepareSpringbackJob());
        if (!certificate.isEmpty())
            QVERIFY(f.typeOver(Window::frmrueck, "txtzeugnis", certificate));
        for (const QString &radius : reached)
            QVERIFY(measure(radius));
        const QString lead = text("lbeinstellen");
        QVERIFY2(lead.startsWith("Direkte Zustellung einstellen: ") && lead.endsWith(" mm"), qPrintable(lead));
        const QString toSet = lead.section(": ", 1).chopped(3);
        // The same as the plan's next pass and the field of the infeed set.
        QCOMPARE(text("txteingestellt"), toSet);
        QVERIFY(text("lbnaechstes").contains(QString("Zustellung %1 mm einstellen").arg(toSet)));
        QVERIFY(text("lbschrittweise").startsWith("(schrittweise "));
        QVERIFY(text("lberwartet").startsWith("erwartet: Radius "));
        const double z = *calc::ParseReal(toSet.toStdString(), german);
        const double from = *calc::ParseReal(text("txtbandvon").toStdString(), german);
        const double to = *calc::ParseReal(text("txtbandbis").toStdString(), german);
        QVERIFY2(from <= z && z <= to,
                 qPrintable(QString("%1 outside %2 to %3").arg(toSet, text("txtbandvon"), text("txtbandbis"))));
        // The stepwise infeed of the same setting, by the infeed dialog's own
        // computation for the radius that setting bends to.
        const std::optional<double> r = calc::OuterRadiusForInfeed(80, 400, z);
        QVERIFY(r);
        const std::string stepwise = calc::ComputeInfeed("80", format(*r, 2).toStdString(), "400", german).stepwise;
        const double s = *calc::ParseReal(text("lbschrittweise").section(' ', 1, 1).toStdString(), german);
        QVERIFY2(std::abs(s - *calc::ParseReal(stepwise, german)) <= 0.1, qPrintable(text("lbschrittweise")));
        // The loaded radius and the band stand below, under "Einzelheiten".
        QWidget *details = f.control(Window::frmrueck, "details");
        QVERIFY(details && details->isAncestorOf(f.control(Window::frmrueck, "txtlast")));
        QVERIFY(details->isAncestorOf(f.control(Window::frmrueck, "txtbandvon")));
        QVERIFY(details->isHidden());
        QVERIFY(f.click(Window::frmrueck, "einzelheiten"));
        QVERIFY(details->isVisible());
        QVERIFY(f.control(Window::frmrueck, "lbeinstellen")->y() < details->y());
    }

    // After a measurement, "eingestellte Zustellung" shows the infeed of the
    // pass measured, beside its radius; the next pass's infeed stands apart.
    void measuredPassBesideItsRadius()
    {
        QVERIFY(prepareSpringbackJob());
        const QString set = text("txteingestellt");
        QVERIFY(measure("1030"));
        QCOMPARE(text("txtgemessen"), f.main("txtar")->text());
        QCOMPARE(text("lbgemesseneszustellung"), QString("eingestellte Zustellung mm.:"));
        QCOMPARE(text("txtgemesseneszustellung"), set);
        QWidget *radius = f.control(Window::frmrueck, "txtgemessen");
        QWidget *infeed = f.control(Window::frmrueck, "txtgemesseneszustellung");
        QCOMPARE(infeed->y(), radius->y());
        // The next pass's infeed is another one, in the lead.
        QVERIFY(text("txteingestellt") != set);
        QVERIFY(text("lbeinstellen").endsWith(text("txteingestellt") + " mm"));
        QVERIFY(f.control(Window::frmrueck, "txteingestellt")->y() < radius->y() - 60);
    }

    // Values the operator cannot type into are text, not fields, and take
    // no focus: what is typed after a click on one lands in no field.
    void readOnlyValuesTakeNoFocus_data()
    {
        QTest::addColumn<QString>("value");
        // clang-format off
        QTest::newRow("grade")            << "txtwerkstoff";
        QTest::newRow("minimum yield")    << "txtstreckgrenze";
        QTest::newRow("modulus")          << "txtemodul";
        QTest::newRow("hardening")        << "txtverfestigung";
        QTest::newRow("radius measured")  << "txtgemessen";
        QTest::newRow("effective yield")  << "txtwirksam";
        QTest::newRow("next part")        << "txtnaechstesteil";
        QTest::newRow("loaded radius")    << "txtlast";
        QTest::newRow("infeed on scale")  << "txtskalawert";
        QTest::newRow("band from")        << "txtbandvon";
        // clang-format on
    }
    void readOnlyValuesTakeNoFocus()
    {
        QFETCH(QString, value);
        QVERIFY(prepareSpringbackJob());
        QVERIFY(measure("1030"));
        QWidget *w = f.window(Window::frmrueck);
        if (auto *toggle = qobject_cast<QAbstractButton *>(f.control(Window::frmrueck, "einzelheiten")))
            toggle->setChecked(true);
        QWidget *shown = f.control(Window::frmrueck, value);
        QVERIFY(shown && shown->isVisible());
        QVERIFY2(!qobject_cast<QLineEdit *>(shown), "shaped like a field");
        QCOMPARE(shown->focusPolicy(), Qt::NoFocus);
        // The wall was typed last: the focus is there.
        auto *wall = f.control<QLineEdit>(Window::frmrueck, "txtwand");
        QVERIFY(f.typeOver(wall, "2,6"));
        QCOMPARE(QApplication::focusWidget(), wall);
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
        QVERIFY(QApplication::focusWidget() != shown);
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : w, "9");
        QCOMPARE(wall->text(), QString("2,6"));
    }

    // A change of the section shows the plan of the new one; typed back, the
    // old section's measurements come back.
    void sectionKeepsItsMeasurements()
    {
        QVERIFY(prepareSpringbackJob());
        QVERIFY(measure("1030"));
        const QStringList measured = passes();
        const QString radius = text("txtgemessen"), yield = text("txtwirksam");
        QCOMPARE(measured.size(), 3);
        QVERIFY(f.typeOver(Window::frmrueck, "txtwand", "3"));
        QCOMPARE(passes().size(), 1);
        QVERIFY(text("txtgemessen").isEmpty());
        QVERIFY(text("txtwirksam").isEmpty());
        combo("querschnitt")->setCurrentIndex(1);
        QCOMPARE(passes().size(), 1);
        combo("querschnitt")->setCurrentIndex(0);
        QVERIFY(f.typeOver(Window::frmrueck, "txtwand", "2,6"));
        QCOMPARE(passes(), measured);
        QCOMPARE(text("txtgemessen"), radius);
        QCOMPARE(text("txtwirksam"), yield);
    }

    // What the journal knows of the machine: one line, and the plan reckons
    // with it; a plain line for a machine it does not know.
    void machineLine_data()
    {
        QTest::addColumn<double>("knownShaft");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("scatter");
        QTest::addColumn<int>("bends");
        QTest::addColumn<QString>("line");
        const QString unknown = "Maschine 400: noch keine Messungen im Auftragsbuch; der Plan rechnet vorsichtig.";
        // clang-format off
        QTest::newRow("not known")          << 0.0   << 1.0   << 0.0   << 0  << unknown;
        QTest::newRow("another machine")    << 300.0 << 1.018 << 0.003 << 23 << unknown;
        QTest::newRow("1,8 % tighter")      << 400.0 << 1.018 << 0.003 << 23 << "Maschine 400: aus 23 Biegungen bekannt, biegt 1,8 % enger als ihre Geometrie, streut ±0,3 %";
        QTest::newRow("2,5 % flatter")      << 400.0 << 0.975 << 0.007 << 9  << "Maschine 400: aus 9 Biegungen bekannt, biegt 2,5 % flacher als ihre Geometrie, streut ±0,7 %";
        QTest::newRow("as its geometry")    << 400.0 << 1.0   << 0.002 << 40 << "Maschine 400: aus 40 Biegungen bekannt, biegt wie ihre Geometrie, streut ±0,2 %";
        // clang-format on
    }
    void machineLine()
    {
        QFETCH(double, knownShaft);
        QFETCH(double, factor);
        QFETCH(double, scatter);
        QFETCH(int, bends);
        QFETCH(QString, line);
        QVERIFY(prepareSpringbackJob());
        std::optional<calc::MachineKnowledge> known;
        if (bends > 0)
            known = calc::MachineKnowledge{factor, 0.005, scatter, bends};
        window()->setMachineKnowledge(knownShaft, known);
        QCOMPARE(text("lbmaschine"), line);
        const std::optional<kalmero::SpringbackJob> j = window()->job();
        QVERIFY(j);
        const calc::MachineKnowledge used
            = knownShaft == 400 ? known.value_or(calc::MachineKnowledge{}) : calc::MachineKnowledge{};
        QCOMPARE(j->settings.machine.curvatureFactor, used.curvatureFactor);
        QCOMPARE(j->settings.machine.bends, used.bends);
        // The plan is worked with it.
        QCOMPARE(text("txteingestellt"), format(calc::FirstPass(job(), j->settings)->infeed, 1));

        // Where the machine cannot hold the band asked for, the window says so
        // and names the band it holds.
        QVERIFY(f.typeOver(Window::frmrueck, "txttoleranz", "0,2"));
        const std::optional<kalmero::SpringbackJob> tight = window()->job();
        QVERIFY(tight);
        const std::optional<double> holdable = calc::HoldableTolerance(tight->job, tight->settings);
        QVERIFY(holdable);
        // A machine the journal does not know is not said to scatter: the
        // plan assumes it.
        const QString said = tight->settings.machine.bends > 0
            ? "Diese Maschine streut von Biegung zu Biegung um etwa ±%1 %: ±0,2 % ist nicht sicher zu treffen, ±%2 % "
              "schon."
            : "Solange die Maschine unbekannt ist, rechnet der Plan mit ±%1 % Streuung von Biegung zu Biegung: ±0,2 % "
              "ist nicht sicher zu treffen, ±%2 % schon.";
        if (*holdable > 0.002 * (1 + 1e-9))
            QCOMPARE(text("lbhaltbar"),
                     said.arg(format(tight->settings.machine.scatter * 100, 1),
                              format(std::ceil(*holdable * 1000 - 1e-9) / 10, 1)));
        else
            QCOMPARE(text("lbhaltbar"), QString());
    }

    // At 1280 × 800 and 1920 × 1080 the window, with its frame, stands on the
    // screen beside the laid-out main window and covers none of its controls,
    // with "Einzelheiten" closed and open.
    void placeBesideTheMainWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("details");
        // clang-format off
        QTest::newRow("1280 × 800")                    << QSize(1280, 800)  << false;
        QTest::newRow("1280 × 800, Einzelheiten")      << QSize(1280, 800)  << true;
        QTest::newRow("1920 × 1080")                   << QSize(1920, 1080) << false;
        QTest::newRow("1920 × 1080, Einzelheiten")     << QSize(1920, 1080) << true;
        // clang-format on
    }
    void placeBesideTheMainWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, details);
        const QRect available(QPoint(0, 0), screen);
        const QRect inside = kalmero::FrmRueck::place(available, details);
        // The place is the frame's; the window manager's title bar and border
        // add to the inside.
        const QRect frame(inside.topLeft(), inside.size() + QSize(8, 34));
        QVERIFY2(
            available.contains(frame),
            qPrintable(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // The main window is maximised: its controls stand where it lays them out.
        int controls = 0;
        QWidget &main = f.eingang();
        for (QWidget *c : main.findChildren<QWidget *>()) {
            const QWidget *top = c;
            while (top->parentWidget() != &main)
                top = top->parentWidget();
            if (top->objectName() == "Skizze" || top->objectName() == "erfahrung" || c->isWindow())
                continue;
            ++controls;
            QVERIFY2(!frame.intersects(QRect(c->mapTo(&main, QPoint(0, 0)), c->size())), qPrintable(c->objectName()));
        }
        QVERIFY(controls > 20);
        for (const char *name : {"Command1", "Command2", "ende", "wendel", "rueckfederung", "auftragsbuch"})
            QVERIFY2(f.eingang().findChild<QWidget *>(name), name);
    }

    // Missing inputs are named in one line, and no result is shown then.
    void missingInputs_data()
    {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("grade");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("line");
        // clang-format off
        QTest::newRow("no grade, no wall") << "1000" << false << 0 << "" << "" << "" << texts::kNoGrade + texts::kMissingSeparator + texts::kNoWall;
        QTest::newRow("no wall") << "1000" << true << 0 << "" << "" << "" << texts::kNoWall;
        QTest::newRow("no radius") << "" << true << 0 << "2,6" << "" << "" << texts::kNoRadius;
        QTest::newRow("flat bar without width") << "1000" << true << 2 << "" << "" << "" << texts::kNoWidth;
        QTest::newRow("rectangular tube, nothing") << "1000" << true << 3 << "" << "" << "" << texts::kNoWall + texts::kMissingSeparator + texts::kNoWidth;
        QTest::newRow("certificate no number") << "1000" << true << 0 << "2,6" << "" << "viel" << texts::kCertificateNoNumber;
        QTest::newRow("wall beyond half the tube") << "1000" << true << 0 << "30" << "" << "" << texts::kWallTooThick.arg("24,15");
        QTest::newRow("radius out of reach") << "100" << true << 0 << "2,6" << "" << "" << texts::kUnreachable;
        QTest::newRow("solid round needs no wall") << "1000" << true << 1 << "" << "" << "" << "";
        QTest::newRow("flat bar with width") << "1000" << true << 2 << "" << "20" << "" << "";
        // clang-format on
    }
    void missingInputs()
    {
        QFETCH(QString, radius);
        QFETCH(bool, grade);
        QFETCH(int, shape);
        QFETCH(QString, wall);
        QFETCH(QString, width);
        QFETCH(QString, certificate);
        QFETCH(QString, line);
        f.fillMasterData("48,3", "400", "80");
        f.set("txtradius", radius);
        QVERIFY(openWindow());
        if (grade)
            QVERIFY(pickGrade(0));
        combo("querschnitt")->setCurrentIndex(shape);
        f.field(Window::frmrueck, "txtwand")->setText(wall);
        f.field(Window::frmrueck, "txtbreite")->setText(width);
        f.field(Window::frmrueck, "txtzeugnis")->setText(certificate);
        QCOMPARE(text("lbfehlt"), line);
        QCOMPARE(f.control(Window::frmrueck, "lbfehlt")->isVisible(), !line.isEmpty());
        for (const char *result : {"txtlast", "txtdzlast", "txtslast", "txtskalawert", "txtbandvon", "txtbandbis"})
            QCOMPARE(text(result).isEmpty(), !line.isEmpty());
        QCOMPARE(passes().isEmpty(), !line.isEmpty());
    }

    // A value outside the range of its field is refused with its reason, in
    // the window's line: nothing is computed from it and, when a measurement
    // is taken, no journal entry keeps it. The job: tube 48,3 on a machine of
    // 400 with rolls of 80 (the deepest infeed 200² ÷ 280 = 142,857 mm), for
    // flat bars and rectangular tubes 20 mm wide. An infeed set outside what
    // the machine can set leaves the plan, which does not depend on it.
    void refusedValues_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        const QString yield = "Streckgrenze laut Zeugnis muss zwischen 10 und 3000 N/mm² liegen";
        const QString tolerance = "Toleranz muss zwischen 0,05 und 10 % liegen";
        const QString width = "Breite muss zwischen 1 und 500 mm liegen";
        const QString infeed = "eingestellte Zustellung muss zwischen 0,01 und 142,85 mm liegen";
        const QString thin = "Wanddicke zu klein (mindestens 0,1 mm)";
        // clang-format off
        QTest::newRow("certificate 0")                  << 0 << "txtzeugnis"     << "0"       << yield;
        QTest::newRow("certificate −100")               << 0 << "txtzeugnis"     << "-100"    << yield;
        QTest::newRow("certificate 9,9")                << 0 << "txtzeugnis"     << "9,9"     << yield;
        QTest::newRow("certificate 3000,5")             << 0 << "txtzeugnis"     << "3000,5"  << yield;
        QTest::newRow("certificate 300000")             << 0 << "txtzeugnis"     << "300000"  << yield;
        QTest::newRow("certificate no number")          << 0 << "txtzeugnis"     << "viel"    << "Streckgrenze laut Zeugnis ist keine Zahl";
        QTest::newRow("tolerance 100")                  << 0 << "txttoleranz"    << "100"     << tolerance;
        QTest::newRow("tolerance 0")                    << 0 << "txttoleranz"    << "0"       << tolerance;
        QTest::newRow("tolerance 0,04")                 << 0 << "txttoleranz"    << "0,04"    << tolerance;
        QTest::newRow("tolerance 10,5")                 << 0 << "txttoleranz"    << "10,5"    << tolerance;
        QTest::newRow("tolerance empty")                << 0 << "txttoleranz"    << ""        << "Toleranz fehlt";
        QTest::newRow("tolerance no number")            << 0 << "txttoleranz"    << "eng"     << "Toleranz ist keine Zahl";
        QTest::newRow("wall 1e-300")                    << 0 << "txtwand"        << "1e-300"  << thin;
        QTest::newRow("wall 0,09")                      << 0 << "txtwand"        << "0,09"    << thin;
        QTest::newRow("wall 0")                         << 0 << "txtwand"        << "0"       << thin;
        QTest::newRow("wall −2,6")                      << 0 << "txtwand"        << "-2,6"    << thin;
        QTest::newRow("wall half the tube")             << 0 << "txtwand"        << "24,15"   << "Wanddicke zu groß für diesen Querschnitt (weniger als 24,15 mm)";
        QTest::newRow("wall 1e308")                     << 0 << "txtwand"        << "1e308"   << "Wanddicke zu groß für diesen Querschnitt (weniger als 24,15 mm)";
        QTest::newRow("wall no number")                 << 0 << "txtwand"        << "zwei"    << "Wanddicke ist keine Zahl";
        QTest::newRow("rectangular tube, wall half its width") << 3 << "txtwand" << "10"      << "Wanddicke zu groß für diesen Querschnitt (weniger als 10 mm)";
        QTest::newRow("width 1e308")                    << 2 << "txtbreite"      << "1e308"   << width;
        QTest::newRow("width 0,5")                      << 2 << "txtbreite"      << "0,5"     << width;
        QTest::newRow("width 500,5")                    << 2 << "txtbreite"      << "500,5"   << width;
        QTest::newRow("width −20")                      << 2 << "txtbreite"      << "-20"     << width;
        QTest::newRow("width no number")                << 2 << "txtbreite"      << "breit"   << "Breite ist keine Zahl";
        QTest::newRow("rectangular tube, width 1e308")  << 3 << "txtbreite"      << "1e308"   << width;
        QTest::newRow("infeed set 1e308")               << 0 << "txteingestellt" << "1e308"   << infeed;
        QTest::newRow("infeed set 0")                   << 0 << "txteingestellt" << "0"       << infeed;
        QTest::newRow("infeed set 0,005")               << 0 << "txteingestellt" << "0,005"   << infeed;
        QTest::newRow("infeed set 142,86")              << 0 << "txteingestellt" << "142,86"  << infeed;
        QTest::newRow("infeed set no number")           << 0 << "txteingestellt" << "tief"    << "eingestellte Zustellung ist keine Zahl";
        // clang-format on
    }
    void refusedValues()
    {
        QFETCH(int, shape);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.typeOver(Window::frmrueck, "txtcharge", "4711"));
        combo("querschnitt")->setCurrentIndex(shape);
        if (shape == 2 || shape == 3)
            QVERIFY(f.typeOver(Window::frmrueck, "txtbreite", "20"));
        QVERIFY(text("lbfehlt").isEmpty());
        QVERIFY(f.typeOver(Window::frmrueck, field, typed));
        QCOMPARE(text("lbfehlt"), line);
        QVERIFY(f.control(Window::frmrueck, "lbfehlt")->isVisible());
        // Nothing is computed from a value of the job; the plan does not
        // depend on the infeed set.
        const bool ofTheJob = field != "txteingestellt";
        for (const char *result : {"txtlast", "txtdzlast", "txtslast", "txtskalawert", "txtbandvon", "txtbandbis"})
            QVERIFY2(text(result).isEmpty() == ofTheJob, result);
        QCOMPARE(passes().isEmpty(), ofTheJob);
        QCOMPARE(window()->job().has_value(), !ofTheJob);

        // A measurement keeps none of it.
        QVERIFY(measure("1030"));
        f.program().journal().waitForIdle();
        const QList<QVariantMap> entries = journaltest::readEntries();
        QCOMPARE(entries.size(), 1);
        const QVariantMap &e = entries.first();
        QCOMPARE(e["art"].toString(), QString("Messung"));
        for (const char *column :
             {"querschnitt", "werkstoff", "charge", "zustellung_eingestellt", "streckgrenze_wirksam"}) {
            QVERIFY2(e[QString(column) + "_text"].toString().isEmpty(), column);
            QVERIFY2(e[column].isNull(), column);
        }
        QCOMPARE(text("lbfehlt"), line);
        QVERIFY(!window()->lastMeasurement());
        QVERIFY(!window()->currentMeasurement());
        QVERIFY(text("txtgemessen").isEmpty());
    }

    // The values at the edges of the ranges are taken.
    void valuesAtTheEdges_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("certificate 10")            << 0 << "txtzeugnis"     << "10";
        QTest::newRow("certificate 3000")          << 0 << "txtzeugnis"     << "3000";
        QTest::newRow("tolerance 0,05")            << 0 << "txttoleranz"    << "0,05";
        QTest::newRow("tolerance 10")              << 0 << "txttoleranz"    << "10";
        QTest::newRow("wall 0,1")                  << 0 << "txtwand"        << "0,1";
        QTest::newRow("wall just below half")      << 0 << "txtwand"        << "24,14";
        QTest::newRow("width 1")                   << 2 << "txtbreite"      << "1";
        QTest::newRow("width 500")                 << 2 << "txtbreite"      << "500";
        QTest::newRow("rectangular tube, wall 9,9") << 3 << "txtwand"       << "9,9";
        QTest::newRow("infeed set 0,01")           << 0 << "txteingestellt" << "0,01";
        QTest::newRow("infeed set 142,85")         << 0 << "txteingestellt" << "142,85";
        // clang-format on
    }
    void valuesAtTheEdges()
    {
        QFETCH(int, shape);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QVERIFY(prepareSpringbackJob());
        combo("querschnitt")->setCurrentIndex(shape);
        if (shape == 2 || shape == 3)
            QVERIFY(f.typeOver(Window::frmrueck, "txtbreite", "20"));
        QVERIFY(f.typeOver(Window::frmrueck, field, typed));
        QCOMPARE(text("lbfehlt"), QString());
        QVERIFY(f.control(Window::frmrueck, "lbfehlt")->isHidden());
        QVERIFY(!text("txtlast").isEmpty());
        QVERIFY(!passes().isEmpty());
        QVERIFY(window()->job());
    }

    // A grade whose record holds a yield strength or modulus outside the
    // range is named with what is wrong with it. The record is handed over
    // as the material dialog's OK hands it, from whatever table it came.
    void gradeOutOfRange_data()
    {
        QTest::addColumn<QString>("yield");
        QTest::addColumn<QString>("modulus");
        QTest::addColumn<QString>("line");
        const QString yield = "Werkstoff S235JR hat keine gültige Streckgrenze (10 bis 3000 N/mm²)";
        const QString modulus = "Werkstoff S235JR hat keinen gültigen E-Modul (10000 bis 500000 N/mm²)";
        // clang-format off
        QTest::newRow("yield 0")                << "0"      << "210000"  << yield;
        QTest::newRow("yield −235")             << "-235"   << "210000"  << yield;
        QTest::newRow("yield 1e308")            << "1e308"  << "210000"  << yield;
        QTest::newRow("yield empty")            << ""       << "210000"  << yield;
        QTest::newRow("modulus 0")              << "235"    << "0"       << modulus;
        QTest::newRow("modulus −210000")        << "235"    << "-210000" << modulus;
        QTest::newRow("modulus 1e308")          << "235"    << "1e308"   << modulus;
        QTest::newRow("yield and modulus 0")    << "0"      << "0"       << yield + texts::kMissingSeparator + modulus;
        // clang-format on
    }
    void gradeOutOfRange()
    {
        QFETCH(QString, yield);
        QFETCH(QString, modulus);
        QFETCH(QString, line);
        QVERIFY(prepareSpringbackJob());
        window()->setGrade({"S235JR", yield, modulus});
        QCOMPARE(text("lbfehlt"), line);
        QVERIFY(text("txtlast").isEmpty());
        QVERIFY(passes().isEmpty());
        QVERIFY(!window()->job());
    }

    // The desired radius comes from the main window; beyond 100 m the window
    // names it and plans nothing for it.
    void desiredRadiusTooFlat_data()
    {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("line");
        const QString tooFlat = "Biegeradius im Hauptfenster zu groß (höchstens 100000 mm)";
        // clang-format off
        QTest::newRow("1e308")          << "1e308"     << tooFlat;
        QTest::newRow("100000,1")       << "100000,1"  << tooFlat;
        QTest::newRow("100000 is taken") << "100000"   << "";
        // clang-format on
    }
    void desiredRadiusTooFlat()
    {
        QFETCH(QString, radius);
        QFETCH(QString, line);
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.runInfeed(radius));
        QCOMPARE(f.main("txtradius")->text(), radius);
        QCOMPARE(text("lbfehlt"), line);
        QCOMPARE(passes().isEmpty(), !line.isEmpty());
        QVERIFY(!text("lbnaechstes").contains("Überbogen"));
        QVERIFY(measure("1030"));
        // A part bent for 100000 mm does not come out at 1030: the main
        // window holds the reading back until it is taken deliberately.
        if (QAbstractButton *confirm = f.button(Window::Eingang, "uebernehmen"); confirm->isVisible())
            QVERIFY(f.click(confirm));
        QCOMPARE(window()->lastMeasurement().has_value(), line.isEmpty());
        QVERIFY(!text("lbnaechstes").contains("Überbogen") || line.isEmpty());
    }

    // The scale is remembered per machine, by its shaft distance.
    void scaleRememberedPerMachine()
    {
        QVERIFY(prepareSpringbackJob());
        combo("skala")->setCurrentIndex(2);
        QCOMPARE(combo("skala")->currentText(), QString("0,01 mm"));
        QCOMPARE(QSettings(kalmero::settingsFile(), QSettings::IniFormat).value("Rueckfederung/Skala/400").toDouble(),
                 0.01);
        const calc::BendJob j = job();
        const double z
            = *calc::DirectInfeedForOuterRadius(80, 400, *calc::LoadedOuterRadius(j.section, j.material, 1000));
        QCOMPARE(text("txtskalawert"), format(calc::InfeedOnScale(z, 0.01), 2));

        f.set("txtmas", "300");
        QCOMPARE(combo("skala")->currentText(), QString("0,1 mm"));
        combo("skala")->setCurrentIndex(1);
        f.set("txtmas", "400");
        QCOMPARE(combo("skala")->currentText(), QString("0,01 mm"));
        f.forms().unload(Window::frmrueck);
        QVERIFY(openWindow());
        QCOMPARE(combo("skala")->currentText(), QString("0,01 mm"));
        f.set("txtmas", "300");
        QCOMPARE(combo("skala")->currentText(), QString("0,05 mm"));
    }

    // The first pass of the plan, and the infeed set starting as its value.
    void passPlan()
    {
        QVERIFY(prepareSpringbackJob());
        const calc::PassPlanSettings settings;
        const std::optional<calc::PassAdvice> first = calc::FirstPass(job(), settings);
        QVERIFY(first && first->kind == calc::PassAdviceKind::Bend);
        const QString infeed = format(first->infeed, 1);
        QCOMPARE(passes(),
                 (QStringList{QString("1. Durchgang: Zustellung %1 mm einstellen, biegen und messen "
                                      "(erwartet: Radius %2 mm oder flacher)")
                                  .arg(infeed, format(first->expectedOuterRadius, 1))}));
        QCOMPARE(text("lbnaechstes"),
                 QString("Als Nächstes: Zustellung %1 mm einstellen, biegen, messen und im "
                         "Hauptfenster „Radius ausgeben / Zustellung korrig.“ klicken.")
                     .arg(infeed));
        QCOMPARE(text("txteingestellt"), infeed);
        // A tighter tolerance is a setting of the window.
        QVERIFY(f.typeOver(Window::frmrueck, "txttoleranz", "0,2"));
        calc::PassPlanSettings tight;
        tight.tolerance = 0.002;
        QCOMPARE(passes().size(), 1);
        QVERIFY(passes().first().contains(format(calc::FirstPass(job(), tight)->infeed, 1)));
    }

    // A measurement on the main window calibrates the batch on the infeed set
    // (the plan's, or one typed over it) and gives the next pass and part.
    void measurement_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reached");
        // clang-format off
        QTest::newRow("the plan's infeed, 1030 reached") << "" << "1030";
        QTest::newRow("typed over, 1120 reached") << "12,5" << "1120";
        // clang-format on
    }
    void measurement()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reached);
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.typeOver(Window::frmrueck, "txtcharge", "4711"));
        if (!typed.isEmpty())
            QVERIFY(f.typeOver(Window::frmrueck, "txteingestellt", typed));
        QString setText = text("txteingestellt");
        const double set = setText.replace(',', '.').toDouble();
        QVERIFY(measure(reached));
        const QString radiusText = f.main("txtar")->text();
        const double radius = *calc::ParseReal(radiusText.toStdString(), german);
        QVERIFY(std::abs(radius - reached.toDouble()) < 1);
        QCOMPARE(text("txtgemessen"), radiusText);

        const calc::BendJob j = job();
        const std::optional<double> yield
            = calc::EffectiveYield(j.section, 210000, 2100, *calc::OuterRadiusForInfeed(80, 400, set), radius);
        QVERIFY(yield);
        QCOMPARE(text("txtwirksam"), format(*yield, 0));
        const calc::PassPlanSettings settings;
        QCOMPARE(text("txtnaechstesteil"), format(calc::InfeedForNextPart(j, settings, *yield)->infeed, 1));
        const std::optional<calc::PassAdvice> next = calc::NextPass(j, settings, set, radius);
        QVERIFY(next && next->kind == calc::PassAdviceKind::Bend);
        QCOMPARE(text("txteingestellt"), format(next->infeed, 1));
        const QStringList lines = passes();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1),
                 QString("Messung nach dem 1. Durchgang: Radius %1 mm bei Zustellung %2 mm, wirksame "
                         "Streckgrenze %3 N/mm²")
                     .arg(format(radius, 1), format(set, 1), format(*yield, 0)));
        QVERIFY(lines.at(2).startsWith(QString("2. Durchgang: Zustellung %1 mm").arg(format(next->infeed, 1))));

        // What a journal entry reads of it.
        const std::optional<kalmero::SpringbackMeasurement> m = window()->lastMeasurement();
        QVERIFY(m);
        QCOMPARE(m->sectionText, QString("Rundrohr 48,3 × 2,6 mm"));
        QCOMPARE(m->grade, QString("S235JR"));
        QCOMPARE(m->batch, QString("4711"));
        QCOMPARE(m->infeedSet, set);
        QCOMPARE(m->reachedOuterRadius, radius);
        // The batch's one owner weighs its passes; one pass gives its yield.
        QVERIFY(m->effectiveYield && std::abs(*m->effectiveYield - *yield) < 0.5);
        // The batch's one owner gives the window's next part and the measurement's.
        const calc::BatchAdvice batch = calc::AdviseBatch(j, settings, {{set, radius, 1}});
        QCOMPARE(m->effectiveYield, batch.effectiveYield);
        QVERIFY(m->nextPartInfeed && batch.nextPart);
        QCOMPARE(*m->nextPartInfeed, batch.nextPart->infeed);
        QCOMPARE(text("txtnaechstesteil"), format(batch.nextPart->infeed, 1));
    }

    // A part that reached the band ends the plan.
    void partInsideTheBandIsDone()
    {
        QVERIFY(prepareSpringbackJob());
        // Bent deeper than the plan's flat first pass, so that a part inside
        // the band sprang back from a tighter loaded radius.
        QVERIFY(f.typeOver(Window::frmrueck, "txteingestellt", "13,8"));
        QVERIFY(measure("1002"));
        QCOMPARE(text("lbnaechstes"), QString("Fertig: der Radius liegt im Toleranzband (1000 ± 5 mm)."));
        QVERIFY(!text("txtnaechstesteil").isEmpty());
    }

    void neuClearsIt()
    {
        QVERIFY(prepareSpringbackJob());
        QVERIFY(f.typeOver(Window::frmrueck, "txtcharge", "4711"));
        QVERIFY(measure("1030"));
        QVERIFY(!text("txtwirksam").isEmpty());
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(f.window(Window::frmrueck));
        for (const char *field : {"txtwerkstoff", "txtstreckgrenze", "txtemodul", "txtzeugnis", "txtcharge", "txtwand",
                                  "txtbreite", "txteingestellt", "txtgemessen", "txtwirksam", "txtnaechstesteil",
                                  "txtlast", "txtdzlast", "txtslast", "txtskalawert", "txtbandvon", "txtbandbis"})
            QVERIFY2(text(field).isEmpty(), field);
        QVERIFY(passes().isEmpty());
        QVERIFY(!window()->lastMeasurement());
        QVERIFY(text("lbfehlt").startsWith("Material fehlt"));
    }

    // Numbers are read and written in the user's number format.
    void englishNumbers()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        f.fillMasterData("48.3", "400", "80");
        f.set("txtradius", "1000");
        const bool ready = openWindow() && pickGrade(0) && f.typeOver(Window::frmrueck, "txtwand", "2.6");
        const QString tolerance = text("txttoleranz"), loaded = text("txtlast");
        testsupport::useGermanNumbers();
        QVERIFY(ready);
        QCOMPARE(tolerance, QString("0.5"));
        QVERIFY(loaded.contains(QLatin1Char('.')));
        const calc::BendJob j = job();
        QCOMPARE(loaded,
                 QString::fromStdString(
                     calc::FormatReal(calc::RoundHalfEven(*calc::LoadedOuterRadius(j.section, j.material, 1000), 1),
                                      calc::Separators::english())));
    }

    // "Ende" unloads the window and the material dialog before the main window.
    void endeUnloadsIt()
    {
        QVERIFY(openWindow());
        QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst));
        QVERIFY(f.settled());
        QList<Window> unloaded;
        connect(&f.forms(), &kalmero::Forms::unloaded, this, [&unloaded](Window w) { unloaded << w; });
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(unloaded.contains(Window::frmrueck));
        QVERIFY(unloaded.contains(Window::frmwst));
        QCOMPARE(unloaded.last(), Window::Eingang);
        QVERIFY(!f.window(Window::frmrueck));
    }
};

KALMERO_TEST_MAIN(TestFrmRueck)
#include "tst_frmrueck.moc"
