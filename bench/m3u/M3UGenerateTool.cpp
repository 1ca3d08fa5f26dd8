/*
 * Writes a generated playlist to a file named on the command line, replacing what the file held.
 */
#include "bench/m3u/M3UPlaylistGenerator.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// m3u_generate ENTRIES FILE: writes a generated playlist of ENTRIES entries to FILE.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool valid = false;
    const qint64 entries = arguments.size() == 3 ? arguments.at(1).toLongLong(&valid) : 0;
    // A wrong number of arguments leaves valid false, just as text that is no number does. Zero
    // entries are accepted and give the header line alone.
    if (!valid || entries < 0) {
        std::fprintf(stderr, "usage: m3u_generate ENTRIES FILE\n");
        return 2;
    }
    QFile file(arguments.at(2));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    M3UPlaylistGenerator::write(file, entries);
    return 0;
}
