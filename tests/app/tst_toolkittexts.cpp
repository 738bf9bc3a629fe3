/*
 * Checks that the toolkit's context menu for line edits and its printer dialog show German texts
 * and not the English ones, also when the default locale is English or C before the program
 * starts. Each row restarts the program under its locale through startUnder. It then collects the
 * shown texts, either the menu entries cut before their shortcut or every button, label, group and
 * combo text of the dialog. cleanup puts the German default back, so the next test's init starts
 * under it.
 */
#include "tests/programfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPrintDialog>
#include <QTimer>

// The dialogs and menus that the toolkit draws for the program speak German,
// as the program's own windows do, also on a desktop in another language.
class TestToolkitTexts : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // The texts of a menu's entries, without their shortcuts.
    static QStringList entries(const QMenu &menu)
    {
        QStringList texts;
        // Separators carry no text and are skipped. section('\t', 0, 0) keeps what stands before
        // the tab: "&Copy\tCtrl+C" gives "&Copy". The mnemonic "&" stays, so the data rows include
        // it.
        for (const QAction *action : menu.actions())
            if (!action->isSeparator())
                texts << action->text().section('\t', 0, 0);
        return texts;
    }

    // Every text the printer dialog shows: buttons, labels, group titles and
    // the entries of its lists.
    static QStringList texts(const QWidget *dialog)
    {
        QStringList texts;
        // findChildren searches the whole tree, so widgets nested in layouts and group boxes count
        // too. Duplicates do no harm because the texts are only searched with contains.
        for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            texts << b->text();
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            texts << l->text();
        for (const QGroupBox *g : dialog->findChildren<QGroupBox *>())
            texts << g->title();
        for (const QComboBox *c : dialog->findChildren<QComboBox *>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        return texts;
    }

    // The program started again on a desktop in the language.
    bool startUnder(const QLocale &desktop)
    {
        // The program is stopped before the default changes, so that the next start builds every
        // window under the new locale.
        f.stop();
        QLocale::setDefault(desktop);
        return f.start();
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        f.stop();
        // startUnder leaves its locale as the default, and init of the next test would otherwise
        // start under it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void textFieldMenu_data()
    {
        // clang-format off
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QLocale>("desktop");
        // Each English/German pair yields four rows: two windows under a German desktop, one under
        // an English desktop and one under the C locale.
        const char *entries[][2] = {
            {"&Undo", "&Rückgängig"},          {"&Redo", "Wieder&herstellen"},
            {"Cu&t", "&Ausschneiden"},         {"&Copy", "&Kopieren"},
            {"&Paste", "Einf&ügen"},           {"Delete", "Löschen"},
            {"Select All", "Alles auswählen"},
        };
        for (const auto &[english, german] : entries) {
            QTest::addRow("main window deduction, %s", german) << Window::Eingang << "txtabzug" << english << german << QLocale(QLocale::German, QLocale::Germany);
            QTest::addRow("helix window R, %s", german) << Window::FRMWENDEL << "R" << english << german << QLocale(QLocale::German, QLocale::Germany);
            QTest::addRow("English desktop, main window deduction, %s", german) << Window::Eingang << "txtabzug" << english << german << QLocale(QLocale::English, QLocale::UnitedStates);
            QTest::addRow("C desktop, helix window R, %s", german) << Window::FRMWENDEL << "R" << english << german << QLocale::c();
        }
        // clang-format on
    }
    void textFieldMenu()
    {
        QFETCH(Window, window);
        QFETCH(QString, field);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QFETCH(QLocale, desktop);
        QVERIFY(startUnder(desktop));
        // The main window is open after start; the helix window is shown through the fixture's
        // forms when it is not yet open.
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        auto *edit = w->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // createStandardContextMenu hands the caller a new menu; the unique_ptr deletes it when
        // the test ends.
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        const QStringList shown = entries(*menu);
        QVERIFY2(shown.contains(german), qPrintable(shown.join(" | ")));
        QVERIFY2(!shown.contains(english), qPrintable(shown.join(" | ")));
    }

    void printerDialog_data()
    {
        // clang-format off
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QLocale>("desktop");
        const char *texts[][2] = {
            {"Printer", "Drucker"},
            {"Print to File (PDF)", "In PDF-Datei drucken"},
            {"&Options >>", "&Einstellungen >>"},
            {"&Print", "&Drucken"},
            {"Cancel", "Abbrechen"},
        };
        for (const auto &[english, german] : texts) {
            QTest::addRow("German desktop, %s", german) << english << german << QLocale(QLocale::German, QLocale::Germany);
            QTest::addRow("English desktop, %s", german) << english << german << QLocale(QLocale::English, QLocale::UnitedStates);
        }
        // clang-format on
    }
    void printerDialog()
    {
        QFETCH(QString, english);
        QFETCH(QString, german);
        QFETCH(QLocale, desktop);
        QVERIFY(startUnder(desktop));
        QWidget *sheet = f.forms().show(Window::frmdruck);
        QVERIFY(sheet);
        QVERIFY(f.activate(sheet));

        QStringList shown;
        bool sawDialog = false;
        // The click below opens the print dialog modally and does not return until the dialog
        // closes. The zero timer fires inside the dialog's event loop, reads its texts and rejects
        // it, so the click returns. When no print dialog is the active modal widget, sawDialog
        // stays false.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // shown and sawDialog are captured by reference; this is sound because the lambda runs
            // during the click, while both still live.
            sawDialog = true;
            shown = texts(dialog);
            dialog->reject();
        });
        QTest::mouseClick(f.button(Window::frmdruck, "Command2"), Qt::LeftButton);

        // Checked first, so that a dialog that never appeared fails apart from a dialog whose
        // texts are wrong.
        QVERIFY(sawDialog);
        QVERIFY2(shown.contains(german), qPrintable(shown.join(" | ")));
        QVERIFY2(!shown.contains(english), qPrintable(shown.join(" | ")));
    }
};

KALMERO_TEST_MAIN(TestToolkitTexts)
#include "tst_toolkittexts.moc"
