#include "tests/programfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPrintDialog>
#include <QTimer>

// The dialogs and menus that the toolkit draws for the program speak German
// under the German locale, as the program's own windows do.
class TestToolkitTexts : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // The texts of a menu's entries, without their shortcuts.
    static QStringList entries(const QMenu &menu)
    {
        QStringList texts;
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

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void textFieldMenu_data()
    {
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        const char *entries[][2] = {
            {"&Undo", "&Rückgängig"},          {"&Redo", "Wieder&herstellen"},
            {"Cu&t", "&Ausschneiden"},         {"&Copy", "&Kopieren"},
            {"&Paste", "Einf&ügen"},           {"Delete", "Löschen"},
            {"Select All", "Alles auswählen"},
        };
        for (const auto &[english, german] : entries) {
            QTest::addRow("main window deduction, %s", german) << Window::Eingang << "txtabzug" << english << german;
            QTest::addRow("helix window R, %s", german) << Window::FRMWENDEL << "R" << english << german;
        }
    }
    void textFieldMenu()
    {
        QFETCH(Window, window);
        QFETCH(QString, field);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        auto *edit = w->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        const QStringList shown = entries(*menu);
        QVERIFY2(shown.contains(german), qPrintable(shown.join(" | ")));
        QVERIFY2(!shown.contains(english), qPrintable(shown.join(" | ")));
    }

    void printerDialog_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("printer group") << "Printer"
                                       << "Drucker";
        QTest::newRow("print to a PDF file") << "Print to File (PDF)"
                                             << "In PDF-Datei drucken";
        QTest::newRow("options") << "&Options >>"
                                 << "&Einstellungen >>";
        QTest::newRow("print") << "&Print"
                               << "&Drucken";
        QTest::newRow("cancel") << "Cancel"
                                << "Abbrechen";
    }
    void printerDialog()
    {
        QFETCH(QString, english);
        QFETCH(QString, german);
        QWidget *sheet = f.forms().show(Window::frmdruck);
        QVERIFY(sheet);
        QVERIFY(f.activate(sheet));

        QStringList shown;
        bool sawDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            shown = texts(dialog);
            dialog->reject();
        });
        QTest::mouseClick(f.button(Window::frmdruck, "Command2"), Qt::LeftButton);

        QVERIFY(sawDialog);
        QVERIFY2(shown.contains(german), qPrintable(shown.join(" | ")));
        QVERIFY2(!shown.contains(english), qPrintable(shown.join(" | ")));
    }
};

KALMERO_TEST_MAIN(TestToolkitTexts)
#include "tst_toolkittexts.moc"
