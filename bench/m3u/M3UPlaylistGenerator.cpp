/*
 * Composes playlist entries from a seeded random engine and the entry's index, and writes them one
 * by one to a device. The random draws choose the kind and the words, the index gives ids, numbers
 * and years. Every draw moves the engine on, so adding, removing or reordering one changes all
 * entries after it.
 */
#include "bench/m3u/M3UPlaylistGenerator.h"

#include <QBuffer>

#include <random>

namespace {

const char *const kCountries[] = { "DE", "CH", "AT", "FR", "IT", "UK", "US", "ES", "NL", "PL", "TR", "AR" };
const char *const kGenres[] = { "News", "Sport", "Movies", "Kids", "Music", "Docs", "Series", "Local" };
const char *const kWords[]
    = { "Alpha", "Nova", "Prime", "Zeit", "Terra", "Velo", "Lumen", "Kanal", "Vista", "Orbit", "Echo", "Sonne" };

} // namespace

void M3UPlaylistGenerator::write(QIODevice &out, qint64 entries)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    // Takes the list by reference so that it stays an array; as a pointer it would have no
    // std::size.
    const auto pick = [&random](const auto &list) { return list[random() % std::size(list)]; };

    out.write("#EXTM3U url-tvg=\"http://epg.example.net/guide.xml.gz\" x-tvg-url=\"http://epg.example.net/"
              "alt.xml\"\n");
    QByteArray buffer;
    // The buffer holds a single entry, so memory doesn't grow with the count. With zero entries
    // only the header is written.
    for (qint64 i = 0; i < entries; ++i) {
        buffer.clear();
        const double kind = share(random);
        const char *country = pick(kCountries);
        const char *word = pick(kWords);
        // The shares add up to thresholds: a draw of 0.5 is live, 0.8 a movie, 0.9 an episode.
        if (kind < kLiveShare) {
            const char *genre = pick(kGenres);
            buffer += "#EXTINF:-1 tvg-id=\"" + QByteArray(word) + QByteArray::number(i) + '.' + country
                + "\" tvg-name=\"" + country + ": " + word + ' ' + QByteArray::number(i % 997)
                + " HD\" tvg-logo=\"http://img.example.net/l/" + QByteArray::number(i) + ".png\" group-title=\""
                + country + " | " + genre + '"';
            if (i % 5 == 0)
                buffer += " catchup=\"default\" catchup-days=\"7\"";
            // The id carries the full index while the name's number wraps at 997: entry 1000 has
            // 1000 in its id and 3 in its name.
            buffer += "," + QByteArray(country) + ": " + word + ' ' + QByteArray::number(i % 997) + " HD\n";
            buffer += "http://line.example.net:8080/live/user42/Secr3t/" + QByteArray::number(100000 + i) + ".ts\n";
        } else if (kind < kLiveShare + kMovieShare) {
            const QByteArray title
                = QByteArray(word) + ' ' + pick(kWords) + " (" + QByteArray::number(1970 + i % 55) + ')';
            buffer += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + title + "\" tvg-logo=\"http://img.example.net/p/"
                + QByteArray::number(i) + ".jpg\" group-title=\"VOD " + country + "\"," + title + '\n';
            // Number ranges of the kinds overlap in long lists (live entry 150000 and movie entry
            // 50000 both get 250000); the path segment keeps their addresses apart.
            buffer += "http://line.example.net:8080/movie/user42/Secr3t/" + QByteArray::number(200000 + i)
                + (i % 3 == 0 ? ".mp4\n" : ".mkv\n");
        } else {
            const QByteArray show = QByteArray(word) + " Show " + QByteArray::number(i % 400);
            // Entry 1234 becomes "Show 34 S02E11": 1234 % 400 = 34, 1 + 1234 % 9 = 2 and 1 + 1234
            // % 24 = 11, each padded to two digits.
            const QByteArray name = show + " S" + QByteArray::number(1 + i % 9).rightJustified(2, '0') + 'E'
                + QByteArray::number(1 + i % 24).rightJustified(2, '0');
            buffer += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"" + name + "\" tvg-logo=\"http://img.example.net/s/"
                + QByteArray::number(i % 400) + ".jpg\" group-title=\"Series " + country + "\"," + name + '\n';
            buffer += "http://line.example.net:8080/series/user42/Secr3t/" + QByteArray::number(300000 + i) + ".mp4\n";
        }
        out.write(buffer);
    }
}

QByteArray M3UPlaylistGenerator::generate(qint64 entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, entries);
    return bytes;
}
