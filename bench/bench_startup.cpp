// Start-up of the program against the floor of its toolkit: the main window
// built, shown and painted, beside a bare window with the same number of
// widgets. Each start runs in a process of its own, so that its peak memory
// is its own; the parent prints the medians and the peaks.
#include "app/program.h"
#include "ui/main/eingang.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ends the event loop once the window has been painted for the first time.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QWidget *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_painted = false;
};

std::unique_ptr<QWidget> bareWindow(int widgets)
{
    auto window = std::make_unique<QWidget>();
    window->resize(792, 542);
    for (int i = 0; i < widgets; ++i) {
        QWidget *w = nullptr;
        switch (i % 3) {
        case 0: w = new QLabel(QString("Beschriftung %1").arg(i), window.get()); break;
        case 1: w = new QLineEdit(window.get()); break;
        default: w = new QPushButton(QString("Knopf %1").arg(i), window.get()); break;
        }
        w->setGeometry((i % 8) * 96, (i / 8) * 52, 90, 40);
    }
    return window;
}

int child(int argc, char *argv[], bool program, int bareWidgets)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<kalmero::Program> kalmero;
    std::unique_ptr<QWidget> bare;
    QWidget *window = nullptr;
    int widgets = 0;
    if (program) {
        kalmero = kalmero::start();
        window = &kalmero->eingang();
        widgets = window->findChildren<QWidget *>().size();
    } else {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setFont(QFont("DejaVu Sans", 8));
        bare = bareWindow(bareWidgets);
        window = bare.get();
        window->showMaximized();
        widgets = window->findChildren<QWidget *>().size();
    }
    PaintWatcher watcher(window);
    window->update();
    app.exec();
    const double ms = timer.nsecsElapsed() / 1e6;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld %d\n", ms, usage.ru_maxrss, widgets);
    return 0;
}

struct Sample
{
    double ms;
    long kb;
    int widgets;
};

Sample run(const char *self, const char *mode)
{
    const std::string command = std::string("\"") + self + "\" " + mode;
    FILE *pipe = popen(command.c_str(), "r");
    Sample s{0, 0, 0};
    if (!pipe || std::fscanf(pipe, "%lf %ld %d", &s.ms, &s.kb, &s.widgets) != 3)
        std::fprintf(stderr, "start-up run failed: %s\n", command.c_str());
    if (pipe)
        pclose(pipe);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return child(argc, argv, true, 0);
    if (argc > 2 && std::strcmp(argv[1], "--bare") == 0)
        return child(argc, argv, false, std::atoi(argv[2]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> programMs, bareMs;
    long programKb = 0, bareKb = 0;
    int programWidgets = 0, bareWidgets = 0;
    for (int i = 0; i < runs; ++i) { // interleaved, so that load on the machine hits both alike
        const Sample p = run(argv[0], "--program");
        const Sample b = run(argv[0], ("--bare " + std::to_string(p.widgets)).c_str());
        programMs.push_back(p.ms);
        bareMs.push_back(b.ms);
        programKb = std::max(programKb, p.kb);
        bareKb = std::max(bareKb, b.kb);
        programWidgets = p.widgets;
        bareWidgets = b.widgets;
    }
    const double pm = median(programMs), bm = median(bareMs);
    std::printf("%-28s %12s %14s %8s\n", "start-up until painted", "median ms", "peak RSS KiB", "widgets");
    std::printf("%-28s %12.1f %14ld %8d\n", "Kalmero main window", pm, programKb, programWidgets);
    std::printf("%-28s %12.1f %14ld %8d\n", "bare Qt window", bm, bareKb, bareWidgets);
    std::printf("%-28s %12.2f %14.2f\n", "ratio (goal at most 1.30)", pm / bm, double(programKb) / double(bareKb));
    return 0;
}
