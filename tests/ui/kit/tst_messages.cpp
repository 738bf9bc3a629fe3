/*
 * Compares each notice text of the messages header with the operator's wording, byte for byte in
 * UTF-8. The data function pairs every constant with its expected bytes, and the test function
 * converts the constant to UTF-8 and compares the two, so one changed character or umlaut fails
 * its row.
 */
#include "ui/kit/messages.h"

#include <QtTest>

namespace messages = kalmero::messages;

// The windows and their tests take the notices from one header; here each
// text is held against the operator's wording once, byte for byte, so that a
// change to the header cannot pass unseen.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void wording_data()
    {
        // clang-format off
        QTest::addColumn<QString>("message");
        // A byte array rather than a string: the literals are the source file's own bytes, so the
        // comparison is with UTF-8 exactly as the text is stored.
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("no material") << messages::kNoMaterial << QByteArray("Bitte geben Sie zunächst die Materialdaten ein!");
        QTest::newRow("no machine") << messages::kNoMachine << QByteArray("Bitte wählen Sie zunächst die Maschine aus!");
        QTest::newRow("no roll") << messages::kNoRoll << QByteArray("Bitte wählen Sie zunächst das Biegewerkzeug/-Rolle aus!");
        QTest::newRow("no radius") << messages::kNoRadius << QByteArray("Bitte geben Sie den gewünschten Biegeradius ein!");
        QTest::newRow("radius too small") << messages::kRadiusTooSmall << QByteArray("Dieser Biegeradius ist mit dieser Maschine und Biegerolle nicht erreichbar!");
        QTest::newRow("no measuring tool") << messages::kNoMeasuringTool << QByteArray("Bitte wählen Sie zunächst ein Messwerkzeug!");
        QTest::newRow("no correction") << messages::kNoCorrection << QByteArray(
                                              "Für diesen Radius lässt sich keine Zustellungskorrektur berechnen!");
        QTest::newRow("no helix data") << messages::kNoHelixData << QByteArray("Bitte geben Sie zunächst alle Wendeldaten ein!");
        QTest::newRow("not printed") << messages::kNotPrinted << QByteArray("Der Auftragszettel konnte nicht gedruckt werden!");
        // The two adjacent literals join into one byte string, so the line break in the source
        // adds no space.
        QTest::newRow("second Ende") << messages::kSecondEndeEndsWithoutSaving << QByteArray("Ein zweites „Ende“ beendet das Programm, ohne den Datensatz zu "
                                                   "speichern.");
        // clang-format on
    }
    void wording()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, utf8);
        // Comparing the encoded bytes also fails a text that looks the same but is written with
        // other characters, such as a different kind of quotation mark.
        QCOMPARE(message.toUtf8(), utf8);
    }
};

// No application object is needed, since only strings are compared.
QTEST_APPLESS_MAIN(TestMessages)

#include "tst_messages.moc"
