/*
 * Runs literal playlist text through the tokenizer, the header reader, the entry builder, the file
 * parser and the asynchronous parse calls, and compares what comes out with expectations held
 * beside the input. The tests of whole playlists write the text to a temporary file with
 * parseBytes, collect the entries in a Parsed and set them against a list that entriesFromJson
 * builds from JSON; compareEntries reports a difference as JSON text. The asynchronous tests wait
 * for a task and check what the callback saw as well as the task's outcome.
 */
#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Stream.h"
#include "Network/M3U/M3UAttributes.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using Attributes = QHash<QString, QString>;

namespace {

// Compact JSON makes a failed comparison readable. makeEntry also compares this text with a
// literal, so there the order of the keys counts too.
QByteArray describe(const PlaylistEntry &entry)
{
    Json::ObjectWriter writer;
    entry.writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::compact);
}

// Expected entries written in their JSON coding: a list of objects.
QList<PlaylistEntry> entriesFromJson(const QByteArray &json)
{
    QList<PlaylistEntry> entries;
    // The list is wrapped as {"list":[...]} and taken out again by its key. Text that is not valid
    // JSON gives an empty array, the same as "[]".
    const QJsonArray array = QJsonDocument::fromJson("{\"list\":" + json + "}").object().value("list").toArray();
    for (const QJsonValue &value : array)
        entries.append(PlaylistEntry::readJson(Json::ObjectReader(value.toObject())));
    return entries;
}

// What the callback received, in the order of the calls, beside the counts that the parser itself
// returned, so that a test can hold one against the other.
struct Parsed
{
    QList<PlaylistEntry> entries;
    M3UParseResult result;
};

// Takes the road of a real file: the bytes go to a temporary folder that lives until this function
// returns, which is long enough because parseFile hands over its entries before it returns. An
// exception of the parser passes through to the calling test.
Parsed parseBytes(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("playlist.m3u");
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns a Parsed; a
    // failed or short write ends the run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the playlist");
    // Closing flushes what QFile still buffers; the parser opens the file by its path and would
    // otherwise read a shorter playlist.
    file.close();
    Parsed parsed;
    parsed.result = M3UStreamParser::parseFile(path, [&](PlaylistEntry &&entry) { parsed.entries.append(entry); });
    return parsed;
}

// A failed QCOMPARE marks the test as failed but returns from this helper only, so the calling
// test goes on with its next check.
void compareEntries(const QList<PlaylistEntry> &actual, const QList<PlaylistEntry> &expected)
{
    // Equal sizes are established first, which keeps expected.at(i) in range in the loop below.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(describe(actual.at(i)), describe(expected.at(i)));
    // The loop gives the readable message; this comparison also covers a difference that the JSON
    // text does not show.
    QCOMPARE(actual, expected);
}

// Splits at the line feed alone, so a text that ends in one would give an additional empty line. A
// carriage return would stay in its line.
QStringList linesOf(const char *text)
{
    return QString::fromUtf8(text).split(u'\n');
}

} // namespace

// Holds no members: each test builds its own input and can run alone. Qt Test calls a slot ending
// in _data first and then runs its namesake once for each row.
class M3UParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text is what follows the tag of a line. hasTitle keeps two results apart: "-1," has a
    // title that is empty, while "-1" has none.
    void tokenizer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipsLeadingField");
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<QString>("title");

        // The comma in "News, Sport" does not start the title because it stands in quotes. Keys
        // come out in lower case, values as written.
        QTest::newRow("comma inside quotes")
            << "-1 tvg-id=\"a.b\" Group-Title=\"News, Sport\" tvg-chno=7,My Channel" << true
            << Attributes { { "tvg-id", "a.b" }, { "group-title", "News, Sport" }, { "tvg-chno", "7" } } << true
            << "My Channel";
        QTest::newRow("duration only") << "-1" << true << Attributes() << false << "";
        QTest::newRow("empty title") << "-1," << true << Attributes() << true << "";
        QTest::newRow("title trimmed of blanks")
            << QStringLiteral("-1 ,\t\u00A0 Title A \u3000") << true << Attributes() << true << "Title A";
        // The first comma outside quotes starts the title, and those after it belong to the title.
        QTest::newRow("title keeps later commas") << "-1,A, B" << true << Attributes() << true << "A, B";
        // With no closing quote the value runs to the end of the text, commas included, so no
        // title is left over.
        QTest::newRow("unterminated quote swallows the rest")
            << "-1 tvg-name=\"Foo, Bar,Baz" << true << Attributes { { "tvg-name", "Foo, Bar,Baz" } } << false << "";
        // The closing quote ends the value by itself, so b starts a new key without a blank before
        // it.
        QTest::newRow("attribute right after a closing quote")
            << "-1 a=\"x\"b=\"y\",T" << true << Attributes { { "a", "x" }, { "b", "y" } } << true << "T";
        // A blank ends a word that has no equals sign and drops it; otherwise the next key would
        // read "radio tvg-id".
        QTest::newRow("word without value ignored")
            << "-1 radio tvg-id=1,T" << true << Attributes { { "tvg-id", "1" } } << true << "T";
        QTest::newRow("word ended by a comma starts the title")
            << "-1 word,Title" << true << Attributes() << true << "Title";
        QTest::newRow("unquoted value ended by a comma")
            << "-1 a=1,Title" << true << Attributes { { "a", "1" } } << true << "Title";
        // Both keys fold to "a" before they are stored, so the second value overwrites the first.
        QTest::newRow("last of a repeated key wins")
            << "-1 a=\"1\" A=\"2\"" << true << Attributes { { "a", "2" } } << false << "";
        QTest::newRow("unfinished key dropped")
            << "-1 tvg-id=\"x\" dangling" << true << Attributes { { "tvg-id", "x" } } << false << "";
        // The equals sign has been read, so the key is kept with an empty value, unlike the
        // dangling word in the row above.
        QTest::newRow("empty value at the end") << "-1 a=" << true << Attributes { { "a", "" } } << false << "";
        // The tokenizer sees a="x\"y",T. The quote after the backslash closes the value, which is
        // x and a backslash; what remains before the comma, y and a quote, is a word without a
        // value and is dropped.
        QTest::newRow("backslash is no escape")
            << "-1 a=\"x\\\"y\",T" << true << Attributes { { "a", "x\\" } } << true << "T";
        // Only a blank or a comma ends the leading field here, so "-1", the tab and "a=1" are
        // skipped together and no attribute is found.
        QTest::newRow("tab is an ordinary character") << "-1\ta=1,T" << true << Attributes() << true << "T";
        QTest::newRow("quoted spaces kept")
            << "-1 tvg-name=\"  Spaced  \"" << true << Attributes { { "tvg-name", "  Spaced  " } } << false << "";
        // A quote has its special meaning only at the value; in a key it is kept, so the expected
        // key includes both quotes.
        QTest::newRow("quote inside a key is ordinary")
            << "-1 \"a\"=1" << true << Attributes { { "\"a\"", "1" } } << false << "";
        // With false no duration is skipped, so the text may begin with an attribute or, as in the
        // next row, with the comma of the title.
        QTest::newRow("header form has no leading field")
            << " url-tvg=\"a,b\" x-tvg-url=c" << false << Attributes { { "url-tvg", "a,b" }, { "x-tvg-url", "c" } }
            << false << "";
        QTest::newRow("header form, comma first") << ",Name" << false << Attributes() << true << "Name";
    }

    void tokenizer()
    {
        QFETCH(QString, text);
        QFETCH(bool, skipsLeadingField);
        QFETCH(Attributes, attributes);
        QFETCH(bool, hasTitle);
        QFETCH(QString, title);
        const M3UAttributes parsed = parseM3UAttributes(text, skipsLeadingField);
        QCOMPARE(parsed.attributes, attributes);
        // Presence is compared before the title is read. For a row without a title the title
        // column is a filler, and the optional must not be dereferenced.
        QCOMPARE(parsed.title.has_value(), hasTitle);
        if (hasTitle)
            QCOMPARE(*parsed.title, title);
    }

    void header_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("none") << "#EXTM3U" << QStringList();
        // The value is split at its commas into three pieces; the middle one is blank and leaves
        // no address.
        QTest::newRow("url-tvg with a blank piece") << "#EXTM3U url-tvg=\"http://a/g.xml, ,http://b/g.xml.gz\""
                                                    << QStringList { "http://a/g.xml", "http://b/g.xml.gz" };
        // The presence of url-tvg decides, not its content: an empty one still keeps x-tvg-url
        // from being used.
        QTest::newRow("empty url-tvg hides x-tvg-url")
            << "#EXTM3U url-tvg=\"\" x-tvg-url=\"http://c/g.xml\"" << QStringList();
        QTest::newRow("x-tvg-url") << "#EXTM3U x-tvg-url=\"http://c/g.xml\"" << QStringList { "http://c/g.xml" };
        QTest::newRow("key in capitals") << "#EXTM3U URL-TVG=http://d/g.xml" << QStringList { "http://d/g.xml" };
        // One broken address, here a host with an unclosed bracket, costs only its own piece. A
        // relative address is kept at this stage; whether a guide is fetched from it is settled
        // later, by the playlist source.
        QTest::newRow("no scheme needed, broken address dropped")
            << "#EXTM3U url-tvg=\"guide.xml,http://[bad/,http://e/g.xml\""
            << QStringList { "guide.xml", "http://e/g.xml" };
        QTest::newRow("title ignored") << "#EXTM3U x-tvg-url=http://f/g.xml,Title" << QStringList { "http://f/g.xml" };
    }

    void header()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, addresses);
        QStringList parsed;
        for (const Url &url : M3UStreamParser::parseHeader(line).epgURLs)
            parsed.append(url.text());
        QCOMPARE(parsed, addresses);
    }

    // "skipped" counts lines that stand where an address is expected but yield no entry. Comments,
    // blank lines and a replaced or unfinished #EXTINF are not counted.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<qint64>("skipped");

        // The one entry that many rows expect: whatever surrounds it in the playlist must leave it
        // unchanged.
        const QByteArray one = "[{\"name\":\"A\",\"url\":\"http://h/a.ts\"}]";
        QTest::newRow("byte order mark before the header")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n") << one << qint64(0);
        // The last line has no line end here, and its address still completes the entry.
        QTest::newRow("blank lines before the header")
            << QByteArray("\n  \t\n#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts") << one << qint64(0);
        // A lone CR has to end the header line; otherwise the header and the #EXTINF after it
        // would be a single line.
        QTest::newRow("CR and CR LF line ends")
            << QByteArray("#EXTM3U\r#EXTINF:-1,A\r\nhttp://h/a.ts\r\n") << one << qint64(0);
        QTest::newRow("address without #EXTINF")
            << QByteArray("#EXTM3U\nhttp://h/x.ts\n#EXTINF:-1,A\nhttp://h/a.ts\n") << one << qint64(1);
        QTest::newRow("second #EXTINF replaces the first")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Old\n#EXTINF:-1,A\nhttp://h/a.ts\n") << one << qint64(0);
        // "stream.ts" is skipped and uses up the waiting entry "Lost", so the valid address after
        // it has no #EXTINF and is skipped as well: two in all.
        QTest::newRow("address without scheme, then afresh")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Lost\nstream.ts\nhttp://h/x.ts\n#EXTINF:-1,A\nhttp://h/a.ts\n") << one
            << qint64(2);
        // Lines starting with # between #EXTINF and its address leave the waiting entry alone, and
        // a second #EXTM3U is just another of them.
        QTest::newRow("other directives and comments ignored")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n#EXTVLCOPT:http-referrer=http://r/\n# note\n#EXTM3U\nhttp://h/a.ts\n")
            << one << qint64(0);
        // Directives must match in case and colon, unlike attribute keys. Neither line opens an
        // entry, so both addresses are skipped.
        QTest::newRow("lower-case #extinf: and #EXTINF without colon are comments")
            << QByteArray("#EXTM3U\n#extinf:-1,B\nhttp://h/b.ts\n#EXTINF -1,C\nhttp://h/c.ts\n") << QByteArray("[]")
            << qint64(2);
        QTest::newRow("pending entry at the end dropped")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n#EXTINF:-1,B\n") << one << qint64(0);
        // A group is taken only while an entry is waiting; one that comes earlier is not saved for
        // the next entry.
        QTest::newRow("#EXTGRP before #EXTINF has no effect")
            << QByteArray("#EXTM3U\n#EXTGRP:News\n#EXTINF:-1,A\nhttp://h/a.ts\n") << one << qint64(0);
        QTest::newRow("#EXTGRP after #EXTINF gives the group")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n#EXTGRP: News \nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"A\",\"url\":\"http://h/a.ts\",\"groupTitle\":\"News\"}]") << qint64(0);
        QTest::newRow("group-title wins over #EXTGRP")
            << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"Sport\",A\n#EXTGRP:News\nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"A\",\"url\":\"http://h/a.ts\",\"groupTitle\":\"Sport\"}]") << qint64(0);
        // An empty group-title counts as absent. Compare the empty catchup in entryFields_data,
        // which does block its fallback.
        QTest::newRow("empty group-title falls back to #EXTGRP")
            << QByteArray("#EXTM3U\n#EXTINF:-1 group-title=\"\",A\n#EXTGRP:News\nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"A\",\"url\":\"http://h/a.ts\",\"groupTitle\":\"News\"}]") << qint64(0);
        // Handing on B clears the group, so A comes out without a groupTitle.
        QTest::newRow("#EXTGRP does not outlive its entry")
            << QByteArray("#EXTM3U\n#EXTINF:-1,B\n#EXTGRP:News\nhttp://h/b.ts\n#EXTINF:-1,A\nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"B\",\"url\":\"http://h/b.ts\",\"groupTitle\":\"News\"},"
                          "{\"name\":\"A\",\"url\":\"http://h/a.ts\"}]")
            << qint64(0);
        QTest::newRow("name from tvg-name when the title is blank")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-name=\"Named\",  \t\nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"Named\",\"url\":\"http://h/a.ts\",\"tvgName\":\"Named\"}]") << qint64(0);
        // The name is the last path segment, percent-decoded and without the query:
        // "stream%20one.m3u8?x=1" gives "stream one.m3u8". The address itself stays encoded.
        QTest::newRow("name from the address when nothing else")
            << QByteArray("#EXTM3U\n#EXTINF:-1\nhttp://h/live/stream%20one.m3u8?x=1\n")
            << QByteArray("[{\"name\":\"stream one.m3u8\",\"url\":\"http://h/live/stream%20one.m3u8?x=1\"}]")
            << qint64(0);
        // The open quote reaches to the end of its line and no further, so the address below still
        // completes the entry; the name then comes from tvg-name.
        QTest::newRow("unterminated quote leaves no title")
            << QByteArray("#EXTM3U\n#EXTINF:-1 tvg-name=\"Foo, Bar,Baz\nhttp://h/a.ts\n")
            << QByteArray("[{\"name\":\"Foo, Bar,Baz\",\"url\":\"http://h/a.ts\",\"tvgName\":\"Foo, Bar,Baz\"}]")
            << qint64(0);
        QTest::newRow("address line trimmed")
            << QByteArray("#EXTM3U\n#EXTINF:-1,A\n \thttp://h/a.ts  \n") << one << qint64(0);
        // The mark is removed only at the start of the file. Here the line no longer begins with
        // #, so it is skipped like a bad address, and the address below it follows suit.
        QTest::newRow("byte order mark after the header is part of the line")
            << QByteArray("#EXTM3U\n\xEF\xBB\xBF#EXTINF:-1,B\nhttp://h/b.ts\n") << QByteArray("[]") << qint64(2);
    }

    void lines()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(QByteArray, entries);
        QFETCH(qint64, skipped);
        const Parsed parsed = parseBytes(playlist);
        const QList<PlaylistEntry> expected = entriesFromJson(entries);
        compareEntries(parsed.entries, expected);
        // The parser's own count has to agree with the number of entries the callback was given.
        QCOMPARE(parsed.result.entryCount, qint64(expected.size()));
        QCOMPARE(parsed.result.skippedCount, skipped);
    }

    // The first line that is not blank must be the header, in capitals; even a comment ahead of it
    // fails the parse.
    void missingHeader_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("blank lines only") << QByteArray("\n \r\n\t\n");
        QTest::newRow("comment before the header") << QByteArray("# made by hand\n#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n");
        QTest::newRow("header in lower case") << QByteArray("#extm3u\n#EXTINF:-1,A\nhttp://h/a\n");
        QTest::newRow("entry without header") << QByteArray("#EXTINF:-1,A\nhttp://h/a\n");
    }

    void missingHeader()
    {
        QFETCH(QByteArray, playlist);
        // Declared outside the try block so that it can be checked after the exception: nothing
        // may be handed on before the header is accepted, even where valid entries follow.
        qint64 handedOn = 0;
        try {
            QTemporaryDir dir;
            QFile file(dir.filePath("p.m3u"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(playlist);
            file.close();
            M3UStreamParser::parseFile(file.fileName(), [&](PlaylistEntry &&) { ++handedOn; });
            // Reached only if parseFile threw nothing.
            QFAIL("the parse succeeded");
        } catch (const M3UParseError &error) {
            QCOMPARE(error.errorCase(), M3UParseError::Case::missingHeader);
            QCOMPARE(error.userMessage(), QStringLiteral("Die Datei ist keine gültige M3U-Playlist."));
        }
        QCOMPARE(handedOn, qint64(0));
    }

    void entryFields_data()
    {
        QTest::addColumn<QString>("extinf");
        QTest::addColumn<QByteArray>("entry");
        const auto row = [](const char *name, const char *extinf, const char *fields) {
            QTest::newRow(name) << QString::fromUtf8(extinf)
                                << QByteArray("{\"name\":\"T\",\"url\":\"http://h/s\"") + fields + "}";
        };
        row("keys in any case, values kept", "#EXTINF:-1 TVG-ID=\"Id.One\" Tvg-Name=\"Na Me\",T",
            ",\"tvgID\":\"Id.One\",\"tvgName\":\"Na Me\"");
        row("empty attributes are absent", "#EXTINF:-1 tvg-id=\"\" tvg-name=\"\" tvg-logo=\"\" catchup-source=\"\",T",
            "");
        row("logo without scheme", "#EXTINF:-1 tvg-logo=\"logos/a.png\",T", ",\"logoURL\":\"logos/a.png\"");
        // An unusable logo address costs the logo, not the entry.
        row("logo that is no address", "#EXTINF:-1 tvg-logo=\"http://[broken\",T", "");
        // The quotes keep the blanks, and the number is trimmed before it is read. Catch-up days
        // are not: " 7" gives nothing in a row further down.
        row("channel number trimmed", "#EXTINF:-1 tvg-chno=\" 12 \",T", ",\"channelNumber\":12");
        row("channel number with plus", "#EXTINF:-1 tvg-chno=+5,T", ",\"channelNumber\":5");
        // A channel number has to be a whole positive number; 0, -3 and "7a" each leave the field
        // out.
        row("channel number 0", "#EXTINF:-1 tvg-chno=0,T", "");
        row("channel number -3", "#EXTINF:-1 tvg-chno=-3,T", "");
        row("channel number 7a", "#EXTINF:-1 tvg-chno=7a,T", "");
        // 0 is a value of its own and not a missing one, so the timeshift of 3 is not used.
        row("catch-up days 0 and negative stay", "#EXTINF:-1 catchup-days=0 timeshift=3,T", ",\"catchupDays\":0");
        row("catch-up days negative", "#EXTINF:-1 catchup-days=\"-2\",T", ",\"catchupDays\":-2");
        row("catch-up days with a leading blank", "#EXTINF:-1 catchup-days=\" 7\",T", "");
        // The fallback to timeshift depends on the key being absent, not on its value being
        // readable.
        row("unreadable catch-up days do not fall back", "#EXTINF:-1 catchup-days=x timeshift=3,T", "");
        row("timeshift when there are no catch-up days", "#EXTINF:-1 timeshift=\"5\",T", ",\"catchupDays\":5");
        // catchup wins although it stands second in the line; the order of the attributes does not
        // matter.
        row("catchup before catchup-type", "#EXTINF:-1 catchup-type=\"flussonic\" catchup=\"default\",T",
            ",\"catchupType\":\"default\"");
        row("empty catchup does not fall back", "#EXTINF:-1 catchup=\"\" catchup-type=\"flussonic\",T", "");
        row("catchup-type alone", "#EXTINF:-1 catchup-type=\"shift\" catchup-source=\"?utc={utc}\",T",
            ",\"catchupType\":\"shift\",\"catchupSource\":\"?utc={utc}\"");
        row("title wins over tvg-name", "#EXTINF:-1 tvg-name=\"Other\",T", ",\"tvgName\":\"Other\"");
    }

    void entryFields()
    {
        QFETCH(QString, extinf);
        QFETCH(QByteArray, entry);
        const Parsed parsed = parseBytes("#EXTM3U\n" + extinf.toUtf8() + "\nhttp://h/s\n");
        compareEntries(parsed.entries, entriesFromJson('[' + entry + ']'));
    }

    // The public builder gives what the line parser gives for the same attributes.
    void makeEntry()
    {
        // The text ends right after its comma, so the title is present but empty and the name has
        // to come from the address.
        const M3UAttributes attributes
            = parseM3UAttributes(u"-1 tvg-id=\"x\" group-title=\"\" catchup=\"\" tvg-chno=\"4\",", true);
        const PlaylistEntry entry = M3UStreamParser::makeEntry(attributes.attributes, attributes.title,
            QStringLiteral("Grouped"), url(QStringLiteral("rtmp://h/app/stream")));
        // The empty group-title gives way to the group passed in, the empty catchup leaves no
        // field, and "stream" is the last segment of the address.
        QCOMPARE(describe(entry),
            QByteArray("{\"channelNumber\":4,\"groupTitle\":\"Grouped\",\"name\":\"stream\","
                       "\"tvgID\":\"x\",\"url\":\"rtmp://h/app/stream\"}"));
    }

    void asyncLineSequence()
    {
        QList<PlaylistEntry> received;
        // The callback is a coroutine, so its return type must be written out. It refers to a
        // local variable, which outlives it because awaitTask returns only once the parse has
        // finished.
        const M3UParseResult result = awaitTask(M3UStreamParser::parse(
            Stream<QString>::fromList(linesOf("#EXTM3U url-tvg=\"http://g/x.xml\"\n#EXTINF:-1,A\nhttp://h/a.ts\n"
                                              "nothing\n#EXTINF:-1,B\nhttp://h/b.ts")),
            [&received](PlaylistEntry entry) -> QCoro::Task<> {
                received.append(entry);
                co_return;
            }));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(1).name, QStringLiteral("B"));
        // One guide, two entries and one skipped line: "nothing" comes after A is complete and has
        // no entry to belong to. The outer parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        QCOMPARE(result, (M3UParseResult { M3UHeader { { url(QStringLiteral("http://g/x.xml")) } }, 2, 1 }));
    }

    void asyncFile()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("list.m3u8"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://h/a.ts\r\n");
        file.close();
        qint64 count = 0;
        // The overload that takes an address and reads the file itself, here with CR LF line ends.
        const M3UParseResult result = awaitTask(
            M3UStreamParser::parse(*Url::fromLocalFile(file.fileName()), [&count](PlaylistEntry) -> QCoro::Task<> {
                ++count;
                co_return;
            }));
        QCOMPARE(count, qint64(1));
        QCOMPARE(result.entryCount, qint64(1));
    }

    // A failure of the callback ends the parse unchanged; entries before it stay handed on.
    void callbackFailureEndsTheParse()
    {
        qint64 calls = 0;
        const TaskOutcome<M3UParseResult> outcome = waitForOutcome(M3UStreamParser::parse(
            Stream<QString>::fromList(linesOf("#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n#EXTINF:-1,B\nhttp://h/b\n"
                                              "#EXTINF:-1,C\nhttp://h/c")),
            [&calls](PlaylistEntry entry) -> QCoro::Task<> {
                // Counted before the throw, so A and B make two calls; a third would mean that C
                // was still handed on.
                ++calls;
                if (entry.name == u"B")
                    throw CancelledError();
                co_return;
            }));
        // The error arrives as the type that the callback threw, not wrapped in a parse error.
        QVERIFY(outcome.errorAs<CancelledError>());
        QCOMPARE(calls, qint64(2));
    }

    // A file that cannot be opened is reported as a FileError and not as a playlist without a
    // header.
    void unreadableFile()
    {
        QVERIFY_THROWS_EXCEPTION(
            FileError, M3UStreamParser::parseFile(QStringLiteral("/nonexistent/list.m3u"), [](PlaylistEntry &&) {}));
    }
};

// The asynchronous tests need an application object but no GUI. The .moc include below has to
// stay, because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(M3UParserTest)
#include "M3UParserTest.moc"
