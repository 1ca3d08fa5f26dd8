// xmltv_programmes FILE [--plain] [--channels ID,ID,...] [--channels-file PATH] [--from SECONDS] [--to SECONDS]
//
// Counts the programmes of an XMLTV guide (plain or gzip) that GuideFile::programmes yields,
// as a guide import reads them, with co_await next(). Without channel ids every channel counts;
// without an interval all time does. --plain counts them on the plain road instead, one parser
// reading the whole document on the calling thread, for measure.sh to compare counts and times.
//
// The stream consumes its file (the guide is removed once read), so the tool reads a hard link
// of FILE in the private temporary folder and FILE stays.

#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/Text.h"
#include "Network/Guide/GuideFile.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/Gzip.h"
#include "Network/Http/GzipReader.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

QCoro::Task<qint64> count(Stream<EPGProgramme> programmes)
{
    qint64 total = 0;
    while (co_await programmes.next())
        ++total;
    co_return total;
}

// The plain road: one parser over the whole document (inflated on the way when it is gzip), the
// programmes built in the same batches as on the guide file's road.
qint64 countPlainly(const QString &path, const std::optional<QSet<QString>> &channelIDs, Instant from, Instant to)
{
    std::unique_ptr<QIODevice> device;
    if (Gzip::isGzip(path)) {
        auto reader = std::make_unique<GzipReader>(path);
        reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        device = std::move(reader);
    } else {
        device = std::make_unique<QFile>(path);
    }
    XMLTVParser::ProgrammeBuilder builder;
    qint64 total = 0;
    XMLTVParser::programmeBatches(*device, channelIDs, from, to, 256,
        [&](XMLTVParser::ProgrammeBatch batch) { total += builder.build(batch).size(); });
    return total;
}

int usage()
{
    std::fprintf(stderr,
        "usage: xmltv_programmes FILE [--plain] [--channels ID,ID,...] [--channels-file PATH] [--from SECONDS] "
        "[--to SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return usage();

    QStringList options = arguments.mid(2);
    const bool plain = options.removeAll(QStringLiteral("--plain")) > 0;
    const QString input = arguments.at(1);
    std::optional<QSet<QString>> channelIDs;
    Instant from(-std::numeric_limits<double>::infinity());
    Instant to(std::numeric_limits<double>::infinity());
    if (options.size() % 2 != 0)
        return usage();
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString &option = options.at(i);
        const QString &value = options.at(i + 1);
        if (option == QLatin1String("--channels")) {
            channelIDs.emplace();
            for (const QString &id : value.split(u','))
                channelIDs->insert(id);
        } else if (option == QLatin1String("--channels-file")) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(value));
                return 1;
            }
            channelIDs.emplace();
            while (!file.atEnd()) {
                const QString id = Text::fromUtf8(file.readLine()).trimmed();
                if (!id.isEmpty())
                    channelIDs->insert(id);
            }
        } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            const auto seconds = Text::strictDecimal(value);
            if (!seconds)
                return usage();
            (option == QLatin1String("--from") ? from : to) = Instant(*seconds);
        } else {
            return usage();
        }
    }
    try {
        if (plain) {
            std::printf("%lld\n", static_cast<long long>(countPlainly(input, channelIDs, from, to)));
            return 0;
        }
        const QString link
            = QDir(TemporaryFile::privateFolder())
                  .filePath(QStringLiteral("zuvo-%1.download").arg(Text::uuidString(QUuid::createUuid())));
        if (::link(QFile::encodeName(input).constData(), QFile::encodeName(link).constData()) != 0) {
            std::fprintf(
                stderr, "cannot link %s into %s: %s\n", qPrintable(input), qPrintable(link), std::strerror(errno));
            return 1;
        }
        const qint64 total = QCoro::waitFor(count(GuideFile::programmes(link, channelIDs, from, to)));
        std::printf("%lld\n", static_cast<long long>(total));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
