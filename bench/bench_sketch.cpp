// The sketch of the bend redrawn after a field change, on a main window of
// 1920 × 1080: the radius field written (as the infeed dialog's OK writes it),
// the sketch recomputed and painted at once. The goal is a median of at most
// 2 ms on the development machine; "ratio" sets the median against the floor,
// a plain panel of the same size that only fills its ground, painted in the
// same run.

#include "app/program.h"
#include "bench/windowbench.h"
#include "sketch/sketchpanel.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The floor: a panel that paints nothing but its ground.
class GroundOnly : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kalmero::look::panelBlue); }
};

// Counts the paints a widget receives, so that a repaint that paints nothing
// (a window not yet exposed) is not taken for a fast one.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long paints = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void fillJob(kalmero::Eingang &eingang)
{
    eingang.ui.txtmat->setText("40");
    eingang.ui.txtmas->setText("300");
    eingang.ui.txtrolle->setText("50");
    eingang.ui.txtbruecke->setText("300");
    eingang.ui.txtabzug->setText("0");
    eingang.ui.txtradius->setText("500");
}

void RedrawAfterFieldChange(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto program = kalmero::start();
    kalmero::Eingang &eingang = program->eingang();
    kalmero::SketchPanel &sketch = program->sketch();
    QElapsedTimer settling;
    settling.start();
    // Once the window has been maximized on the platform's screen, it is
    // made as large as a 1920 × 1080 screen.
    while (!(eingang.windowHandle() && eingang.windowHandle()->isExposed()) && settling.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    eingang.setGeometry(0, 0, 1920, 1080);
    PaintCounter sketchPaints(&sketch);
    while ((!sketch.isVisible() || eingang.width() != 1920 || sketchPaints.paints == 0) && settling.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!sketch.isVisible() || sketchPaints.paints == 0) {
        std::fprintf(stderr, "visible %d width %d paints %ld\n", int(sketch.isVisible()), eingang.width(),
                     sketchPaints.paints);
        state.SkipWithError("the sketch is not shown at 1920x1080");
        return;
    }
    fillJob(eingang);

    GroundOnly ground(&eingang);
    ground.setGeometry(sketch.geometry());
    // In the sketch's place while it is measured.
    sketch.hide();
    ground.show();
    QCoreApplication::processEvents();
    PaintCounter groundPaints(&ground);
    std::vector<double> floorTimes;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        ground.repaint();
        floorTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    ground.hide();
    sketch.show();
    QCoreApplication::processEvents();
    if (groundPaints.paints < 200) {
        state.SkipWithError("the floor was not painted");
        return;
    }
    const long paintsBefore = sketchPaints.paints;

    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        eingang.ui.txtradius->setText(i++ % 2 ? "500" : "1000");
        sketch.repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (sketchPaints.paints - paintsBefore < long(times.size())) {
        state.SkipWithError("the sketch was not painted on every change");
        return;
    }
    const double floor = median(floorTimes);
    state.counters["median_ms"] = median(times);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? median(times) / floor : 0.0;
    state.counters["panel_w"] = sketch.width();
    state.counters["panel_h"] = sketch.height();
    QDir::setCurrent(oldDir);
}
BENCHMARK(RedrawAfterFieldChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    windowbench::prepare();
    QApplication app(argc, argv);
    return windowbench::run(argc, argv);
}
