// Usage: guide_import parse|store|full|floor <guide>
//
// Takes an XMLTV guide file (plain or gzip) to a current guide in a fresh store and prints the
// wall time of the measured part and the process's peak memory:
//   parse  the guide file's programme stream pulled to its end (no store);
//   store  the same programmes, parsed beforehand into memory, imported from a list;
//   full   the programme stream imported while it is read: the guide model's real road;
//   floor  the same programmes' rows, made beforehand, stored by SQLite alone the fastest way it
//          allows into the guide's own table and indexes (StoreFloor.h).
// The guide road consumes its file, so each mode reads a private copy of the guide. Run each
// mode in its own process: the peak memory is the process's.

#include "Core/Runtime/TemporaryFile.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Guide/ProgrammeRecord.h"
#include "Network/Guide/GuideFile.h"
#include "bench/data/StoreFloor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>
#include <sys/resource.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));

Stream<EPGProgramme> programmeStream(const QString &copy)
{
    const double forever = std::numeric_limits<double>::infinity();
    return GuideFile::programmes(copy, std::nullopt, Instant(-forever), Instant(forever));
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: guide_import parse|store|full|floor <guide>\n");
        return 2;
    }
    const QString mode = arguments.at(1);
    const QString copy = TemporaryFile::create(TemporaryFile::Kind::download).release();
    QFile::remove(copy);
    if (!QFile::copy(arguments.at(2), copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    QTemporaryDir folder;
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("EPG");
    configuration.folder = folder.path();
    PersistedEPGRepository repository = PersistedEPGRepository::open(configuration);

    QElapsedTimer timer;
    qint64 programmes = 0;
    try {
        if (mode == QLatin1String("parse")) {
            timer.start();
            Stream<EPGProgramme> stream = programmeStream(copy);
            while (stream.nextBlocking())
                ++programmes;
        } else if (mode == QLatin1String("store")) {
            QList<EPGProgramme> parsed;
            Stream<EPGProgramme> stream = programmeStream(copy);
            while (std::optional<EPGProgramme> next = stream.nextBlocking())
                parsed.append(std::move(*next));
            programmes = parsed.size();
            timer.start();
            QCoro::waitFor(repository.importProgrammes(kProfile, Stream<EPGProgramme>::fromList(std::move(parsed))));
        } else if (mode == QLatin1String("full")) {
            timer.start();
            QCoro::waitFor(repository.importProgrammes(kProfile, programmeStream(copy)));
            const EPGActor::CurrentImport current = *repository.actor()->executor().readBlocking(
                [&](StoreConnection &) { return repository.actor()->currentImport(kProfile); });
            programmes = repository.actor()->executor().readBlocking([&](StoreConnection &db) {
                SqlStatement count = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(current.table));
                count.exec();
                return count.next() ? count.int64(0) : qint64(-1);
            });
        } else if (mode == QLatin1String("floor")) {
            StoreFloor::Rows rows(11);
            Stream<EPGProgramme> stream = programmeStream(copy);
            const QByteArray profile = kProfile.toRfc4122();
            while (std::optional<EPGProgramme> next = stream.nextBlocking()) {
                const ProgrammeRecord row = ProgrammeRecord::make(*next, kProfile, 1);
                rows.addBlob(profile);
                rows.add(row.importID);
                rows.add(row.channelID);
                rows.add(row.start.secondsSince1970);
                rows.add(row.stop.secondsSince1970);
                rows.add(row.title);
                rows.add(row.subtitle);
                rows.add(row.programmeDescription);
                rows.add(row.category);
                rows.add(row.iconURLString);
                rows.add(row.foldedTitle);
            }
            const QString table = QStringLiteral("ProgrammeRecord");
            const std::optional<StoreFloor::Schema> schema
                = StoreFloor::schemaOf(folder.filePath(QStringLiteral("EPG.sqlite")), table);
            if (!schema) {
                std::fprintf(stderr, "no schema of %s\n", qPrintable(table));
                return 1;
            }
            const std::optional<StoreFloor::Timing> timing
                = StoreFloor::store(folder.filePath(QStringLiteral("floor.sqlite")), *schema, table, rows);
            if (!timing)
                return 1;
            std::printf("floor: %lld programmes, %lld ms (rows %lld ms, indexes %lld ms), max RSS %ld KiB\n",
                static_cast<long long>(timing->rows), static_cast<long long>(timing->total()),
                static_cast<long long>(timing->insertMilliseconds), static_cast<long long>(timing->indexMilliseconds),
                peakKilobytes());
            QFile::remove(copy);
            return 0;
        } else {
            std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
            QFile::remove(copy);
            return 2;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("%s: %lld programmes, %lld ms, max RSS %ld KiB, copy left behind: %s\n", qPrintable(mode),
        static_cast<long long>(programmes), static_cast<long long>(elapsed), peakKilobytes(),
        QFile::exists(copy) ? "yes" : "no");
    return 0;
}
