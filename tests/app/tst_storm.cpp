#include "journal/auftragsbuch.h"
#include "print/frmdruck.h"
#include "tests/programfixture.h"

#include <QAbstractItemView>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>

#include <optional>

// Random texts in every editable field and random clicks on every button of
// every open window, many rounds: the program must neither crash, hang nor
// throw, and must still compute right afterwards. The seed is printed.
class TestStorm : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    QRandomGenerator m_random;
    QTemporaryDir m_printDir;
    int m_restarts = 0;
    int m_prints = 0;

    QString randomText()
    {
        static const QStringList odd = {
            "",
            " ",
            "   ",
            "0",
            "-0",
            "1e308",
            "1E308",
            "-1E308",
            "1E309",
            "1E-400",
            ",",
            ".",
            ",.,",
            "..",
            "12,5",
            "1.250",
            "1000",
            "500,5",
            "-5",
            "abc",
            "12,5 mm",
            "NaN",
            "inf",
            QString::fromUtf8("\u221e"),
            QString::fromUtf8("\u200f500"),
            QString::fromUtf8("\u202e12,5"),
            QString("1\x01\x02"),
            QString("\t7\t"),
            QString(30, '9'),
            QString(10000, '9'),
            QString(10000, ','),
            QString::fromUtf8("1\u00a0250"),
        };
        if (m_random.bounded(3) == 0) {
            const double v = (m_random.generateDouble() - 0.3) * std::pow(10.0, m_random.bounded(8));
            return QLocale().toString(v, 'f', m_random.bounded(5));
        }
        return odd.at(m_random.bounded(odd.size()));
    }

    QList<QWidget *> openWindows()
    {
        QList<QWidget *> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->objectName().isEmpty())
                windows << w;
        return windows;
    }

    template <typename T>
    QList<T *> usable(QWidget *window)
    {
        QList<T *> result;
        for (T *c : window->findChildren<T *>())
            if (c->isVisibleTo(window) && c->isEnabled())
                result << c;
        return result;
    }

    // Types a random text into a random field of the window; fails when
    // the window could not be made active.
    testsupport::Result typeSomething(QWidget *window)
    {
        QList<QLineEdit *> fields;
        for (QLineEdit *e : usable<QLineEdit>(window))
            if (!e->isReadOnly())
                fields << e;
        if (fields.isEmpty())
            return {};
        QLineEdit *field = fields.at(m_random.bounded(fields.size()));
        const QString text = randomText();
        KALMERO_REQUIRE(f.activate(window));
        QTest::mouseClick(field, Qt::LeftButton);
        const bool typeable = text.size() <= 40
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
        if (!typeable) {
            // Test keyboards type printable ASCII only; typing ten thousand
            // characters one by one adds nothing either.
            field->setText(text);
        } else {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, text);
        }
        if (m_random.bounded(4) == 0)
            QTest::keyClick(field, Qt::Key_Tab);
        return {};
    }

    // Clicks a random button of the window; fails when the click or what
    // "Ende" must do does not happen.
    testsupport::Result clickSomething(QWidget *window)
    {
        const QList<QAbstractButton *> buttons = usable<QAbstractButton>(window);
        if (buttons.isEmpty())
            return {};
        QAbstractButton *button = buttons.at(m_random.bounded(buttons.size()));
        if (window->objectName() == windowName(Window::frmdruck) && button->objectName() == "Command2") {
            // The system's print dialog would wait for a person: print as if a
            // PDF printer had been chosen there.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_printDir.filePath(QString("sheet%1.pdf").arg(m_prints++)));
            static_cast<kalmero::FrmDruck *>(window)->printAndUnload(printer);
            return {};
        }
        if (window->objectName() == windowName(Window::frmdruck) && button->objectName() == "pdf") {
            // So would the file dialog of the PDF sheet.
            static_cast<kalmero::FrmDruck *>(window)->savePdfTo(
                m_printDir.filePath(QString("sheet%1.pdf").arg(m_prints++)));
            return {};
        }
        if (window->objectName() == windowName(Window::Auftragsbuch) && button->objectName() == "exportieren") {
            // The system's file dialog would wait for a person as well.
            static_cast<kalmero::Auftragsbuch *>(window)->exportTo(m_printDir.filePath("auftragsbuch.csv"));
            return {};
        }
        const bool ende = window->objectName() == windowName(Window::Eingang) && button->objectName() == "ende";
        if (ende && m_random.bounded(8) != 0)
            return {}; // long sequences find more than many restarts
        KALMERO_REQUIRE(f.click(button));
        if (ende) {
            // "Ende" goes on once the tables' saves have answered.
            KALMERO_REQUIRE(f.settled());
            // A save that fails keeps the program running once, and says so.
            if (!openWindows().isEmpty()) {
                KALMERO_REQUIRE(f.window(Window::hinweis));
                KALMERO_REQUIRE2(f.text(Window::hinweis, "hinweis").contains("Der Datensatz wurde nicht gespeichert"),
                                 f.text(Window::hinweis, "hinweis"));
                KALMERO_REQUIRE(f.click(Window::Eingang, "ende"));
                KALMERO_REQUIRE(f.settled());
            }
            KALMERO_REQUIRE(openWindows().isEmpty());
            f.stop();
            KALMERO_REQUIRE(f.start());
            ++m_restarts;
        }
        return {};
    }

    void chooseRow(QWidget *window)
    {
        const QList<QAbstractItemView *> grids = usable<QAbstractItemView>(window);
        if (grids.isEmpty())
            return;
        QAbstractItemView *grid = grids.first();
        const int rows = grid->model() ? grid->model()->rowCount() : 0;
        if (rows > 0)
            grid->setCurrentIndex(grid->model()->index(m_random.bounded(rows), 0));
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void storm()
    {
        // A fixed seed by default, so that every run of the suite is the same;
        // KALMERO_STORM_SEED=random explores, a number replays.
        const QByteArray asked = qgetenv("KALMERO_STORM_SEED");
        const quint32 seed = asked.isEmpty() ? 20261213u
            : asked == "random"              ? QRandomGenerator::global()->generate()
                                             : asked.toUInt();
        qInfo("storm seed %u (replay with KALMERO_STORM_SEED=%u)", seed, seed);
        m_random.seed(seed);
        const int actions = qEnvironmentVariableIsSet("KALMERO_STORM_ACTIONS")
            ? qEnvironmentVariableIntValue("KALMERO_STORM_ACTIONS")
            : 4000;

        for (int i = 0; i < actions; ++i) {
            const QList<QWidget *> windows = openWindows();
            QVERIFY2(!windows.isEmpty(), "the main window is gone without \"Ende\"");
            QWidget *window = windows.at(m_random.bounded(windows.size()));
            switch (m_random.bounded(5)) {
            case 0:
            case 1: KALMERO_VERIFY(typeSomething(window)); break;
            case 2: chooseRow(window); break;
            default: KALMERO_VERIFY(clickSomething(window)); break;
            }
            QCoreApplication::processEvents();
        }
        qInfo("%d actions, %d restarts through \"Ende\", %d sheets printed", actions, m_restarts, m_prints);

        // One full job after the storm, on whatever windows it left open.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        f.mainLabel("lbbruecke")->show();
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QLineEdit *radius = f.field(Window::frmradius, "radius");
        QVERIFY(radius);
        radius->setReadOnly(false); // the helix may have locked it
        radius->setText("1000");
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QCOMPARE(f.main("txtradius")->text(), QString("1000"));
        QCOMPARE(f.main("txts")->text(), QString("18,7"));
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
        QCOMPARE(f.main("txtmw")->text(), QString("11,79"));
        f.set("txtmw", "10,5");
        QVERIFY(f.click(Window::Eingang, "radius"));
        QCOMPARE(f.main("txtar")->text(), QString("1116,68"));
        QCOMPARE(f.main("txtzuko")->text(), QString("1,4"));
    }
};

KALMERO_TEST_MAIN(TestStorm)
#include "tst_storm.moc"
