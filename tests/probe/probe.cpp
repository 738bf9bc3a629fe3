// A plugin of the toolkit that watches a whole program from inside its own
// process, without a line of test code in the program: the toolkit loads it
// at start when asked to, e.g.
//   QT_PLUGIN_PATH=<build>/tests/probe QT_QPA_GENERIC_PLUGINS=kalmeroprobe:ende kalmero
// When every window shown at start has painted its first frame, it prints
//   frame <widgets of the first window> <working directory>
// then "cpu <milliseconds>", the processor time the process has used so far
// on all its threads, and one line "window <name>" per visible window, "notice <text>" for an
// open notice, then clicks the button named after the colon ("ende") the
// way the operator would, or ends the event loop when no button is named.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGenericPlugin>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class Probe : public QObject
{
public:
    explicit Probe(const QString &button)
        : m_button(button)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && !m_painted.contains(widget)) {
            m_painted.insert(widget);
            if (!m_first)
                m_first = widget;
            // After the paint event the frame is finished and flushed.
            QTimer::singleShot(0, this, &Probe::check);
        }
        return false;
    }

private:
    void check()
    {
        if (m_done)
            return;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (w->isVisible() && !m_painted.contains(w))
                return;
        m_done = true;
        std::printf("frame %d %s\n", m_first ? int(m_first->findChildren<QWidget *>().size()) : 0,
                    qPrintable(QDir::currentPath()));
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("cpu %.3f\n", cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6);
        for (QWidget *w : windows) {
            if (!w->isVisible())
                continue;
            std::printf("window %s\n", qPrintable(w->objectName()));
            if (w->objectName() == QLatin1String("hinweis"))
                if (QObject *text = w->findChild<QObject *>(QStringLiteral("hinweis")))
                    std::printf("notice %s\n", qPrintable(text->property("plainText").toString()));
        }
        std::fflush(stdout);
        if (m_button.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        for (QWidget *w : windows) {
            if (auto *button = w->findChild<QAbstractButton *>(m_button)) {
                std::printf("click %s\n", qPrintable(m_button));
                std::fflush(stdout);
                button->click();
                return;
            }
        }
        std::printf("no button %s\n", qPrintable(m_button));
        std::fflush(stdout);
        QCoreApplication::exit(3);
    }

    QString m_button;
    QSet<QWidget *> m_painted;
    QPointer<QWidget> m_first;
    bool m_done = false;
};

class ProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")

public:
    QObject *create(const QString &, const QString &options) override { return new Probe(options); }
};

} // namespace

#include "probe.moc"
