/*
 * Checks how a playlist entry is sorted into live, movie or episode by its address and name, and
 * how show, season, number and title are read from a name. Results are flattened to text by
 * describe, so that table rows can state them as strings, with an empty string for "no episode".
 * describeByExpression reads the same name through the regular expression and serves as the
 * reference for parseEpisode, on the table rows and on 50000 random names. The very long names at
 * the end go through parseEpisode alone.
 */
#include "Network/M3U/M3UMediaClassifier.h"

#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/Text.h"
#include "Network/M3U/M3UText.h"

#include <QRandomGenerator>
#include <QtTest>

using Classifier = M3UMediaClassifier;

namespace {

// The parse result is dereferenced unchecked, so the url of a row has to be one that Url::parse
// accepts. Name and address are set and the remaining fields stay empty.
PlaylistEntry entryOf(const QString &url, const QString &name)
{
    return PlaylistEntry { name, *Url::parse(url), {}, {}, {}, {}, {}, {}, {}, {} };
}

// "live", "movie" or "episode|show|season|number|title" with "-" for an absent title.
QString describe(const Classifier::Kind &kind)
{
    if (std::holds_alternative<Classifier::Live>(kind))
        return QStringLiteral("live");
    if (std::holds_alternative<Classifier::Movie>(kind))
        return QStringLiteral("movie");
    // Live and Movie are ruled out by now. A further alternative in Kind would make this get throw
    // std::bad_variant_access until it has a branch of its own.
    const auto &episode = std::get<Classifier::Episode>(kind);
    return QStringLiteral("episode|%1|%2|%3|%4")
        .arg(episode.show)
        .arg(episode.season)
        .arg(episode.number)
        .arg(episode.title.value_or(QStringLiteral("-")));
}

// Wraps the episode in a Kind to share the text format above. No episode gives a null QString,
// which compares equal to the "" of the table rows.
QString describe(const std::optional<Classifier::Episode> &episode)
{
    return episode ? describe(Classifier::Kind(*episode)) : QString();
}

// What the episode pattern itself finds in a name, read the way parseEpisode reads a match.
QString describeByExpression(const QString &name)
{
    // This is a plain search with the shared pattern; the checks that the pattern cannot express
    // follow below.
    const QRegularExpressionMatch match = Classifier::episodePattern().match(name);
    if (!match.hasMatch())
        return QString();
    const QStringView show = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(1));
    // The two marker forms capture into different groups, 2 and 3 or 4 and 5. A group that took no
    // part in the match has a start of -1, which tells which pair to read: for "Beta 3x12" the
    // pair that took part gives 3 and 12.
    const auto season = Text::strictInteger(match.capturedView(match.capturedStart(2) >= 0 ? 2 : 4));
    const auto number = Text::strictInteger(match.capturedView(match.capturedStart(3) >= 0 ? 3 : 5));
    // A match alone is not enough: the show must not be blank after trimming, and both numbers
    // must convert. Season and number are tested for presence, so a value of 0 passes.
    if (show.isEmpty() || !season || !number)
        return QString();
    // A title that trims to nothing counts as absent and is written "-", just as describe writes
    // an episode without a title.
    const QStringView title = M3UText::trimmedWhitespaceAndNewlines(match.capturedView(6));
    return QStringLiteral("episode|%1|%2|%3|%4")
        .arg(show.toString())
        .arg(*season)
        .arg(*number)
        .arg(title.isEmpty() ? QStringLiteral("-") : title.toString());
}

} // namespace

class M3UMediaClassifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constants()
    {
        // Pins the length of the pattern, so an edit that changes it fails here. parseEpisode
        // reads names without the pattern and has to follow such an edit.
        QCOMPARE(Classifier::kEpisodePattern.size(), 98);
        QCOMPARE(
            Classifier::vodExtensions(), (QSet<QString> { "mkv", "mp4", "avi", "mov", "m4v", "wmv", "flv", "webm" }));
        // An invalid expression matches nothing, and describeByExpression would then return an
        // empty string for each name.
        QVERIFY(Classifier::episodePattern().isValid());
    }

    void classify_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The marker in the name does not count here: neither the path nor the extension points to
        // a film or series, so the entry stays live.
        QTest::newRow("m3u8 with an episode name") << "http://h/live/u/p/1.m3u8"
                                                   << "Show S01E01"
                                                   << "live";
        QTest::newRow("ts") << "http://h/channel.ts"
                            << "News"
                            << "live";
        QTest::newRow("no extension") << "http://h/stream"
                                      << "Film 1999"
                                      << "live";
        QTest::newRow("movie path in capitals") << "http://h/MOVIE/u/p/9"
                                                << "Film"
                                                << "movie";
        QTest::newRow("extension in capitals") << "http://h/vod/film.MKV"
                                               << "Film"
                                               << "movie";
        QTest::newRow("mp4 without marker") << "http://h/film.mp4"
                                            << "Film (2010)"
                                            << "movie";
        // A series path without a marker is live even though .mkv alone would make it a movie, as
        // in the /vod/ row above.
        QTest::newRow("series path, movie extension, no marker") << "http://h/series/u/p/7.mkv"
                                                                 << "Show"
                                                                 << "live";
        QTest::newRow("series path with marker") << "http://h/series/u/p/7.mkv"
                                                 << "Show S02E05 Finale"
                                                 << "episode|Show|2|5|Finale";
        // The marker outweighs the movie path; without one, the same kind of address gives a
        // movie.
        QTest::newRow("movie path with marker") << "http://h/movie/u/p/8"
                                                << "Show S01E02"
                                                << "episode|Show|1|2|-";
        // The second E03 is glued to the marker, so the name yields no episode and the movie path
        // decides.
        QTest::newRow("two markers do not match") << "http://h/movie/u/p/8"
                                                  << "Show S01E02E03"
                                                  << "movie";
        QTest::newRow("lower-case marker") << "http://h/a.avi"
                                           << "Show s01e02"
                                           << "episode|Show|1|2|-";
        QTest::newRow("N-x-M marker") << "http://h/a.webm"
                                      << "Show 1X02"
                                      << "episode|Show|1|2|-";
        // A season of three digits is no marker, which leaves the .mov extension to decide.
        QTest::newRow("three-digit season") << "http://h/a.mov"
                                            << "Show S100E01"
                                            << "movie";
        // %72 is r, so the decoded path contains /series/. Compared undecoded, the address would
        // count as a movie because of .mkv.
        QTest::newRow("escaped series path") << "http://h/se%72ies/u/p/7.mkv"
                                             << "Show"
                                             << "live";
        // %70 is p and %34 is 4, so the extension reads mp4 once decoded.
        QTest::newRow("escaped extension") << "http://h/f.m%70%34"
                                           << "Film"
                                           << "movie";
        // The path ends in get.php; the .mp4 belongs to the query and is ignored.
        QTest::newRow("extension of the query does not count") << "http://h/get.php?file=a.mp4"
                                                               << "Film"
                                                               << "live";
        QTest::newRow("trailing slash") << "http://h/films/a.mkv/"
                                        << "Film"
                                        << "movie";
        QTest::newRow("moviepath without slashes is no movie path") << "http://h/movies/x.ts"
                                                                    << "Film"
                                                                    << "live";
        // Unicode lower-cases U+212A to a plain k, which makes the extension mkv. Lowering ASCII
        // letters alone would not find it in the set.
        QTest::newRow("Kelvin sign lower-cases to k") << QStringLiteral("http://h/a.m\u212Av") << "Film"
                                                      << "movie";
    }

    void classify()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        const PlaylistEntry entry = entryOf(url, name);
        QCOMPARE(describe(Classifier::classify(entry)), kind);
        // isLive is a second way to the same answer and must agree with classify on each row.
        QCOMPARE(Classifier::isLive(entry), kind == u"live");
    }

    void parseEpisode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("episode");
        QTest::newRow("dashes") << "Alpha - S01E01 - Beginning"
                                << "episode|Alpha|1|1|Beginning";
        QTest::newRow("spaced marker") << "Alpha S1 E10"
                                       << "episode|Alpha|1|10|-";
        // Dots inside the show and the title stay; those next to the marker are cut off.
        QTest::newRow("dotted") << "The.Alpha.Show.S02E03.Second.Try"
                                << "episode|The.Alpha.Show|2|3|Second.Try";
        QTest::newRow("N-x-M") << "Beta 3x12"
                               << "episode|Beta|3|12|-";
        QTest::newRow("no show") << "S01E01 Pilot"
                                 << "";
        QTest::newRow("no marker") << "Gamma 2021"
                                   << "";
        // The number may have three digits, unlike the season, and leading zeros drop out in the
        // conversion: 002 gives 2.
        QTest::newRow("leading zeros") << "Show S01E002"
                                       << "episode|Show|1|2|-";
        // Zero is a valid season and number, so the absence of a value must not be confused with
        // the value 0.
        QTest::newRow("zero season and number") << "Show S00E00"
                                                << "episode|Show|0|0|-";
        QTest::newRow("separators only after the marker") << "Show S01E02 -  "
                                                          << "episode|Show|1|2|-";
        QTest::newRow("colons") << "Show: S01E02: The Title"
                                << "episode|Show|1|2|The Title";
        QTest::newRow("underscores kept in the show") << "My_Show_S03E04"
                                                      << "episode|My_Show|3|4|-";
        // A letter directly after the digits spoils the marker; a title needs a separator before
        // it.
        QTest::newRow("text glued to the marker") << "Show S01E02x"
                                                  << "";
        QTest::newRow("digits that are not ASCII") << QStringLiteral("Show S\u0660\u0661E\u0660\u0662") << "";
        // The line separator makes the whole name fail; it does not shorten the title to "A".
        QTest::newRow("line separator stops the title") << QStringLiteral("Show S01E02 A\u2028B") << "";
    }

    void parseEpisode()
    {
        QFETCH(QString, name);
        QFETCH(QString, episode);
        QCOMPARE(describe(Classifier::parseEpisode(name)), episode);
        // The same expectation holds for the expression, so a row cannot pass with the two
        // readings apart.
        QCOMPARE(describeByExpression(name), episode);
    }

    // Names are matched by hand; they must read as the pattern reads them. The names are made of
    // the pieces the pattern turns on: markers, digits of other scripts and planes, separators,
    // line terminators, U+180E (a space to the pattern only) and a lone surrogate.
    void parseEpisodeReadsAsThePattern()
    {
        const QStringList pieces { "S01E02", "s1e2", "S1 E2", "1x02", "12X345", "S123E4", "Show", "Title", ". ", "_",
            " - ", ":", "\n", "\r\n", "\r", "E", "e", "x", "X", "S", "s", "0", "9", " ", "\t", QStringLiteral("\u00A0"),
            QStringLiteral("\u180E"), QStringLiteral("\u2028"), QStringLiteral("\u0085"), QStringLiteral("\u0663"),
            QStringLiteral("\U0001D7CE"), QStringLiteral("\U0001F600"), QStringLiteral("\uFEFF"),
            QString(QChar(0xD800)) };
        // The fixed seed produces the same names on each run, so a failure can be repeated.
        QRandomGenerator random(15);
        for (int i = 0; i < 50000; ++i) {
            QString name;
            // bounded(9) gives 0 to 8, so a name has at most eight pieces and is sometimes empty.
            // The count is drawn once, when the loop starts.
            for (int count = random.bounded(9); count > 0; --count)
                name += pieces.at(random.bounded(int(pieces.size())));
            const QString byHand = describe(Classifier::parseEpisode(name));
            const QString byExpression = describeByExpression(name);
            // The name is percent-encoded so that line breaks and other invisible characters show
            // in the message. All three strings go into a single arg() call, because an encoded
            // tab, %09, could pass for a place marker in chained calls.
            QVERIFY2(byHand == byExpression,
                qPrintable(QStringLiteral("%1: %2 instead of %3")
                               .arg(name.toUtf8().toPercentEncoding(" "), byHand, byExpression)));
        }
    }

    // The expression took time quadratic in a run of separators, and past its match limit it
    // found nothing; such names read like short ones now.
    void longRunsOfSeparators()
    {
        // Six characters repeated 50000 times make a run of 300000 separators, placed both before
        // and after the marker below.
        const QString run = QStringLiteral(". _-: ").repeated(50000);
        QCOMPARE(describe(Classifier::parseEpisode(
                     QStringLiteral("Show") + run + QStringLiteral("S01E02") + run + QStringLiteral("Title"))),
            QStringLiteral("episode|Show|1|2|Title"));
        // No colon between season and E.
        QCOMPARE(describe(Classifier::parseEpisode(QStringLiteral("Show") + run + QStringLiteral("S01")
                     + QStringLiteral(". _- ").repeated(50000) + QStringLiteral("E02\r\n"))),
            QStringLiteral("episode|Show|1|2|-"));
        // The x glued to the marker spoils it after the long run, and the name has no other marker
        // to fall back on.
        QCOMPARE(
            describe(Classifier::parseEpisode(QStringLiteral("Show") + run + QStringLiteral("S01E02x"))), QString());
        // Every marker is followed by a title that a line break in the middle spoils.
        QCOMPARE(describe(Classifier::parseEpisode(QStringLiteral("S1E1 a ").repeated(50000) + QStringLiteral("\nX"))),
            QString());
    }
};

QTEST_GUILESS_MAIN(M3UMediaClassifierTest)
#include "M3UMediaClassifierTest.moc"
