// Usage: first_frame <program> [runs]
//
// Starts the program `runs` times (10 unless given) on a fresh home folder and measures, for
// each start, the wall time from launching the process to the line its window writes after the
// first frame; prints every run and the minimum and median. The first run warms the disk cache
// and is left out of the figures.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: first_frame <program> [runs]\n");
        return 2;
    }
    const int runs = arguments.size() > 2 ? arguments[2].toInt() : 10;

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));

    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        program.start(arguments[1], {});
        QByteArray log;
        double elapsed = -1;
        while (program.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
            program.waitForReadyRead(5);
            log += program.readAll();
            if (log.contains("Erstes Bild nach")) {
                elapsed = double(timer.nsecsElapsed()) / 1e6;
                break;
            }
        }
        program.kill();
        program.waitForFinished();
        if (elapsed < 0) {
            std::fprintf(stderr, "run %d: no first frame\n%s\n", run, log.constData());
            return 1;
        }
        std::printf("run %d: %.1f ms%s\n", run, elapsed, run == 0 ? " (warm-up, not counted)" : "");
        if (run > 0)
            times.push_back(elapsed);
    }
    std::sort(times.begin(), times.end());
    std::printf("first frame: min %.1f ms, median %.1f ms over %zu runs\n", times.front(), times[times.size() / 2],
        times.size());
    return 0;
}
