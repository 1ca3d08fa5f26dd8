/*
 * Exercises the reading of XMLTV guides, from single time texts to whole files, streams, parallel
 * reading and gzip input. The helpers at the top turn each way of reading into a plain value that
 * holds the programmes and the failure, so that tests can compare two ways directly. Tests that
 * stream or unpack work on files in one temporary folder, since the stream deletes its file when
 * it ends, fails or is dropped. initTestCase runs before them and points TMPDIR at that folder,
 * which the checks for leftover private files rely on.
 */
#include "Network/Guide/XMLTVParser.h"

#include "Core/Runtime/TemporaryFile.h"
#include "Network/Guide/GuideFile.h"
#include "Network/Http/Gzip.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <optional>

namespace {

// 2024-01-01 00:00:00 UTC.
constexpr double kNewYear2024 = 1704067200;

// Items delivered before a failure stay in the lists, so a test can check both what arrived and
// why the reading ended. An empty failure means that the document was read to its end.
struct Parsed
{
    QList<EPGChannel> channels;
    QList<EPGProgramme> programmes;
    std::optional<XMLTVError> failure;
};

// Collects what the parser hands to its two callbacks, in the order of the calls. Only XMLTVError
// is turned into a value; another exception passes through to the caller, where Qt Test reports
// it.
Parsed parseDocument(const QByteArray &document)
{
    Parsed parsed;
    try {
        XMLTVParser::parse(
            document, [&](EPGChannel channel) { parsed.channels.append(std::move(channel)); },
            [&](EPGProgramme programme) { parsed.programmes.append(std::move(programme)); });
    } catch (const XMLTVError &error) {
        parsed.failure = error;
    }
    return parsed;
}

// Does the same as parseDocument for a file. The QFile is handed over unopened, so opening it, and
// failing when that is impossible, is up to the parser.
Parsed parseGuideFile(const QString &path)
{
    Parsed parsed;
    try {
        QFile file(path);
        XMLTVParser::parse(
            file, [&](EPGChannel channel) { parsed.channels.append(std::move(channel)); },
            [&](EPGProgramme programme) { parsed.programmes.append(std::move(programme)); });
    } catch (const XMLTVError &error) {
        parsed.failure = error;
    }
    return parsed;
}

// Keeps the optional that parse returns, so the result compares directly with an icon address,
// which may be absent too.
std::optional<Url> url(const char *text)
{
    return Url::parse(QString::fromUtf8(text));
}

// Parsed for a stream, without the channels, which a stream does not deliver. otherFailure records
// that something other than an XMLTVError was thrown, but not what it was.
struct Streamed
{
    QList<EPGProgramme> programmes;
    std::optional<XMLTVError> failure;
    bool otherFailure = false;
};

// Pulls the stream until it ends or throws. The stream is taken by value, so it belongs to this
// coroutine and goes away with the finished task; that is why callers can check right after
// waiting that the guide file is gone.
QCoro::Task<Streamed> drain(Stream<EPGProgramme> stream)
{
    Streamed streamed;
    try {
        // An empty optional marks the regular end of the stream; a failure arrives as an exception
        // from the same call.
        while (std::optional<EPGProgramme> programme = co_await stream.next())
            streamed.programmes.append(std::move(*programme));
    } catch (const XMLTVError &error) {
        streamed.failure = error;
    } catch (...) {
        // QCoro::waitFor never returns from a task that throws.
        streamed.otherFailure = true;
    }
    co_return streamed;
}

QStringList titles(const QList<EPGProgramme> &programmes)
{
    QStringList result;
    for (const EPGProgramme &p : programmes)
        result.append(p.title);
    return result;
}

// Wraps inner in one programme under a tv root. The default attributes make a valid hour on
// channel c; a caller that passes its own replaces all of them, so it can leave one out or break
// it.
QByteArray programme(const QByteArray &inner,
    const QByteArray &attributes = "start=\"20240101120000 +0000\" stop=\"20240101130000 +0000\" channel=\"c\"")
{
    return "<tv><programme " + attributes + ">" + inner + "</programme></tv>";
}

// What one road gave: the programmes, then the failure's line and description if it failed.
struct Read
{
    QList<EPGProgramme> programmes;
    std::optional<std::pair<qint64, QString>> failure;
};

// The batched programmes of document on the plain road, or in parallel when reading is given.
Read readBatches(QByteArray document, const std::optional<QSet<QString>> &ids,
    std::optional<XMLTVParser::ParallelReading> reading = std::nullopt)
{
    Read read;
    // The buffer reads from the function's own copy of document, which has to outlive the read.
    // Like the file in parseGuideFile, it is passed on unopened.
    QBuffer device(&document);
    XMLTVParser::ProgrammeBuilder builder;
    // Batches are turned into programmes right in the callback and appended, so the list keeps the
    // order of delivery. One builder serves all batches of a read.
    const auto onBatch = [&](XMLTVParser::ProgrammeBatch batch) { read.programmes += builder.build(batch); };
    try {
        if (reading) {
            // Plus and minus 1e13 seconds reach some 300,000 years to each side, so the time
            // window drops nothing here. The 3 is the most programmes that one batch holds.
            XMLTVParser::parallelProgrammeBatches(device, ids, Instant(-1e13), Instant(1e13), 3, onBatch, *reading);
        } else {
            XMLTVParser::programmeBatches(device, ids, Instant(-1e13), Instant(1e13), 3, onBatch);
        }
    } catch (const XMLTVError &error) {
        // Line and reason are kept as a pair, so comparing two reads also checks that both fail at
        // the same place and for the same reason.
        read.failure = std::pair(error.line(), error.reason());
    }
    return read;
}

// A guide of count programmes on channels a and b, one per line.
QByteArray guideOf(int count, const QByteArray &head = "<tv>\n", const QByteArray &tail = "</tv>\n")
{
    // Even numbers go to channel b and odd ones to a, with titles P0, P1 and so on. With an empty
    // head and tail the result is a bare run of programmes, which callers put inside other
    // documents.
    QByteArray document = head;
    for (int i = 0; i < count; ++i) {
        document += "<programme start=\"20240101120000\" stop=\"20240101130000\" channel=\""
            + QByteArray(i % 2 ? "a" : "b") + "\"><title>P" + QByteArray::number(i) + "</title></programme>\n";
    }
    return document + tail;
}
} // namespace

// Test columns are stored as QVariant, which needs the type to be known to Qt's meta-object
// system.
Q_DECLARE_METATYPE(std::optional<Instant>)

class XMLTVParserTest : public QObject
{
    Q_OBJECT

private:
    // The private temporary folder lives under TMPDIR, which points here for this test.
    QTemporaryDir m_temporary;

    // Streams and unpacking delete the file they are given, so they get a copy and the fixture
    // survives for other tests.
    QString copyToWork(const QString &source, const QString &name)
    {
        const QString path = QDir(m_temporary.path()).filePath(name);
        // QFile::copy does not overwrite, so a file left by an earlier row under the same name
        // would make the copy fail.
        QFile::remove(path);
        if (!QFile::copy(source, path))
            qFatal("cannot copy %s", qPrintable(source));
        return path;
    }

    // The names come back sorted, so a list taken before an action compares directly with one
    // taken after it. Hidden files are included so that a leftover with a leading dot is noticed
    // as well.
    QStringList privateFiles() const
    {
        return QDir(TemporaryFile::privateFolder()).entryList(QDir::Files | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        // Must happen before any test asks for the private folder, because the temporary location
        // is looked up through this variable.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        // Proves that the setting took effect; otherwise the later comparisons of private files
        // could watch a folder that other programs share.
        QVERIFY(TemporaryFile::privateFolder().startsWith(m_temporary.path()));
    }

    // Rows marked none must be refused as a whole; the others give the instant in seconds since
    // 1970 in UTC. Between 12 and 14 digits are accepted, then an optional offset of a sign and
    // four characters.
    void parseTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Instant>>("expected");
        const auto at = [](double seconds) { return std::optional<Instant>(Instant(seconds)); };
        const std::optional<Instant> none;

        QTest::newRow("offset +0000") << "20240101000000 +0000" << at(kNewYear2024);
        QTest::newRow("no offset is UTC") << "20240101000000" << at(kNewYear2024);
        QTest::newRow("12 digits") << "202401010000" << at(kNewYear2024);
        // The thirteenth digit stands alone as the seconds, so a final 5 means five seconds and
        // not fifty.
        QTest::newRow("13 digits: one second digit") << "2024010100005" << at(kNewYear2024 + 5);
        // Second 60 is accepted and carried over, which makes this 00:01:00; 61 is refused.
        QTest::newRow("leap second 60") << "20240101000060" << at(kNewYear2024 + 60);
        QTest::newRow("second 61") << "20240101000061" << none;
        QTest::newRow("month 13") << "20241301000000" << none;
        QTest::newRow("month 0") << "20240001000000" << none;
        QTest::newRow("day 0") << "20240100000000" << none;
        QTest::newRow("day 32") << "20240132000000" << none;
        QTest::newRow("hour 24") << "20240101240000" << none;
        QTest::newRow("minute 60") << "20240101006000" << none;
        QTest::newRow("29 February of a leap year") << "20240229120000" << at(1709208000);
        // A day is only checked against 31, not against the length of its month. A day too many
        // runs into the next month, here to noon on 1 March 2023.
        QTest::newRow("29 February 2023 is 1 March") << "20230229120000" << at(1677672000);
        QTest::newRow("31 April is 1 May") << "20240431000000" << at(1714521600);
        // The offset is subtracted: 20:30 at +0100 is 19:30 UTC, 3600 seconds before the next row,
        // which has no offset.
        QTest::newRow("example +0100") << "20240315203000 +0100" << at(1710531000);
        QTest::newRow("example without seconds") << "202403152030" << at(1710534600);
        // A negative offset moves the time forward: 20:30 plus 5:30 is 02:00 UTC on the following
        // day.
        QTest::newRow("example -0530") << "20240315203000 -0530" << at(1710554400);
        QTest::newRow("colon offset") << "20240101000000 +01:00" << none;
        QTest::newRow("Z") << "20240101000000 Z" << none;
        QTest::newRow("zone name") << "20010829000500 BST" << none;
        QTest::newRow("short offset") << "20240101000000+010" << none;
        QTest::newRow("offset without sign") << "20240101000000 0100" << none;
        QTest::newRow("offset directly after digits") << "20240101000000+0100" << at(kNewYear2024 - 3600);
        // Blanks and tabs are skipped at both ends and before the offset. The offset -0130 then
        // adds 5400 seconds.
        QTest::newRow("blanks before, between, after") << "\t 20240101000000  -0130 \t" << at(kNewYear2024 + 5400);
        QTest::newRow("unicode blanks") << QStringLiteral("\u00a020240101000000\u2003+0000\u3000") << at(kNewYear2024);
        // A line feed is not skipped the way a tab is, so the text does not start with a digit and
        // is refused.
        QTest::newRow("line break is no blank") << "\n20240101000000" << none;
        // The minutes of an offset may exceed 59: one hour and 99 minutes are 3600 + 5940 = 9540
        // seconds.
        QTest::newRow("minutes not range-checked") << "20240101000000 +0199" << at(kNewYear2024 - 9540);
        // After the plus sign the hour field reads -1 and the minutes read 30, together -3600 +
        // 1800 = -1800 seconds. Subtracting that moves the time 1800 seconds forward.
        QTest::newRow("signed hour field") << "20240101000000 +-130" << at(kNewYear2024 + 1800);
        QTest::newRow("16 digits") << "2024010100000000" << none;
        QTest::newRow("11 digits") << "20240101000" << none;
        QTest::newRow("date alone") << "20240101" << none;
        QTest::newRow("empty") << "" << none;
        // These are twelve digits, a length that would be accepted, so the row fails only because
        // they are not ASCII digits.
        QTest::newRow("fullwidth digits")
            << QStringLiteral("\uff12\uff10\uff12\uff14\uff10\uff11\uff10\uff11\uff10\uff10\uff10\uff10") << none;
        // The calendar is carried back unchanged to year 0, which gives a large negative number
        // and no refusal.
        QTest::newRow("year 0000, January") << "00000101000000" << at(-62167219200);
    }

    void parseTime()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Instant>, expected);
        QCOMPARE(XMLTVParser::parseTime(text), expected);
        // The reader takes time attributes straight from its UTF-8 bytes. Control characters go in
        // as character references, which attribute normalisation leaves alone.
        QString escaped = text.toHtmlEscaped();
        // A raw tab or line feed in an attribute would reach the reader as a plain blank. The row
        // with a leading line break would then be accepted instead of refused.
        escaped.replace(u'\t', QStringLiteral("&#9;")).replace(u'\n', QStringLiteral("&#10;"));
        const QByteArray value = escaped.toUtf8();
        // Start and stop share the text, so a refused time spoils both, and an accepted one makes
        // a programme of no length, which is still delivered.
        const QByteArray document
            = programme("<title>T</title>", "start=\"" + value + "\" stop=\"" + value + "\" channel=\"c\"");
        const Parsed parsed = parseDocument(document);
        QCOMPARE(parsed.failure, std::nullopt);
        // A refused time costs the programme but is no failure of the document, as the check above
        // demands.
        QCOMPARE(parsed.programmes.size(), expected ? 1 : 0);
        if (expected)
            QCOMPARE(parsed.programmes.first().start, *expected);
    }

    void guideFixture()
    {
        const Parsed parsed = parseGuideFile(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml")));
        QCOMPARE(parsed.failure, std::nullopt);

        const QList<EPGChannel> channels {
            { "srf1.ch", "SRF 1", url("https://img.example.net/srf1.png?w=400&h=300") },
            { "a.b", "a.b", std::nullopt },
            { "empty.name", "Named later", std::nullopt },
        };
        QCOMPARE(parsed.channels, channels);

        // This is 11:00 UTC, unlike the variables called noon in the stream tests further down,
        // which hold 12:00 UTC.
        const Instant noon(kNewYear2024 + 11 * 3600);
        const QList<EPGProgramme> programmes {
            { "srf1.ch", noon, noon.addingSeconds(3600), "Nachrichten", QStringLiteral("Mittagsausgabe"),
                QStringLiteral("Wetter & Verkehr: die Übersicht."), QStringLiteral("Info"),
                url("https://img.example.net/news.jpg") },
            { "srf1.ch", noon.addingSeconds(3600), noon.addingSeconds(7200), "News", std::nullopt, std::nullopt,
                std::nullopt, std::nullopt },
            // An element's value is the character data after its last child element.
            { "a.b", noon.addingSeconds(4 * 3600), noon.addingSeconds(5 * 3600), "tail", std::nullopt,
                QStringLiteral("after"), std::nullopt, std::nullopt },
        };
        // Whole records are compared, so a wrong order or a single wrong field fails the test. The
        // empty optionals stand for elements that gave no value.
        QCOMPARE(parsed.programmes, programmes);
    }

    void dataAndFileFormsAgree()
    {
        const QString path = TestSupport::dataPath(QStringLiteral("xmltv/guide.xml"));
        // The same bytes go through the form that takes a byte array and the one that takes a
        // file.
        const Parsed fromData = parseDocument(TestSupport::readFile(path));
        const Parsed fromFile = parseGuideFile(path);
        QCOMPARE(fromData.channels, fromFile.channels);
        QCOMPARE(fromData.programmes, fromFile.programmes);
    }

    void cdataCountsAsText()
    {
        const Parsed parsed = parseGuideFile(TestSupport::dataPath(QStringLiteral("xmltv/cdata.xml")));
        QCOMPARE(parsed.failure, std::nullopt);
        QCOMPARE(parsed.programmes.size(), 1);
        const EPGProgramme &p = parsed.programmes.first();
        QCOMPARE(p.title, QStringLiteral("Tom & Jerry"));
        // Inside CDATA, angle brackets and ampersands are ordinary characters, so the tags stay in
        // the description as text.
        QCOMPARE(p.description, QStringLiteral("<b>Fett</b> & mehr"));
        QCOMPARE(p.category, QStringLiteral("Text and CDATA joined"));
    }

    void badTimesDropTheProgramme()
    {
        const Parsed parsed = parseGuideFile(TestSupport::dataPath(QStringLiteral("xmltv/bad-times.xml")));
        QCOMPARE(parsed.failure, std::nullopt);
        QCOMPARE(parsed.programmes.size(), 1);
        QCOMPARE(parsed.programmes.first().title, QStringLiteral("Blanks kept"));
        // 12 hours and 5400 seconds after midnight is 13:30 UTC. This one programme is all that is
        // left of the file, and the reading still ends without a failure.
        QCOMPARE(parsed.programmes.first().start, Instant(kNewYear2024 + 12 * 3600 + 5400));
    }

    // A dash in the description or icon column means that the programme has no such value. Rows
    // with count 0 leave these columns empty, because the test returns before it reads them.
    void elementRules_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("icon");

        QTest::newRow("text split by entities is joined")
            << programme("<title>A &amp; B &#x263A; &lt;C&gt;</title>") << 1 << QStringLiteral("A & B ☺ <C>") << "-"
            << "-";
        // Only the two ends are trimmed; the line break and the indentation between the two lines
        // stay as written.
        QTest::newRow("description trimmed of line breaks and blanks")
            << programme("<title>T</title><desc>\n\t  Zeile eins\n  Zeile zwei \r\n</desc>") << 1 << "T"
            << "Zeile eins\n  Zeile zwei"
            << "-";
        QTest::newRow("unicode white space trimmed") << programme(
            QStringLiteral("<title>T</title><desc>\u00a0\u2028 Text\u00a0mitten\u3000\u2029</desc>").toUtf8())
                                                     << 1 << "T" << QStringLiteral("Text\u00a0mitten") << "-";
        // Title with a capital is a different element, so the programme ends without a title and
        // is dropped.
        QTest::newRow("names are case-sensitive") << programme("<Title>T</Title>") << 0 << ""
                                                  << ""
                                                  << "";
        QTest::newRow("element case of programme") << QByteArray("<tv><Programme start=\"20240101120000\" "
                                                                 "stop=\"20240101130000\" channel=\"c\">"
                                                                 "<title>T</title></Programme></tv>")
                                                   << 0 << ""
                                                   << ""
                                                   << "";
        // The first icon has no address, the second an empty one and the third one that does not
        // parse. The fourth is taken, and the fifth does not replace it.
        QTest::newRow("first usable icon wins")
            << programme("<title>T</title><icon/><icon src=\"\"/><icon src=\"http://[bad\"/>"
                         "<icon src=\"https://img/1.png\"/><icon src=\"https://img/2.png\"/>")
            << 1 << "T"
            << "-"
            << "https://img/1.png";
        QTest::newRow("unicode white space at the end only")
            << programme(QStringLiteral("<title>Tägl. \u2003</title><desc>Ende\u00a0\n</desc>").toUtf8()) << 1
            << QStringLiteral("Tägl.") << QStringLiteral("Ende") << "-";
        QTest::newRow("non-ASCII edges that are not white space kept")
            << programme(QStringLiteral("<title>Ärger über Öl</title><desc>Grüsse \U0001F600</desc>").toUtf8()) << 1
            << QStringLiteral("Ärger über Öl") << QStringLiteral("Grüsse \U0001F600") << "-";
        // A broken address that comes later must not clear the one already found.
        QTest::newRow("usable icon before a broken one")
            << programme("<title>T</title><icon src=\"https://img/1.png\"/><icon src=\"http://[bad\"/>") << 1 << "T"
            << "-"
            << "https://img/1.png";
        // The second programme expects neither description nor icon, which shows that nothing
        // collected for the dropped one leaks into the next.
        QTest::newRow("title-less programme dropped, the next one kept")
            << QByteArray("<tv><programme start=\"20240101110000\" stop=\"20240101120000\" channel=\"c\">"
                          "<desc>Ohne Titel</desc><icon src=\"https://img/0.png\"/></programme>"
                          "<programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"c\">"
                          "<title>T</title><category>News</category></programme></tv>")
            << 1 << "T"
            << "-"
            << "-";
        QTest::newRow("relative icon kept as written")
            << programme("<title>T</title><icon src=\"logos/a b.png\"/>") << 1 << "T"
            << "-"
            << "logos/a b.png";
        // A title that is empty after trimming counts as absent, so the search goes on until the
        // third element.
        QTest::newRow("later title after an empty one")
            << programme("<title/><title>\n</title><title>Zweiter</title>") << 1 << "Zweiter"
            << "-"
            << "-";
        QTest::newRow("missing start") << programme("<title>T</title>", "stop=\"20240101130000\" channel=\"c\"") << 0
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("missing channel") << programme(
            "<title>T</title>", "start=\"20240101120000\" stop=\"20240101130000\"")
                                         << 0 << ""
                                         << ""
                                         << "";
        // Each time must be valid by itself, but their order is not checked.
        QTest::newRow("stop before start is kept")
            << programme("<title>T</title>", "start=\"20240101130000\" stop=\"20240101120000\" channel=\"c\"") << 1
            << "T"
            << "-"
            << "-";
        // The inner start tag begins a new programme on channel d and its end tag completes that
        // one. When the outer title arrives no programme is open, so a single one called In
        // remains.
        QTest::newRow("programme nested in another programme closes both") << QByteArray(
            "<tv><programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"c\">"
            "<programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"d\"><title>In</title>"
            "</programme><title>Out</title></programme></tv>") << 1 << "In"
                                                                           << "-"
                                                                           << "-";
    }

    void elementRules()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, icon);
        const Parsed parsed = parseDocument(document);
        QCOMPARE(parsed.failure, std::nullopt);
        QCOMPARE(parsed.programmes.size(), count);
        // A guide file's stream, whose programmes are made apart from the reading, keeps to the
        // same rules.
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("rules.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(document), qint64(document.size()));
        // Closing writes out what is still buffered; the stream opens the file by its path and
        // would otherwise find it short.
        file.close();
        // An endless window leaves the element rules as the only reason for a programme to be
        // missing.
        const double forever = std::numeric_limits<double>::infinity();
        const Streamed streamed
            = QCoro::waitFor(drain(GuideFile::programmes(path, std::nullopt, Instant(-forever), Instant(forever))));
        QCOMPARE(streamed.failure, std::nullopt);
        // Compares the stream with the direct parse first, so the field checks below hold for
        // both.
        QCOMPARE(streamed.programmes, parsed.programmes);
        // Without a programme there is no first one to look at, and calling first on an empty list
        // is not allowed.
        if (count == 0)
            return;
        const EPGProgramme &p = parsed.programmes.first();
        QCOMPARE(p.title, title);
        QCOMPARE(p.description.value_or(QStringLiteral("-")), description);
        QCOMPARE(p.iconURL ? p.iconURL->text() : QStringLiteral("-"), icon);
    }

    void channelIcons()
    {
        // A programme open inside a channel takes the icon; a channel's own icon is its first usable one.
        const Parsed parsed
            = parseDocument("<tv><channel id=\"x\"><icon src=\"https://logo/x.png\"/>"
                            "<icon src=\"https://logo/y.png\"/></channel>"
                            "<channel id=\"y\"><programme start=\"20240101120000\" stop=\"20240101130000\" "
                            "channel=\"y\"><title>T</title><icon src=\"https://p.png\"/></programme>"
                            "<icon src=\"https://logo/late.png\"/></channel></tv>");
        QCOMPARE(parsed.failure, std::nullopt);
        QCOMPARE(parsed.channels.size(), 2);
        QCOMPARE(parsed.channels.at(0).iconURL, url("https://logo/x.png"));
        // The icon inside the nested programme did not count as this channel's first, so the later
        // one is still taken.
        QCOMPARE(parsed.channels.at(1).iconURL, url("https://logo/late.png"));
        QCOMPARE(parsed.programmes.size(), 1);
        QCOMPARE(parsed.programmes.first().iconURL, url("https://p.png"));
    }

    // The delivered column counts the programmes handed over before the failure, and line is where
    // the failure must be reported, counted from 1.
    void malformedDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<qint64>("line");
        QTest::newRow("cut off in a programme")
            << TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xmltv/truncated.xml"))) << 1 << qint64(7);
        QTest::newRow("mismatched tag") << QByteArray("<tv>\n<programme>\n</tv>") << 0 << qint64(3);
        QTest::newRow("empty document") << QByteArray() << 0 << qint64(1);
        QTest::newRow("not xml") << QByteArray("#EXTM3U\n#EXTINF:-1,Channel\nhttp://x/1.ts\n") << 0 << qint64(1);
        // XML itself knows only five named entities, and nbsp, familiar from HTML, is not among
        // them.
        QTest::newRow("undeclared entity without DTD") << programme("<title>&nbsp;</title>") << 0 << qint64(1);
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-unknown-1\"?><tv/>") << 0 << qint64(1);
        // Internal entities may expand, but not without bound.
        QTest::newRow("entity expansion bomb") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
            "<tv><programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"c\">"
            "<title>&h;</title></programme></tv>")
                                               << 0 << qint64(1);
    }

    void malformedDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, delivered);
        QFETCH(qint64, line);
        const Parsed parsed = parseDocument(document);
        QVERIFY(parsed.failure.has_value());
        QCOMPARE(parsed.failure->errorCase(), XMLTVError::Case::malformed);
        QCOMPARE(parsed.failure->line(), line);
        // The wording is not compared, only that there is some, so a change of the reader's
        // messages does not break the rows.
        QVERIFY(!parsed.failure->reason().isEmpty());
        QCOMPARE(parsed.programmes.size(), delivered);
    }

    // Generated here, not committed: the large rows are megabytes. A guide nests four levels;
    // the reader allows 64 and keeps at most 4 MiB of one element's text.
    void nestingAndTextLimits_data()
    {
        QTest::addColumn<QByteArray>("inner");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<bool>("malformed");
        // Opens all levels before closing them, so the depth equals the number given.
        const auto nested
            = [](int levels) { return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels); };
        // Four times 2 to the power of 20, which is 4,194,304 bytes.
        const qsizetype cap = qsizetype(4) << 20;
        // tv and programme are the first two levels.
        QTest::newRow("64 levels") << nested(62) << QByteArray("T") << false;
        // 63 levels inside tv and programme make 65, one more than the limit.
        QTest::newRow("65 levels") << nested(63) << QByteArray("T") << true;
        QTest::newRow("a million levels") << nested(1000000) << QByteArray("T") << true;
        QTest::newRow("title at the cap") << QByteArray() << QByteArray(cap, 'a') << false;
        QTest::newRow("title past the cap") << QByteArray() << QByteArray(cap + 1, 'a') << true;
        // The reader hands a reference over as a piece of its own.
        QTest::newRow("title past the cap in pieces") << QByteArray() << QByteArray(cap, 'a') + "&amp;" << true;
        // Text that nobody reads is never kept, whatever its length.
        QTest::newRow("long text that is not read")
            << "<x>" + QByteArray(cap + 1, 'a') + "</x>" << QByteArray("T") << false;
    }

    void nestingAndTextLimits()
    {
        QFETCH(QByteArray, inner);
        QFETCH(QByteArray, title);
        QFETCH(bool, malformed);
        // The title comes after inner, so a failure caused by the nesting strikes before the
        // programme has a title.
        const QByteArray document = "<tv><programme channel=\"c\" start=\"20240101120000\" stop=\"20240101130000\">"
            + inner + "<title>" + title + "</title></programme></tv>";
        const Parsed parsed = parseDocument(document);
        QCOMPARE(parsed.failure.has_value(), malformed);
        if (malformed) {
            QCOMPARE(parsed.failure->errorCase(), XMLTVError::Case::malformed);
            QVERIFY(!parsed.failure->reason().isEmpty());
            // The programme that was open when a limit was hit must not be delivered half filled.
            QVERIFY(parsed.programmes.isEmpty());
        } else {
            QCOMPARE(parsed.programmes.size(), 1);
            QCOMPARE(parsed.programmes.first().title.size(), qsizetype(title.size()));
        }
        // The streamed reading keeps to the same limits.
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("limits.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(document), qint64(document.size()));
        file.close();
        // The window runs from 1970 to twice the seconds of New Year 2024, which lies in the
        // 2070s, so the programme is well inside it.
        const Streamed streamed
            = QCoro::waitFor(drain(GuideFile::programmes(path, std::nullopt, Instant(0), Instant(kNewYear2024 * 2))));
        QCOMPARE(streamed.failure.has_value(), malformed);
        QCOMPARE(streamed.programmes.size(), malformed ? 0 : 1);
        // Holds for both kinds of row: the stream removes its file after a failure just as after a
        // full read.
        QVERIFY(!QFile::exists(path));
    }

    void externalEntitiesAreNeverRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString secret = dir.filePath(QStringLiteral("secret.txt"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content works for both attempts below: as replacement text it would put the word
        // into the title, and as a DTD part it would declare the entity leak.
        file.write("<!ENTITY leak \"SECRET\">SECRET");
        file.close();
        const QByteArray address = QUrl::fromLocalFile(secret).toEncoded();

        const QByteArray general = "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY ext SYSTEM \"" + address
            + "\">]><tv><programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"c\">"
              "<title>&ext;x</title></programme></tv>";
        const Parsed viaGeneral = parseDocument(general);
        // The reference to the external entity is no error; it simply adds nothing, so the title
        // is the lone x behind it.
        QCOMPARE(viaGeneral.failure, std::nullopt);
        QCOMPARE(viaGeneral.programmes.size(), 1);
        QCOMPARE(viaGeneral.programmes.first().title, QStringLiteral("x"));

        // Here the file would be read as part of the DTD. Only if that happened would leak be
        // declared and the title show its text.
        const QByteArray parameter = "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY % ext SYSTEM \"" + address
            + "\"> %ext;]><tv><programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"c\">"
              "<title>&leak;x</title></programme></tv>";
        const Parsed viaParameter = parseDocument(parameter);
        // Whether this document fails or gives a programme is left open; all that counts is that
        // the text of the file never appears.
        for (const EPGProgramme &p : viaParameter.programmes)
            QVERIFY(!p.title.contains(QStringLiteral("SECRET")));
    }

    void unreadableFile()
    {
        const QString missing = QDir::temp().filePath(QStringLiteral("ondivo-missing-guide.xml"));
        const Parsed parsed = parseGuideFile(missing);
        // The path is part of the comparison, so the error has to name the file that was asked
        // for.
        QCOMPARE(parsed.failure, XMLTVError::unreadableFile(missing));
    }

    void callbackFailureEndsReading()
    {
        int seen = 0;
        struct Stop
        {
        };
        QFile guide(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml")));
        // The exception is no XMLTVError and must leave the parser with its type intact, not
        // wrapped or swallowed.
        QVERIFY_THROWS_EXCEPTION(Stop,
            XMLTVParser::parse(
                guide, [](EPGChannel) {},
                [&](EPGProgramme) {
                    ++seen;
                    throw Stop();
                }));
        // The fixture holds three programmes, so a count of one shows that reading stopped at the
        // throw.
        QCOMPARE(seen, 1);
    }

    void errorEquality()
    {
        QCOMPARE(XMLTVError::malformed(3, QStringLiteral("x")), XMLTVError::malformed(3, QStringLiteral("x")));
        // Equality covers the line as well as the kind of error, and for unreadable files it
        // covers the path.
        QVERIFY(!(XMLTVError::malformed(3, QStringLiteral("x")) == XMLTVError::malformed(4, QStringLiteral("x"))));
        QVERIFY(
            !(XMLTVError::unreadableFile(QStringLiteral("/a")) == XMLTVError::unreadableFile(QStringLiteral("/b"))));
        QCOMPARE(XMLTVError::unreadableFile(QStringLiteral("/a")).userMessage(), AppError::genericMessage());
    }

    void streamKeepsChannelsAndWindow()
    {
        const QString path
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/window.xml")), QStringLiteral("w.xml"));
        // The window is 12:00 to 18:00 UTC. Titles are compared in order, so a programme that
        // slips in at an edge fails the test just like a missing one.
        const Instant noon(kNewYear2024 + 12 * 3600);
        const Streamed streamed = QCoro::waitFor(drain(GuideFile::programmes(path,
            QSet<QString> { QStringLiteral("wanted"), QStringLiteral("second") }, noon, noon.addingSeconds(6 * 3600))));
        QCOMPARE(streamed.failure, std::nullopt);
        QCOMPARE(titles(streamed.programmes),
            (QStringList { "Ends just inside", "Inside, local time", "Starts just inside", "Spans the window" }));
        QCOMPARE(streamed.programmes.at(1).start, noon);
        QVERIFY(!QFile::exists(path));
    }

    void streamWithoutChannelSetTakesEveryChannel()
    {
        const QString path
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/window.xml")), QStringLiteral("w.xml"));
        const Instant noon(kNewYear2024 + 12 * 3600);
        const Streamed streamed
            = QCoro::waitFor(drain(GuideFile::programmes(path, std::nullopt, noon, noon.addingSeconds(6 * 3600))));
        // The same file and window give four programmes when limited to two channels, and seven
        // when no set is given.
        QCOMPARE(streamed.programmes.size(), 7);
    }

    // Programmes skipped at their start tag must give exactly what building and then
    // filtering every programme gives.
    void streamMatchesParseAndFilter_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("fixture") << TestSupport::dataPath(QStringLiteral("xmltv/guide.xml"));
        QTest::newRow("Foxtel") << TestSupport::realDataPath(QStringLiteral("xmltv/i.mjh.nz_Foxtel_epg.xml"));
        QTest::newRow("PBS") << TestSupport::realDataPath(QStringLiteral("xmltv/i.mjh.nz_PBS_all.xml"));
        QTest::newRow("ontvtonight") << TestSupport::realDataPath(
            QStringLiteral("xmltv/iptv-org-epg_ontvtonight.com.xml"));
    }

    void streamMatchesParseAndFilter()
    {
        QFETCH(QString, file);
        const Parsed all = parseGuideFile(file);
        QVERIFY(!all.programmes.isEmpty());
        // Every other channel id, and the middle third of the guide's time span.
        QSet<QString> ids;
        // The list keeps the order of first appearance, which the set lacks, so picking every
        // other channel gives the same choice on each run.
        QStringList seen;
        Instant first = all.programmes.first().start;
        Instant last = all.programmes.first().stop;
        for (const EPGProgramme &p : all.programmes) {
            if (!seen.contains(p.channelID))
                seen.append(p.channelID);
            first = std::min(first, p.start);
            last = std::max(last, p.stop);
        }
        for (qsizetype i = 0; i < seen.size(); i += 2)
            ids.insert(seen.at(i));
        // A guide of 72 hours, for example, gets a window from hour 24 to hour 48, so programmes
        // are cut off on both sides.
        const double third = last.secondsSince(first) / 3;
        const Instant from = first.addingSeconds(third);
        const Instant to = first.addingSeconds(2 * third);
        QList<EPGProgramme> expected;
        for (const EPGProgramme &p : all.programmes) {
            // A programme belongs to the window when it overlaps it. One that stops exactly at
            // from or starts exactly at to is left out.
            if (ids.contains(p.channelID) && p.stop > from && p.start < to)
                expected.append(p);
        }
        // Without a match on this side, the comparison below could succeed with two empty lists
        // and show nothing.
        QVERIFY(!expected.isEmpty());

        const QString path = copyToWork(file, QStringLiteral("guide.xml"));
        const Streamed streamed = QCoro::waitFor(drain(GuideFile::programmes(path, ids, from, to)));
        QCOMPARE(streamed.failure, std::nullopt);
        // Comparing the sizes first gives a short message with two numbers when programmes are
        // missing.
        QCOMPARE(streamed.programmes.size(), expected.size());
        QCOMPARE(streamed.programmes, expected);
    }

    // The document cut into parts at its programmes and read by several parsers gives what one
    // parser gives: the same programmes in the same order and the same failure at the same line,
    // also where a cut before "<programme" stands inside a comment, a CDATA section, a processing
    // instruction or a deeper element, and whatever the size of the parts.
    void parallelReadingMatchesThePlainRoad_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("fails");
        // Only an opening tag. Rows place it where it is no real programme or where it is never
        // closed, to offer a misleading place for a cut.
        const QByteArray marked = "<programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"a\">";
        QTest::newRow("fixture") << TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml")))
                                 << false;
        QTest::newRow("real guide") << TestSupport::readFile(
            TestSupport::realDataPath(QStringLiteral("xmltv/iptv-org-epg_ontvtonight.com.xml")))
                                    << false;
        QTest::newRow("plain") << guideOf(40) << false;
        QTest::newRow("declaration, DTD and channels") << guideOf(20,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
            "<tv generator-info-name=\"x\">\n<channel id=\"a\"><display-name>A</display-name></channel>\n")
                                                       << false;
        QTest::newRow("programme tags in a comment")
            << guideOf(10, "<tv>\n<!-- " + marked + "<title>C</title></programme> -->\n" + guideOf(10, "", ""))
            << false;
        // The description of a real programme holds a complete programme as text. It must remain
        // text, though a cut may fall right in front of it.
        QTest::newRow("programme tags in CDATA") << guideOf(10,
            "<tv>\n<programme channel=\"a\" start=\"20240101120000\" stop=\"20240101130000\"><desc>"
            "<![CDATA["
                + marked + "<title>D</title></programme>]]></desc><title>T</title></programme>\n")
                                                 << false;
        QTest::newRow("programme tag in an instruction") << guideOf(10, "<tv>\n<?x " + marked + " ?>\n") << false;
        // These programmes stand one level deeper than the others, so a part that begins among
        // them does not begin directly under the root.
        QTest::newRow("programmes in a deeper element")
            << guideOf(10, "<tv>\n<x>" + guideOf(6, "", "") + "</x>\n") << false;
        QTest::newRow("programme in a programme")
            << guideOf(5, "<tv>\n" + marked + "<title>Outer</title>" + guideOf(3, "", "") + "</programme>\n") << false;
        QTest::newRow("empty programme tags") << guideOf(10, "<tv>\n<programme/>\n<programme />\n") << false;
        QTest::newRow("internal DTD subset")
            << guideOf(10, "<!DOCTYPE tv [<!ENTITY n \"News\">]>\n<tv>\n" + marked + "<title>&n;</title></programme>\n")
            << false;
        // Every line ends in a carriage return alone. The stray tag behind the root makes the row
        // fail on purpose, so that the line count is compared as well.
        QTest::newRow("carriage returns") << QByteArray(guideOf(30)).replace('\n', '\r') + "<x>" << true;
        // A carriage return followed by a line feed must count as one line end, also when parts
        // are counted separately.
        QTest::newRow("carriage returns and line feeds")
            << QByteArray(guideOf(30)).replace("\n", "\r\n") + "<x>" << true;
        QTest::newRow("mismatched tag late") << guideOf(30, "<tv>\n", "<x></y>\n</tv>\n") << true;
        QTest::newRow("mismatched tag early") << guideOf(30, "<tv>\n<x></y>\n") << true;
        QTest::newRow("cut off in a programme") << guideOf(30, "<tv>\n", marked + "<title>Cut") << true;
        // The programmes follow a root that is already closed. A part taken by itself looks well
        // formed, so the failure has to come from the document as a whole.
        QTest::newRow("root closed early") << guideOf(30, "<tv>\n</tv>\n") << true;
        QTest::newRow("junk after the root") << guideOf(30) + marked << true;
        QTest::newRow("root never closed") << guideOf(30, "<tv>\n", "") << true;
        QTest::newRow("undeclared entity late")
            << guideOf(30, "<tv>\n", marked + "<title>&x;</title></programme></tv>") << true;
        // An XML declaration is only allowed at the very start of a document, so it has to be an
        // error here even if a part happens to begin close to it.
        QTest::newRow("declaration in the middle")
            << guideOf(30, "<tv>\n" + guideOf(5, "", "") + "<?xml version=\"1.0\"?>\n") << true;
        // 70 levels inside tv and programme make 72, beyond the 64 that the reader allows.
        QTest::newRow("too deep late") << guideOf(30, "<tv>\n",
            marked + QByteArray("<x>").repeated(70) + QByteArray("</x>").repeated(70)
                + "<title>T</title></programme></tv>")
                                       << true;
        // Valid but without programmes, unlike the empty document in the next row, which is a
        // failure.
        QTest::newRow("root as an empty element") << QByteArray("<tv/>") << false;
        QTest::newRow("empty document") << QByteArray() << true;
        QTest::newRow("not xml") << QByteArray("#EXTM3U\n#EXTINF:-1,<programme x\nhttp://x/1.ts\n") << true;
    }

    void parallelReadingMatchesThePlainRoad()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, fails);
        // Each document is read once with all channels and once with channel a alone, since the
        // filter may skip programmes before they are built.
        for (const std::optional<QSet<QString>> &ids :
            { std::optional<QSet<QString>>(), std::optional(QSet<QString> { "a" }) }) {
            // The plain road is the reference, and it is first checked against the row, so that
            // two equal but wrong results cannot pass.
            const Read plain = readBatches(document, ids);
            QCOMPARE(plain.failure.has_value(), fails);
            // One byte makes the parts as small as the cuts allow, 50 and 333 give other
            // groupings, and 1 MiB is more than any of the generated guides needs.
            for (const qsizetype partBytes : { qsizetype(1), qsizetype(50), qsizetype(333), qsizetype(1) << 20 }) {
                const Read parallel = readBatches(document, ids, XMLTVParser::ParallelReading { 3, partBytes });
                QCOMPARE(parallel.programmes, plain.programmes);
                QCOMPARE(parallel.failure, plain.failure);
            }
        }
    }

    // Parts are really read apart: a batch never spans two of them, so parts of one programme
    // each give one batch per programme where the plain road fills its batches.
    void parallelReadingReadsPartsApart()
    {
        QByteArray document = guideOf(9);
        const auto batchSizes = [&](std::optional<XMLTVParser::ParallelReading> reading) {
            QBuffer device(&document);
            QList<qsizetype> sizes;
            const auto onBatch = [&](XMLTVParser::ProgrammeBatch batch) {
                // A new builder for each batch, so the size noted is that of this batch alone.
                sizes.append(XMLTVParser::ProgrammeBuilder().build(batch).size());
            };
            if (reading) {
                XMLTVParser::parallelProgrammeBatches(
                    device, std::nullopt, Instant(-1e13), Instant(1e13), 3, onBatch, *reading);
            } else {
                XMLTVParser::programmeBatches(device, std::nullopt, Instant(-1e13), Instant(1e13), 3, onBatch);
            }
            return sizes;
        };
        // Nine programmes at three per batch fill exactly three batches.
        QCOMPARE(batchSizes(std::nullopt), (QList<qsizetype> { 3, 3, 3 }));
        // The round brackets matter: they make a list of nine ones, while braces would make a list
        // of the two values 9 and 1.
        QCOMPARE(batchSizes(XMLTVParser::ParallelReading { 3, 1 }), QList<qsizetype>(9, 1));
    }

    // The consumer's exception ends the parallel reading and reaches the caller as it was thrown,
    // while parts are still being read.
    void parallelReadingStopsOnTheConsumersFailure()
    {
        // 2000 programmes at no more than ten per batch make at least 200 batches, so most of the
        // guide is still to come when the third batch throws.
        QByteArray document = guideOf(2000);
        QBuffer device(&document);
        int batches = 0;
        struct Stop
        {
        };
        QVERIFY_THROWS_EXCEPTION(Stop,
            XMLTVParser::parallelProgrammeBatches(
                device, std::nullopt, Instant(-1e13), Instant(1e13), 10,
                [&](XMLTVParser::ProgrammeBatch) {
                    if (++batches == 3)
                        throw Stop();
                },
                XMLTVParser::ParallelReading { 4, 100 }));
        // No further batch may reach the consumer after it has thrown, even if other parts have
        // already been read.
        QCOMPARE(batches, 3);
    }

    // A channel id that starts with U+FEFF (written raw or as a reference) keeps it in the whole
    // document, and the filtered road finds its programmes by that same text.
    void filterTakesChannelIDsAsTheyRead_data()
    {
        QTest::addColumn<QSet<QString>>("wanted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("marked id") << QSet<QString> { QStringLiteral("\uFEFFabc") }
                                   << QStringList { "Raw mark", "Referenced mark" };
        // The id without the mark is a different channel, so neither of the marked programmes may
        // appear.
        QTest::newRow("plain id") << QSet<QString> { QStringLiteral("abc") } << QStringList { "Plain" };
        QTest::newRow("non-ASCII id") << QSet<QString> { QStringLiteral("z\u00FCri") } << QStringList { "Umlaut" };
        QTest::newRow("both") << QSet<QString> { QStringLiteral("abc"), QStringLiteral("\uFEFFabc") }
                              << QStringList { "Raw mark", "Plain", "Referenced mark" };
    }

    void filterTakesChannelIDsAsTheyRead()
    {
        QFETCH(QSet<QString>, wanted);
        QFETCH(QStringList, expected);
        const auto programmeOf = [](const QByteArray &channel, const QByteArray &title) {
            return "<programme start=\"20240101120000 +0000\" stop=\"20240101130000 +0000\" channel=\"" + channel
                + "\"><title>" + title + "</title></programme>";
        };
        // U+FEFF as its three UTF-8 bytes, the same bytes that serve as a byte order mark at the
        // start of a file.
        const QByteArray mark("\xEF\xBB\xBF");
        // The order here, raw mark, plain, reference, umlaut, is the order in which the expected
        // lists name their titles.
        QByteArray document = "<tv><channel id=\"" + mark + "abc\"/>" + programmeOf(mark + "abc", "Raw mark")
            + programmeOf("abc", "Plain") + programmeOf("&#xFEFF;abc", "Referenced mark")
            + programmeOf("z\xC3\xBCri", "Umlaut") + "</tv>";
        const Parsed all = parseDocument(document);
        // Reading everything without a filter keeps the mark as part of the id, both for the
        // channel and for its programme.
        QCOMPARE(all.channels.first().id, QStringLiteral("\uFEFFabc"));
        QCOMPARE(all.programmes.first().channelID, QStringLiteral("\uFEFFabc"));

        QBuffer guide(&document);
        XMLTVParser::ProgrammeBuilder builder;
        QList<EPGProgramme> filtered;
        // Batches of one programme, so that each match is delivered by itself.
        XMLTVParser::programmeBatches(guide, wanted, Instant(0), Instant(kNewYear2024 * 2), 1,
            [&](XMLTVParser::ProgrammeBatch batch) { filtered += builder.build(batch); });
        QCOMPARE(titles(filtered), expected);
        for (const EPGProgramme &p : filtered)
            QVERIFY(wanted.contains(p.channelID));
    }

    void streamFailsAfterEarlierProgrammesAndRemovesTheFile()
    {
        const QString path
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/truncated.xml")), QStringLiteral("t.xml"));
        const Streamed streamed = QCoro::waitFor(drain(GuideFile::programmes(
            path, QSet<QString> { QStringLiteral("c") }, Instant(0), Instant(kNewYear2024 + 86400))));
        // The programme finished before the break is still delivered; the failure comes only after
        // it.
        QCOMPARE(titles(streamed.programmes), QStringList { "Complete" });
        QVERIFY(streamed.failure.has_value());
        QCOMPARE(streamed.failure->errorCase(), XMLTVError::Case::malformed);
        // The same line that the table of malformed documents expects for this file, so both ways
        // of reading count alike.
        QCOMPARE(streamed.failure->line(), qint64(7));
        QVERIFY(!QFile::exists(path));
    }

    void streamOfAMissingFile()
    {
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("never-downloaded.xml"));
        // The call that makes the stream stands outside the try block in drain, so the failure
        // must come from the first pull and not from this call.
        const Streamed streamed
            = QCoro::waitFor(drain(GuideFile::programmes(path, QSet<QString> {}, Instant(0), Instant(1))));
        QCOMPARE(streamed.failure, XMLTVError::unreadableFile(path));
    }

    void droppedStreamRemovesTheFile()
    {
        // More programmes than the reader parses ahead, so that it still holds the file when the
        // stream is dropped after one.
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("w.xml"));
        {
            // The block ends the life of the QFile, which closes it and writes its last bytes
            // before the stream reads the path.
            QByteArray document = "<tv>";
            for (int i = 0; i < 5000; ++i)
                document += "<programme start=\"20240101000000\" stop=\"20240101010000\" channel=\"a\"><title>T</title>"
                            "</programme>";
            document += "</tv>";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(document), qint64(document.size()));
        }
        {
            Stream<EPGProgramme> stream
                = GuideFile::programmes(path, std::nullopt, Instant(0), Instant(kNewYear2024 * 2));
            // One pull starts the reading; the rest of the 5000 programmes stays unread.
            QVERIFY(stream.nextBlocking().has_value());
            QVERIFY(QFile::exists(path));
        }
        // Leaving the block destroyed the stream, and that alone has to remove the file.
        QVERIFY(!QFile::exists(path));
        // Also when it is dropped before the first pull.
        const QString unread
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/window.xml")), QStringLiteral("u.xml"));
        {
            // The stream is destroyed without ever being asked for a programme, and the file must
            // go all the same.
            Stream<EPGProgramme> stream = GuideFile::programmes(unread, std::nullopt, Instant(0), Instant(1));
        }
        QVERIFY(!QFile::exists(unread));
    }

    void unpackPlainGuide()
    {
        const QString path
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml")), QStringLiteral("plain.download"));
        // A file that is not gzip comes back under its own path and stays where it is.
        QCOMPARE(GuideFile::unpackIfGzipped(path), path);
        QVERIFY(QFile::exists(path));
    }

    void unpackGzipGuide_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("one member") << "xmltv/guide.xml.gz";
        // A gzip file may consist of several members in a row. Their contents belong together, so
        // a reader that stopped after the first would lose the rest of the guide.
        QTest::newRow("two members") << "xmltv/guide-two-members.xml.gz";
    }

    void unpackGzipGuide()
    {
        QFETCH(QString, fixture);
        const QString path = copyToWork(TestSupport::dataPath(fixture), QStringLiteral("guide.download"));
        const QString unpacked = GuideFile::unpackIfGzipped(path);
        // The packed file is gone once its content has been unpacked; from here on the caller
        // deals with the new file only.
        QVERIFY(!QFile::exists(path));
        const QFileInfo info(unpacked);
        QCOMPARE(info.absolutePath(), QFileInfo(TemporaryFile::privateFolder()).absoluteFilePath());
        // The name is a fixed prefix, an identifier in capital hex digits grouped 8-4-4-4-12, and
        // the ending xml.
        QVERIFY(QRegularExpression(
            QStringLiteral("^zuvo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.xml$"))
                    .match(info.fileName())
                    .hasMatch());
        // Both fixtures must unpack to exactly the bytes of the plain guide.
        QCOMPARE(TestSupport::readFile(unpacked),
            TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml"))));
        const Streamed streamed = QCoro::waitFor(
            drain(GuideFile::programmes(unpacked, std::nullopt, Instant(0), Instant(kNewYear2024 * 2))));
        QCOMPARE(streamed.programmes.size(), 3);
        QVERIFY(!QFile::exists(unpacked));
    }

    // The expected case travels as an int, so the column needs no registration of the enum. The
    // same rows also feed the stream test further down.
    void unpackFailureLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("bad crc") << TestSupport::readFile(
            TestSupport::dataPath(QStringLiteral("xmltv/guide-bad-crc.xml.gz")))
                                 << int(GzipError::Case::decompressionFailed);
        // The first 300 bytes have a valid header but break off inside the content, so the failure
        // is truncated and not invalidHeader.
        QTest::newRow("cut in half")
            << TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml.gz"))).left(300)
            << int(GzipError::Case::truncated);
        // The length is given because the data contains zero bytes, at which a plain C string
        // would end: 10 header bytes and 7 more make 17. The third byte is the method, and gzip
        // uses 8, not 7.
        QTest::newRow("bad method") << QByteArray("\x1f\x8b\x07\0\0\0\0\0\0\x03garbage", 17)
                                    << int(GzipError::Case::invalidHeader);
    }

    void unpackFailureLeavesNoFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("broken.download"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Taken before the call, so that the comparison at the end notices an output that was
        // begun and left behind.
        const QStringList before = privateFiles();
        try {
            GuideFile::unpackIfGzipped(path);
            // Reached only if the call returned normally.
            QFAIL("no error");
        } catch (const GzipError &error) {
            QCOMPARE(int(error.errorCase()), expected);
        }
        // The input is removed even though unpacking failed, so the caller has nothing to clean
        // up.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(privateFiles(), before);
    }

    // Read the way an import reads it: inflated while it is parsed, never into a file of its own.
    void gzipGuideIsReadWhileInflated_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("one member") << "xmltv/guide.xml.gz";
        QTest::newRow("two members") << "xmltv/guide-two-members.xml.gz";
    }

    void gzipGuideIsReadWhileInflated()
    {
        QFETCH(QString, fixture);
        const QString plain
            = copyToWork(TestSupport::dataPath(QStringLiteral("xmltv/guide.xml")), QStringLiteral("plain.download"));
        const QString packed = copyToWork(TestSupport::dataPath(fixture), QStringLiteral("guide.download"));
        // Taken after both copies are in place, so that only files made by the streams could
        // change the list.
        const QStringList before = privateFiles();
        const Streamed fromPlain
            = QCoro::waitFor(drain(GuideFile::programmes(plain, std::nullopt, Instant(0), Instant(kNewYear2024 * 2))));
        const Streamed fromPacked
            = QCoro::waitFor(drain(GuideFile::programmes(packed, std::nullopt, Instant(0), Instant(kNewYear2024 * 2))));
        // A gzip error is not an XMLTVError and would show only in otherFailure, so both have to
        // be checked.
        QVERIFY(!fromPacked.failure && !fromPacked.otherFailure);
        QCOMPARE(fromPacked.programmes.size(), 3);
        QCOMPARE(fromPacked.programmes, fromPlain.programmes);
        QVERIFY(!QFile::exists(packed));
        // Shows that no inflated copy remains in the private folder once the stream has ended.
        QCOMPARE(privateFiles(), before);
    }

    void brokenGzipGuideFailsTheStream_data() { unpackFailureLeavesNoFile_data(); }

    void brokenGzipGuideFailsTheStream()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        const QString path = QDir(m_temporary.path()).filePath(QStringLiteral("broken.download"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const QStringList before = privateFiles();
        // Creating the stream must not throw, since the call stands outside the try block; the
        // error belongs to the pulls below.
        Stream<EPGProgramme> stream = GuideFile::programmes(path, std::nullopt, Instant(0), Instant(kNewYear2024 * 2));
        try {
            // Pulls directly instead of using drain, which would reduce a GzipError to a flag and
            // lose the case compared below.
            while (stream.nextBlocking()) { }
            QFAIL("no error");
        } catch (const GzipError &error) {
            QCOMPARE(int(error.errorCase()), expected);
        }
        QVERIFY(!QFile::exists(path));
        QCOMPARE(privateFiles(), before);
    }

    void unpackMissingFile()
    {
        // A file that is not there is a FileError and not a GzipError, because no gzip data was
        // ever looked at.
        QVERIFY_THROWS_EXCEPTION(
            FileError, GuideFile::unpackIfGzipped(QDir(m_temporary.path()).filePath(QStringLiteral("none"))));
    }

    // Real guides from other programs: every one is read without failure and delivers every
    // programme that has a channel, a valid start and stop and a title. The counts were taken
    // with Python's ElementTree and grep -c '<programme ', not with this parser.
    void sharedGuides_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("programmes");
        QTest::addColumn<int>("channels");
        QTest::newRow("Foxtel") << "i.mjh.nz_Foxtel_epg.xml" << 9936 << 80;
        QTest::newRow("PBS") << "i.mjh.nz_PBS_all.xml" << 5221 << 146;
        QTest::newRow("ontvtonight") << "iptv-org-epg_ontvtonight.com.xml" << 2593 << 98;
        QTest::newRow("energeek") << "iptv-org-epg_site_energeek.cl.xml" << 294 << 5;
        QTest::newRow("tmacaraibes") << "iptv-org-epg_site_epg.tmacaraibes.com.xml" << 318 << 1;
        // The only packed guide in the list, so this row passes through the unpacking step while
        // the others keep their path.
        QTest::newRow("iptvx gzip with DOCTYPE") << "iptv-org-epg_site_epg.iptvx.one.xml.gz" << 230 << 1;
        QTest::newRow("xmltv amp") << "xmltv-project/amp.xml" << 1 << 0;
        // Many of the rows from here on expect few programmes or none; they still prove that the
        // file is read without a failure.
        QTest::newRow("xmltv attrs") << "xmltv-project/attrs.xml" << 0 << 0;
        QTest::newRow("xmltv clump") << "xmltv-project/clump.xml" << 2 << 0;
        QTest::newRow("xmltv clump_extract") << "xmltv-project/clump_extract.xml" << 0 << 0;
        QTest::newRow("xmltv clump_extract_1") << "xmltv-project/clump_extract_1.xml" << 3 << 0;
        QTest::newRow("xmltv dups") << "xmltv-project/dups.xml" << 1 << 0;
        QTest::newRow("xmltv empty") << "xmltv-project/empty.xml" << 0 << 0;
        QTest::newRow("xmltv intervals") << "xmltv-project/intervals.xml" << 5 << 0;
        QTest::newRow("xmltv length") << "xmltv-project/length.xml" << 1 << 0;
        QTest::newRow("xmltv overlap") << "xmltv-project/overlap.xml" << 8 << 0;
        QTest::newRow("xmltv simple") << "xmltv-project/simple.xml" << 0 << 0;
        QTest::newRow("xmltv sort") << "xmltv-project/sort.xml" << 2 << 0;
        QTest::newRow("xmltv sort1") << "xmltv-project/sort1.xml" << 2 << 0;
        QTest::newRow("xmltv sort2") << "xmltv-project/sort2.xml" << 1 << 0;
        QTest::newRow("xmltv test") << "xmltv-project/test.xml" << 0 << 2;
        QTest::newRow("xmltv test_empty") << "xmltv-project/test_empty.xml" << 0 << 0;
        QTest::newRow("xmltv test_livre (ISO-8859-1)") << "xmltv-project/test_livre.xml" << 0 << 0;
        QTest::newRow("xmltv test_remove_some_overlapping")
            << "xmltv-project/test_remove_some_overlapping.xml" << 12 << 0;
        QTest::newRow("xmltv test_sort_by_channel") << "xmltv-project/test_sort_by_channel.xml" << 2 << 0;
        QTest::newRow("xmltv tv_augment") << "xmltv-project/tv_augment_automatic_type_5-2.xml" << 99 << 1;
        QTest::newRow("xmltv whitespace") << "xmltv-project/whitespace.xml" << 0 << 0;
        QTest::newRow("xmltv x-whatever") << "xmltv-project/x-whatever.xml" << 0 << 0;
    }

    void sharedGuides()
    {
        QFETCH(QString, file);
        QFETCH(int, programmes);
        QFETCH(int, channels);
        // The way a guide import reads a download: prepared, then streamed.
        const QString download
            = copyToWork(TestSupport::realDataPath(QStringLiteral("xmltv/") + file), QStringLiteral("shared.download"));
        // For a plain guide this returns the download itself, for a packed one the new file.
        // Everything below uses path and works for both.
        const QString path = GuideFile::unpackIfGzipped(download);
        // The direct parse has to come before the stream, which deletes the file.
        const Parsed parsed = parseGuideFile(path);
        QCOMPARE(parsed.failure, std::nullopt);
        QCOMPARE(parsed.programmes.size(), programmes);
        QCOMPARE(parsed.channels.size(), channels);
        for (const EPGProgramme &p : parsed.programmes)
            QVERIFY(!p.channelID.isEmpty() && !p.title.isEmpty());

        const double forever = std::numeric_limits<double>::infinity();
        const Streamed streamed
            = QCoro::waitFor(drain(GuideFile::programmes(path, std::nullopt, Instant(-forever), Instant(forever))));
        QCOMPARE(streamed.failure, std::nullopt);
        // The independent counts have been checked by now, so this comparison ties the stream to
        // them as well.
        QCOMPARE(streamed.programmes, parsed.programmes);
        QVERIFY(!QFile::exists(path));
    }
};

// Creates a QCoreApplication without any graphics, which is enough for the event loop that
// QCoro::waitFor may have to run.
QTEST_GUILESS_MAIN(XMLTVParserTest)
#include "XMLTVParserTest.moc"
