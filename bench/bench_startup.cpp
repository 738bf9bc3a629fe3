// Start-up of the program as the operator feels it: from exec to the first
// painted frame of the main window, beside a bare Qt window with as many
// widgets, each start a whole process of its own. Both are watched by the
// probe plugin of the tests (tests/probe), which prints a line once every
// window shown at start has painted; the time runs from just before the
// process is spawned to the moment that line arrives. The two kinds of start
// come in pairs, in random order within each pair, so that load on the
// machine hits both alike.
//   bench_startup [pairs, default 15]
// or, to compare with another build of the program,
//   bench_startup PAIRS PROGRAM
// Beside the time the table shows the processor time each process had used
// by its first frame, on all its threads, which a busy machine disturbs less.
// The platform is the environment's (QT_QPA_PLATFORM), offscreen when none
// is set; tools/bench.sh runs it on an X server.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern char **environ;

namespace {

// The bare window: labels, fields and buttons, as many widgets as the main
// window has, in the same style and font, filling the screen as it does.
int bare(int argc, char *argv[], int widgets)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setFont(QFont("DejaVu Sans", 8));
    QWidget window;
    window.setWindowTitle("Kalmero");
    for (int i = 0; i < widgets; ++i) {
        QWidget *w = nullptr;
        switch (i % 3) {
        case 0: w = new QLabel(QString("Beschriftung %1").arg(i), &window); break;
        case 1: w = new QLineEdit(&window); break;
        default: w = new QPushButton(QString("Knopf %1").arg(i), &window); break;
        }
        w->setGeometry((i % 8) * 96, (i / 8) * 52, 90, 40);
    }
    if (QScreen *screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    window.show();
    return app.exec();
}

struct Start
{
    double ms = 0;   // exec to the first painted frame
    double cpu = 0;  // processor time used by then
    long kb = 0;     // peak resident memory of the whole run
    int widgets = 0; // widgets of the first window, as the probe counted them
    bool ok = false;
};

// Spawns the command with the probe loaded and times it until the probe's line.
Start run(const std::vector<std::string> &command)
{
    Start s;
    int out[2];
    if (pipe(out) != 0)
        return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const auto begin = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return s;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    const auto end = std::chrono::steady_clock::now();
    // The rest of what it prints is read so that it can end.
    std::string rest;
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        rest.append(chunk, size_t(n));
    std::sscanf(rest.c_str(), "cpu %lf", &s.cpu);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.ms = std::chrono::duration<double, std::milli>(end - begin).count();
    s.kb = usage.ru_maxrss;
    s.ok = std::sscanf(line.c_str(), "frame %d", &s.widgets) == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!s.ok)
        std::fprintf(stderr, "start-up run failed: %s (%s)\n", command[0].c_str(), line.c_str());
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--bare") == 0)
        return bare(argc, argv, std::atoi(argv[2]));

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_LOGGING_RULES", "*.warning=false", 1);
    setenv("QT_PLUGIN_PATH", KALMERO_PROBE_PATH, 1);
    char data[] = "/tmp/kalmero-bench-XXXXXX";
    if (!mkdtemp(data))
        return 1;

    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The program ends through "Ende", the bare window when the probe has seen it.
    setenv("QT_QPA_GENERIC_PLUGINS", "kalmeroprobe:ende", 1);
    const std::vector<std::string> program{argc > 2 ? argv[2] : KALMERO_PROGRAM, "--data", data};
    const Start first = run(program); // also warms the caches of the disk
    if (!first.ok)
        return 1;
    const std::vector<std::string> bareWindow{argv[0], "--bare", std::to_string(first.widgets)};

    std::mt19937 order(std::random_device{}());
    std::vector<double> programMs, bareMs, programCpu, bareCpu, pairRatios;
    long programKb = 0, bareKb = 0;
    int bareWidgets = 0;
    for (int i = 0; i < pairs; ++i) {
        Start p, b;
        const bool programFirst = order() % 2;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == programFirst) {
                setenv("QT_QPA_GENERIC_PLUGINS", "kalmeroprobe:ende", 1);
                p = run(program);
            } else {
                setenv("QT_QPA_GENERIC_PLUGINS", "kalmeroprobe", 1);
                b = run(bareWindow);
            }
        }
        if (!p.ok || !b.ok)
            return 1;
        programMs.push_back(p.ms);
        bareMs.push_back(b.ms);
        programCpu.push_back(p.cpu);
        bareCpu.push_back(b.cpu);
        pairRatios.push_back(p.ms / b.ms);
        programKb = std::max(programKb, p.kb);
        bareKb = std::max(bareKb, b.kb);
        bareWidgets = b.widgets;
    }
    const double pm = median(programMs), bm = median(bareMs);
    const double pc = median(programCpu), bc = median(bareCpu);
    std::printf("%-34s %10s %10s %14s %8s\n", "exec to first painted frame", "median ms", "cpu ms", "peak RSS KiB",
                "widgets");
    std::printf("%-34s %10.1f %10.1f %14ld %8d\n", "Kalmero main window", pm, pc, programKb, first.widgets);
    std::printf("%-34s %10.1f %10.1f %14ld %8d\n", "bare Qt window, as many widgets", bm, bc, bareKb, bareWidgets);
    std::printf("%-34s %10.2f %10.2f %14.2f\n", "ratio (goal at most 1.10)", pm / bm, pc / bc,
                double(programKb) / double(bareKb));
    // Each pair ran within a fraction of a second, under the same load.
    std::printf("%-34s %10.2f\n", "median of the ratios of the pairs", median(pairRatios));
    rmdir(data);
    return 0;
}
