#include "tests/programfixture.h"
#include "ui/kit/picturebutton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>

// No caption of any window is cut off: every label and button text fits the
// room its control gives it, in the control's own font. ctest runs this at
// the normal scale and again at twice the scale (QT_SCALE_FACTOR=2).
class TestCaptions : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // Where a label draws its text: inside its frame and margin, and its indent.
    static QRect labelRoom(const QLabel *label)
    {
        QRect room
            = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0) {
            const Qt::Alignment align = label->alignment();
            if (align & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (align & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (align & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (align & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        return room;
    }

    // Where a button draws its caption: below its picture, or in the contents
    // of the face that the style leaves for it.
    static QRect buttonRoom(const QAbstractButton *button, bool &wraps)
    {
        if (const auto *pictured = qobject_cast<const kalmero::PictureButton *>(button)) {
            wraps = true;
            return pictured->captionRect();
        }
        wraps = false;
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        if (const auto *push = qobject_cast<const QPushButton *>(button))
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }

    // What is cut off of the text in the room, or nothing when it fits.
    static QString clipped(const QString &what, const QFont &font, const QWidget *widget, const QString &text,
                           const QRect &room, bool wraps)
    {
        const QFontMetrics metrics(font, const_cast<QWidget *>(widget));
        int width = 0, height = 0;
        if (wraps) {
            const QRect needed
                = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, text);
            width = needed.width();
            height = needed.height();
        } else {
            // The blank that the last character keeps after its ink (its
            // right bearing) may fall outside; its ink may not.
            width = metrics.horizontalAdvance(text) - qMax(0, metrics.rightBearing(text.back()));
            height = metrics.height();
        }
        if (width <= room.width() && height <= room.height())
            return QString();
        return QString("%1 \"%2\" needs %3 x %4 px and has %5 x %6")
            .arg(what, text)
            .arg(width)
            .arg(height)
            .arg(room.width())
            .arg(room.height());
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void captionsFit_data()
    {
        QTest::addColumn<Window>("window");
        QTest::newRow("main window") << Window::Eingang;
        QTest::newRow("notice") << Window::hinweis;
        QTest::newRow("infeed dialog") << Window::frmradius;
        QTest::newRow("material dialog") << Window::frmm;
        QTest::newRow("machine dialog") << Window::frmmas;
        QTest::newRow("roll dialog") << Window::frmrol;
        QTest::newRow("measuring-tool dialog") << Window::frmwkz;
        QTest::newRow("helix window") << Window::FRMWENDEL;
        QTest::newRow("job sheet") << Window::frmdruck;
        QTest::newRow("material grade dialog") << Window::frmwst;
        QTest::newRow("springback window") << Window::frmrueck;
    }
    void captionsFit()
    {
        QFETCH(Window, window);
        QWidget *w = f.window(window) ? f.window(window) : f.forms().show(window);
        QVERIFY(w);
        // The second run must really draw at twice the scale.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(w->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());

        QStringList cut;
        int checked = 0;
        for (const QLabel *label : w->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            ++checked;
            const QString what = clipped(label->objectName(), label->font(), label, label->text(), labelRoom(label),
                                         label->wordWrap());
            if (!what.isEmpty())
                cut << what;
        }
        for (const QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
            if (button->text().isEmpty())
                continue;
            ++checked;
            bool wraps = false;
            const QRect room = buttonRoom(button, wraps);
            const QString what = clipped(button->objectName(), button->font(), button, button->text(), room, wraps);
            if (!what.isEmpty())
                cut << what;
        }
        QVERIFY(checked > 0);
        QVERIFY2(cut.isEmpty(), qPrintable("\n" + cut.join("\n")));
    }
};

KALMERO_TEST_MAIN(TestCaptions)
#include "tst_captions.moc"
