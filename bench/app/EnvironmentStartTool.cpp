// Usage: environment_start prepare|start <folder>
//
//   prepare  fills <folder> with what a large portal leaves behind: one portal profile and its
//            100,000 channels in the real stores;
//   start    takes <folder> from a cold process to a built environment, as the program does at
//            launch, then loads the settings and launches the application model to the stored
//            profile; prints the wall time of each part and the process's peak memory.
// Run `start` in its own process (and under /usr/bin/time -v for the whole process's figures):
// the peak memory is the process's.

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "TV/Composition/AppEnvironment.h"
#include "UI/Settings/SettingsModel.h"
#include "bench/data/StoreRecords.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

StoreConfiguration inFolder(const QString &name, const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = name;
    configuration.folder = folder;
    return configuration;
}

int prepare(const QString &folder)
{
    auto profiles = PersistedProfileRepository::open(inFolder(QStringLiteral("UserData"), folder));
    QCoro::waitFor(profiles.addProfile(Profile { kProfile, QStringLiteral("Portal"), ProfileKind::xtream,
        QStringLiteral("5e1c0ffee5e1c0ffee5e1c0ffee5e1c0ffee5e1c0ffee5e1c0ffee5e1c0ffee0") }));
    auto catalog = PersistedCatalogRepository::open(inFolder(QStringLiteral("Catalog"), folder));
    QCoro::waitFor(catalog.importChannels(kProfile, Stream<Channel>::fromList(StoreRecords::channels(100'000))));
    std::printf("prepared %s\n", qPrintable(folder));
    return 0;
}

int start(const QString &folder)
{
    AppEnvironment::Options options;
    options.dataFolder = folder;
    options.defaults = UserDefaults::inFile(QDir(folder).filePath(QStringLiteral("defaults.ini")));
    options.credentialsService = QStringLiteral("ch.zuvo.ondivo.bench.credentials");
    options.parentalService = QStringLiteral("ch.zuvo.ondivo.bench.parental");

    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<AppEnvironment> environment = AppEnvironment::live(options);
    const double built = double(timer.nsecsElapsed()) / 1e6;
    std::printf("environment built in %.1f ms, peak %ld KiB\n", built, peakKilobytes());

    // What the window's first task does next: settings, then the launch up to the chosen profile
    // (the profile carries its fingerprint, so the keychain is not asked).
    timer.restart();
    QCoro::waitFor(environment->settings()->load());
    QCoro::waitFor(environment->appModel()->start());
    const double launched = double(timer.nsecsElapsed()) / 1e6;
    const bool live = environment->appModel()->phaseCase() == AppModel::Phase::Case::live;
    std::printf(
        "launched to %s in %.1f ms, peak %ld KiB\n", live ? "the profile" : "another phase", launched, peakKilobytes());
    return live ? 0 : 1;
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3 || (arguments.at(1) != u"prepare" && arguments.at(1) != u"start")) {
        std::fprintf(stderr, "usage: environment_start prepare|start <folder>\n");
        return 2;
    }
    return arguments.at(1) == u"prepare" ? prepare(arguments.at(2)) : start(arguments.at(2));
}
