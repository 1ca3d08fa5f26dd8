/*
 * Checks that XtreamListReader turns JSON lists into the same records, and fails on the same
 * bodies, as the reference road through Json::parseArray and the records' readJson. The comparing
 * tests read one body on both roads, flatten the records to lines of text with describe, and
 * compare the lines; a JsonError becomes the single line "fails", so failures compare like
 * results. Where a row also carries an expected outcome, the reference is checked against it, so
 * the two roads cannot drift together unnoticed. Further tests cut lists into slices for several
 * threads, map records to channels, feed a body in pieces, and watch the order of the callbacks.
 */
#include "Network/Xtream/XtreamListReader.h"

#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/XtreamClient.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

namespace {

// Double quotes mark a LossyString and single quotes a plain QString, so the expected texts show
// which kind of field was read: "101" is a lossy id, 'Das Erste' a name.
QString describe(const LossyString &value)
{
    return u'"' + value.value + u'"';
}

// An absent value gives a bare dash, while an empty one gives two quotes, so the two cannot be
// confused in a comparison.
QString describe(const std::optional<LossyString> &value)
{
    return value ? describe(*value) : QStringLiteral("-");
}

// The dash for an absent text stands without quotes; a text that is itself a dash would come out
// as '-'.
QString describe(const std::optional<QString> &value)
{
    return value ? u'\'' + *value + u'\'' : QStringLiteral("-");
}

// Id first, then name, parted by one blank: {"category_id": 3, "category_name": "A"} gives "3"
// 'A'.
QString describe(const XtreamCategoryDTO &r)
{
    return QStringList { describe(r.categoryId), describe(r.categoryName) }.join(u' ');
}

// The expected texts of the tests depend on this order of eight places: stream id, num, name,
// icon, guide id, category, archive, archive duration. A record with nothing but id 101 gives
// "101" followed by seven dashes. Moving or adding a field here means rewriting those rows.
QString describe(const XtreamLiveStreamDTO &r)
{
    return QStringList { describe(r.streamId), describe(r.num), describe(r.name), describe(r.streamIcon),
        describe(r.epgChannelId), describe(r.categoryId), describe(r.tvArchive), describe(r.tvArchiveDuration) }
        .join(u' ');
}

// Eight places again, but in another order than for live streams: the name comes second and the
// year last. The expected text of the "movies" row follows it.
QString describe(const XtreamVODStreamDTO &r)
{
    return QStringList { describe(r.streamId), describe(r.name), describe(r.streamIcon), describe(r.rating),
        describe(r.added), describe(r.categoryId), describe(r.containerExtension), describe(r.year) }
        .join(u' ');
}

// Six places, with the release date fifth and the category last, as the expected text of the
// "series" row has them.
QString describe(const XtreamSeriesDTO &r)
{
    return QStringList { describe(r.seriesId), describe(r.name), describe(r.cover), describe(r.rating),
        describe(r.releaseDate), describe(r.categoryId) }
        .join(u' ');
}

// The records of a list, one line each, or "fails" when the list does not read.
template <class Record, class Read> QStringList outcome(Read read)
{
    // Only JsonError counts as a failure to read; another exception would leave the test function.
    // Lines gathered before the error are dropped, so a list that breaks at its tenth element
    // gives the same single line as one that breaks at its first.
    try {
        QStringList lines;
        for (const Record &record : read())
            lines.append(describe(record));
        // An empty list gives no lines at all, which differs from the one line "fails"; the row
        // "empty list" rests on this.
        return lines;
    } catch (const JsonError &) {
        return { QStringLiteral("fails") };
    }
}

// What QJsonDocument and the records' readJson make of the body: the reference.
template <class Record> QStringList throughQt(const QByteArray &body)
{
    // Parsing and mapping both run inside the callable, so that a JsonError from either is caught
    // by outcome.
    return outcome<Record>([&] { return Json::ArrayReader(Json::parseArray(body)).map(&Record::readJson); });
}

template <class Record> QStringList fast(const QByteArray &body)
{
    // Called without a layout, so the reader uses its own slice size and thread count. The tests
    // that need tiny slices call readList themselves.
    return outcome<Record>([&] { return XtreamListReader::readList<Record>(body); });
}

QByteArray realAnswer(const char *name)
{
    return TestSupport::readFile(
        TestSupport::realDataPath(QStringLiteral("xtream/fishit-player/") + QString::fromLatin1(name)));
}

} // namespace

// Qt Test runs the slot with the suffix _data first and then the slot of the same name once for
// each row it added. QFETCH gets the columns by name and type, so both must match the addColumn
// calls.
class XtreamListReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One live stream element at a time, read by both readers: every way of writing a value or a
    // key gives the same record, and every flaw the same failure.
    void liveStreamElementsReadAsThroughQt_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected");
        // The expected text is decoded as UTF-8, so rows may hold characters beyond ASCII. The
        // element is taken up to its first NUL, so a row with a NUL inside would be cut short.
        const auto row = [](const char *name, const char *element, const char *expected) {
            QTest::newRow(name) << QByteArray(element) << QString::fromUtf8(expected);
        };
        // One row for all eight fields: the escaped slash is undone, true becomes "1" for a lossy
        // field, and the number 12 becomes a text. The keys stream_type, added and nested belong
        // to no described field and must be skipped, nested values included.
        row("every field", R"({"num": 3, "name": "Das Erste", "stream_id": "101", "stream_icon": "x\/a.png",
              "epg_channel_id": "ard.de", "category_id": 12, "tv_archive": true, "tv_archive_duration": "7",
              "stream_type": "live", "added": "1595426004", "nested": {"a": [1, {"b": null}]}})",
            R"("101" "3" 'Das Erste' 'x/a.png' 'ard.de' "12" "1" "7")");
        row("integer", R"({"stream_id": 101})", R"("101" - - - - - - -)");
        row("negative", R"({"stream_id": -7})", R"("-7" - - - - - - -)");
        // A number with an empty fraction reads as the whole number: 101.0 gives "101", and below,
        // 1e3 gives "1000".
        row("whole with fraction", R"({"stream_id": 101.0})", R"("101" - - - - - - -)");
        row("exponent", R"({"stream_id": 1e3})", R"("1000" - - - - - - -)");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. The expected text keeps the
        // last digit, so whole numbers within 64 bits must not pass through a double.
        row("beyond double precision", R"({"stream_id": 9007199254740993})", R"("9007199254740993" - - - - - - -)");
        row("int64 max", R"({"stream_id": 9223372036854775807})", R"("9223372036854775807" - - - - - - -)");
        row("int64 min", R"({"stream_id": -9223372036854775808})", R"("-9223372036854775808" - - - - - - -)");
        // One more than the largest signed 64-bit value, so it falls back to a double. It is then
        // written with the shortest digits that name that double, filled up with zeros: ...776000
        // in place of ...775808.
        row("just beyond int64", R"({"stream_id": 9223372036854775808})", R"("9223372036854776000" - - - - - - -)");
        row("uint64 max", R"({"stream_id": 18446744073709551615})", R"("18446744073709552000" - - - - - - -)");
        // From this size on the double is written with an exponent, no longer filled up with
        // zeros.
        row("beyond uint64", R"({"stream_id": 123456789012345678901234})", R"("1.2345678901234569e+23" - - - - - - -)");
        // The nearest double is exactly -2^63, which still fits a signed 64-bit integer, so all
        // its digits are expected here, unlike for 2^63 on the positive side.
        row("below int64", R"({"stream_id": -9223372036854775809})", R"("-9223372036854775808" - - - - - - -)");
        // The fraction makes this a double although its value is whole: 2^53 + 1 rounds to 2^53,
        // and the last digit turns from 3 to 2. The row "beyond double precision" has the same
        // digits without the fraction and keeps them.
        row("fraction beyond double precision", R"({"stream_id": 9007199254740993.0})",
            R"("9007199254740992" - - - - - - -)");
        // The sign of a zero is lost, so the id is "0" and not "-0".
        row("negative zero", R"({"stream_id": -0.0})", R"("0" - - - - - - -)");
        row("fractions", R"({"stream_id": 1.5, "num": 0.25, "category_id": 0.1, "tv_archive": 1e20})",
            R"("1.5" "0.25" - - - "0.1" "1e+20" -)");
        row("truth values", R"({"stream_id": true, "tv_archive": false})", R"("1" - - - - - "0" -)");
        // Lossy texts are kept as written, blanks included, and are not read as numbers. An empty
        // stream_id still counts as present, so the element does not fail.
        row("empty and blank texts", R"({"stream_id": "", "name": "", "num": " 0x1 "})", R"("" " 0x1 " '' - - - - -)");
        row("escapes and non-ASCII",
            "{\"stream_id\": \"\\u0031\", \"name\": \"Z\\u00fcri \\ud834\\udd1e \\\"1\\\" \\\\ \\/ \\t\\n\"}",
            "\"1\" - 'Züri 𝄞 \"1\" \\ / \t\n' - - - - -");
        // A null in an optional field reads as if the key were missing. For stream_id the same
        // null fails the element, as a later row shows.
        row("nulls leave fields absent", R"({"stream_id": 2, "name": null, "num": null, "tv_archive": null})",
            R"("2" - - - - - - -)");
        // Keys are compared after their pieces between underscores are joined in camel case, so
        // STREAM_ID, stream_ID and streamId all name the same field.
        row("upper-case key", R"({"STREAM_ID": 2, "TV_ARCHIVE_DURATION": 5})", R"("2" - - - - - - "5")");
        row("mixed pieces", R"({"stream_ID": 2, "Epg_Channel_Id": "e"})", R"("2" - - - 'e' - - -)");
        row("camel-case keys", R"({"streamId": 2, "tvArchiveDuration": 5})", R"("2" - - - - - - "5")");
        // A run of underscores parts two pieces just as a single one does.
        row("underscore runs", R"({"stream__id": 2})", R"("2" - - - - - - -)");
        row("escaped key", R"({"stream\u005fid": 2})", R"("2" - - - - - - -)");
        row("outer underscores make another field", R"({"stream_id": 2, "_name": "x", "name_": "y"})",
            R"("2" - - - - - - -)");
        // A key without an underscore has no pieces to join and is compared as it stands: "Name"
        // is not name, and "NUM" is not num.
        row("one-piece keys keep their case", R"({"stream_id": 2, "Name": "x", "NUM": 1})", R"("2" - - - - - - -)");
        // The letters B and E are written as \x42 and \x45 because a hex escape in C++ takes in
        // every hex digit that follows; a plain BE after \x9c would become part of that escape.
        row("non-ASCII key", "{\"stream_id\": 2, \"n\xc3\xa4me\": \"x\", \"\xc3\x84RGER_\xc3\x9c\x42\x45R\": 1}",
            R"("2" - - - - - - -)");
        // Its 66 characters must neither match a field nor upset the reading of the keys around
        // it.
        row("long key", R"({"stream_id": 2, "a_very_long_key_that_is_longer_than_any_field_name_could_ever_be_x": 1})",
            R"("2" - - - - - - -)");

        // Two keys for one field: the first in UTF-16 order wins, of one key written twice the last.
        row("snake before camel", R"({"stream_id": 1, "streamId": 2})", R"("2" - - - - - - -)");
        // In streamId and stream_id the first difference is I (0x49) against the underscore
        // (0x5F), so streamId sorts first and its value 2 wins. The row above has the keys the
        // other way round and gives the same, so the place in the text does not count.
        row("camel before snake", R"({"streamId": 2, "stream_id": 1})", R"("2" - - - - - - -)");
        // S (0x53) sorts before s (0x73), so the upper-case key wins with 3.
        row("upper before lower", R"({"stream_id": 1, "STREAM_ID": 3})", R"("3" - - - - - - -)");
        row("same key twice", R"({"stream_id": 1, "stream_id": 4})", R"("4" - - - - - - -)");
        // For one key written twice the last value replaces the first even when it is null: the
        // name is absent, not 'a'.
        row("same key twice, last null", R"({"stream_id": 1, "name": "a", "name": null})", R"("1" - - - - - - -)");
        // The number 5 would fail a name, but it is replaced by "b" before the field is read. A
        // reader that judges values as they come would fail here.
        row("same key twice, first broken", R"({"stream_id": 1, "name": 5, "name": "b"})", R"("1" - 'b' - - - - -)");
        // The object under the losing key is not looked at as an id, so the element reads. In the
        // next row the object stands under the winning key, and the usable 1 beside it does not
        // help.
        row("losing key broken", R"({"stream_id": {}, "streamId": 1})", R"("1" - - - - - - -)");
        row("winning key broken", R"({"streamId": {}, "stream_id": 1})", "fails");
        // A null under the winning key does not hand over to the other key: the id counts as null
        // and the element fails.
        row("winning key null", R"({"streamId": null, "stream_id": 1})", "fails");
        row("losing key null", R"({"STREAM_ID": 1, "stream_id": null})", R"("1" - - - - - - -)");
        // A dotless i upper-cases to I: stream_\u0131d names streamId too, and sorts after stream_id.
        row("non-ASCII key naming a field", R"({"stream_\u0131d": 5})", R"("5" - - - - - - -)");
        // The dotless i is U+0131 and the plain i is 0x69, so stream_id sorts first and its 6 wins
        // in either order of writing.
        row("non-ASCII collision", R"({"stream_\u0131d": 5, "stream_id": 6})", R"("6" - - - - - - -)");
        row("non-ASCII collision, other order", R"({"stream_id": 6, "stream_\u0131d": 5})", R"("6" - - - - - - -)");

        // A portal escapes a stored leading U+FEFF: it stays, in a value and in a key alike.
        row("escaped mark first", R"({"stream_id": "\ufeff7", "name": "\ufeffA"})",
            "\"\uFEFF7\" - '\uFEFFA' - - - - -");
        // The mark stays part of the key, which then names no field. The element has no stream_id
        // and fails.
        row("escaped mark before a key", R"({"\ufeffstream_id": 2})", "fails");
        // The mark as raw bytes at the start of a text is dropped, unlike the escaped one. The
        // literal is split before the A because that letter is a hex digit and would otherwise
        // extend the escape \xBF.
        row("raw mark first",
            "{\"stream_id\": 2, \"name\": \"\xEF\xBB\xBF"
            "A\"}",
            R"("2" - 'A' - - - - -)");

        // A capital first letter is not brought to lower case, so StreamId names no field and the
        // required id is missing. The key streamid in the next row has no border between its
        // pieces and fails likewise.
        row("Pascal-case key only", R"({"StreamId": 2})", "fails");
        row("one-piece lower key only", R"({"streamid": 2})", "fails");
        row("stream_id missing", R"({"name": "x"})", "fails");
        row("stream_id null", R"({"stream_id": null})", "fails");
        row("stream_id object", R"({"stream_id": {}})", "fails");
        row("stream_id list", R"({"stream_id": [2]})", "fails");
        // Plain text fields take strings only; unlike the lossy ones they turn neither numbers nor
        // truth values into text. A wrong kind fails the list even though the field is optional.
        row("name a number", R"({"stream_id": 2, "name": 7})", "fails");
        row("icon a truth value", R"({"stream_id": 2, "stream_icon": false})", "fails");
        // Lossy fields take strings, numbers and truth values, but no objects or lists.
        row("category an object", R"({"stream_id": 2, "category_id": {}})", "fails");
        row("archive a list", R"({"stream_id": 2, "tv_archive": []})", "fails");
        row("element a number", "5", "fails");
        row("element null", "null", "fails");
        row("element a list", "[]", "fails");
    }

    void liveStreamElementsReadAsThroughQt()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        // The element follows a good one, so the last line of the outcome belongs to it. When it
        // fails, "fails" is the only line and so the last one too, which lets one column serve
        // both cases.
        const QByteArray body = "[{\"stream_id\": 1, \"name\": \"Eins\"}, " + element + "]";
        const QStringList reference = throughQt<XtreamLiveStreamDTO>(body);
        QCOMPARE(fast<XtreamLiveStreamDTO>(body), reference);
        // The comparison above shows only that the roads agree; this one fixes what they agree on.
        QCOMPARE(reference.last(), expected);
    }

    // Whole bodies: what is no JSON fails in both, and what Qt's reader forgives still reads.
    void bodiesReadAsThroughQt_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        // The column reads says whether the reference road accepts the body; an empty list counts
        // as read.
        QTest::newRow("empty list") << QByteArray(" [ ] ") << true;
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("blanks only") << QByteArray(" \n ") << false;
        QTest::newRow("HTML") << QByteArray("<html><body>502 Bad Gateway</body></html>") << false;
        QTest::newRow("error object") << QByteArray(R"({"user_info": {"auth": 0}})") << false;
        QTest::newRow("a string") << QByteArray(R"("[]")") << false;
        QTest::newRow("cut off") << QByteArray("[{\"stream_id\": 1}, {\"stream_id\": 2, \"na") << false;
        QTest::newRow("missing bracket") << QByteArray(R"([{"stream_id": 1})") << false;
        QTest::newRow("trailing comma") << QByteArray(R"([{"stream_id": 1},])") << false;
        QTest::newRow("missing comma") << QByteArray(R"([{"stream_id": 1} {"stream_id": 2}])") << false;
        QTest::newRow("list closed by a brace") << QByteArray(R"([{"stream_id": 1}})") << false;
        QTest::newRow("list closed by a brace, blanks after") << QByteArray("[{\"stream_id\": 1}} \n") << false;
        QTest::newRow("missing colon") << QByteArray(R"([{"stream_id" 1}])") << false;
        QTest::newRow("garbage after the list") << QByteArray(R"([{"stream_id": 1}] x)") << false;
        QTest::newRow("second document") << QByteArray(R"([{"stream_id": 1}][])") << false;
        // The length is given because the constructor would otherwise stop at the NUL and leave a
        // valid list: the text has 18 bytes, and the NUL is the nineteenth.
        QTest::newRow("NUL after the list") << QByteArray("[{\"stream_id\": 1}]\0", 19) << false;
        // The field x belongs to no record, yet its value must still be valid. Skipping unread
        // values without checking them would make the roads differ here and in the next rows.
        QTest::newRow("broken atom in an unread field") << QByteArray(R"([{"stream_id": 1, "x": tru}])") << false;
        QTest::newRow("broken number in an unread field") << QByteArray(R"([{"stream_id": 1, "x": 1e}])") << false;
        // The exponent is well formed, but the value is beyond the largest double, and that alone
        // fails the body.
        QTest::newRow("overflowing number") << QByteArray(R"([{"stream_id": 1, "x": 1e400}])") << false;
        QTest::newRow("bad nesting in an unread field")
            << QByteArray(R"([{"stream_id": 1, "x": [1, {"a" 2}]}])") << false;
        // The byte 0xFF occurs nowhere in valid UTF-8.
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"stream_id\": 1, \"name\": \"\xff\"}]") << false;
        QTest::newRow("NaN") << QByteArray(R"([{"stream_id": NaN}])") << false;
        // Departures from JSON that Qt's reader has always let through.
        QTest::newRow("tab inside a name") << QByteArray("[{\"stream_id\": 1, \"name\": \"a\tb\"}]") << true;
        QTest::newRow("lone surrogate") << QByteArray(R"([{"stream_id": 1, "name": "\ud800"}])") << true;
        QTest::newRow("unknown escape") << QByteArray(R"([{"stream_id": 1, "name": "\x"}])") << true;
        QTest::newRow("number ending in a point") << QByteArray(R"([{"stream_id": 1.}])") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[{\"stream_id\": 1}]") << true;

        // Long lists are parsed a slice at a time: the flaw lies far beyond the first slice.
        const QByteArray streams = realAnswer("get_live_streams.json");
        // The place of the opening brace of the last element. Inserting here adds an element
        // before it, inserting one further adds a field inside it, and the byte before it is the
        // parting comma. The rows that use size() - 1 rely on the answer ending in its closing
        // bracket.
        const qsizetype lastElement = streams.lastIndexOf("},{") + 2;
        QTest::newRow("long list") << streams << true;
        QTest::newRow("long list, forgiven flaw at the end")
            << QByteArray(streams).insert(lastElement + 1, "\"x\": \"a\tb\", ") << true;
        QTest::newRow("long list, element a number at the end")
            << QByteArray(streams).insert(lastElement, "5, ") << false;
        QTest::newRow("long list, missing comma at the end") << QByteArray(streams).remove(lastElement - 1, 1) << false;
        QTest::newRow("long list, broken atom at the end")
            << QByteArray(streams).insert(lastElement + 1, "\"x\": nul, ") << false;
        QTest::newRow("long list, trailing comma") << QByteArray(streams).insert(streams.size() - 1, ",") << false;
        QTest::newRow("long list, garbage after it") << QByteArray(streams + " ]") << false;
        QTest::newRow("long list, cut off") << streams.left(streams.size() - 1) << false;
        QTest::newRow("long list closed by a brace")
            << QByteArray(streams).replace(streams.size() - 1, 1, "}") << false;
        // A slice of nothing but blanks would read as an empty list of its own.
        QTest::newRow("long run of blanks before a comma")
            << "[" + QByteArray(qsizetype(1) << 19, ' ') + ", {\"stream_id\": 1}]" << false;
    }

    void bodiesReadAsThroughQt()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        const QStringList reference = throughQt<XtreamLiveStreamDTO>(body);
        QCOMPARE(fast<XtreamLiveStreamDTO>(body), reference);
        // Without this check a body that both roads wrongly refuse, or wrongly accept, would pass.
        QCOMPARE(reference != QStringList { QStringLiteral("fails") }, reads);
    }

    // Slices of a few bytes and several threads: every boundary a long list has, in a short one.
    void smallSlicesReadAsThroughQt_data()
    {
        QTest::addColumn<QByteArray>("body");
        const char *const bodies[] = {
            R"([{"stream_id": 1}, {"stream_id": 2, "name": "a,b"}, {"stream_id": 3}, {"stream_id": 4}])",
            R"([{"stream_id": 1},, {"stream_id": 2}])",
            R"([, {"stream_id": 1}, {"stream_id": 2}])",
            R"([{"stream_id": 1}, {"stream_id": 2}, ])",
            R"([{"stream_id": 1}, {"stream_id": 2}})",
            R"([{"stream_id": 1}, {"stream_id": 2], {"stream_id": 3}])",
            R"([{"stream_id": 1},    , {"stream_id": 2}])",
            R"([ ])",
        };
        // The body serves as its own row name, so a failing row shows its text at once.
        for (const char *body : bodies)
            QTest::newRow(body) << QByteArray(body);
    }

    void smallSlicesReadAsThroughQt()
    {
        QFETCH(QByteArray, body);
        const QStringList reference = throughQt<XtreamLiveStreamDTO>(body);
        // The element {"stream_id": 1} has 16 bytes, so sizes 1, 2 and 5 end well inside an
        // element and 19 ends just past one. With three thread counts each body is read twelve
        // times on the fast road.
        for (const qsizetype sliceBytes : { 1, 2, 5, 19 }) {
            for (const qsizetype threads : { 1, 2, 4 }) {
                const QStringList read = outcome<XtreamLiveStreamDTO>([&] {
                    return XtreamListReader::readList<XtreamLiveStreamDTO>(body, { sliceBytes, threads });
                });
                QVERIFY2(
                    read == reference, qPrintable(QStringLiteral("%1 bytes, %2 threads").arg(sliceBytes).arg(threads)));
            }
        }
    }

    // The same body with and without a flaw that only Qt's reader forgives: a leading U+FEFF
    // that a portal escaped must not depend on which of the two readers read the list.
    void aLeadingMarkReadsTheSameOnEitherRoad()
    {
        const QByteArray clean(R"([{"stream_id":"\ufeff7","name":"A"},{"stream_id":8,"name":"B"}])");
        // The control character \x01 in the second name is the only difference. The names are not
        // compared for that reason, only the ids, which must be equal for both bodies.
        const QByteArray forgiven("[{\"stream_id\":\"\\ufeff7\",\"name\":\"A\"},{\"stream_id\":8,\"name\":\"B\x01\"}]");
        const QStringList ids { QStringLiteral("\uFEFF7"), QStringLiteral("8") };
        for (const QByteArray &body : { clean, forgiven }) {
            QStringList read;
            for (const XtreamLiveStreamDTO &stream : XtreamListReader::readList<XtreamLiveStreamDTO>(body))
                read.append(stream.streamId.value);
            QCOMPARE(read, ids);
        }
    }

    void otherRecordsReadAsThroughQt_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The expected text joins the records with a vertical bar. Here true under an upper-case
        // key gives the id "1", and an empty category_name gives '' while a null one gives a dash.
        QTest::newRow("categories") << QByteArray(R"([{"category_id": 3, "category_name": "A", "parent_id": 0},
                {"category_id": "4"}, {"categoryId": 5, "category_name": null}, {"CATEGORY_ID": true, "category_name": ""}])")
                                    << R"("3" 'A'|"4" -|"5" -|"1" '')";
        QTest::newRow("category without id")
            << QByteArray(R"([{"category_id": 1}, {"category_name": "A"}])") << "fails";
        QTest::newRow("category name a number") << QByteArray(R"([{"category_id": 1, "category_name": 2}])") << "fails";
        // In the second movie the key RATING has one piece and keeps its case, so the rating stays
        // absent, while streamId and the number 2020 are taken.
        QTest::newRow("movies")
            << QByteArray(R"([{"stream_id": 1234, "name": null, "stream_icon": "p\/1.jpg", "rating": 7.5,
                "rating_5based": 3.8, "added": "1700000000", "category_id": "56", "container_extension": "mkv",
                "year": "N/A", "backdrop_path": ["a", "b"]}, {"streamId": "1234", "year": 2020, "RATING": "8"}])")
            << R"("1234" - 'p/1.jpg' "7.5" "1700000000" "56" 'mkv' "N/A"|"1234" - - - - - - "2020")";
        QTest::newRow("movie without id") << QByteArray(R"([{"stream_id": 1}, {"stream_id": null}])") << "fails";
        QTest::newRow("movie extension a number")
            << QByteArray(R"([{"stream_id": 1, "container_extension": 4}])") << "fails";
        // In the third series release_date and releaseDate name one field. D (0x44) sorts before
        // the underscore (0x5F), so "b" wins.
        QTest::newRow("series") << QByteArray(R"([{"series_id": 7, "name": "Serie", "cover": "p\/7.jpg", "rating": "8",
                "release_date": "2019-05-01", "category_id": 3, "backdrop_path": []},
                {"series_id": "8", "releaseDate": 2020}, {"series_id": 9, "release_date": "a", "releaseDate": "b"}])")
                                << R"("7" 'Serie' 'p/7.jpg' "8" "2019-05-01" "3"|"8" - - - "2020" -|"9" - - - "b" -)";
        QTest::newRow("series without id") << QByteArray(R"([{"name": "no id"}])") << "fails";
    }

    void otherRecordsReadAsThroughQt()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QStringList reference;
        QStringList read;
        // The start of the row name picks the record type: "categor" covers both categories and
        // category, and a name that matches neither prefix is read as series. A new row must be
        // named to suit.
        if (tag.startsWith(u"categor")) {
            reference = throughQt<XtreamCategoryDTO>(body);
            read = fast<XtreamCategoryDTO>(body);
        } else if (tag.startsWith(u"movie")) {
            reference = throughQt<XtreamVODStreamDTO>(body);
            read = fast<XtreamVODStreamDTO>(body);
        } else {
            reference = throughQt<XtreamSeriesDTO>(body);
            read = fast<XtreamSeriesDTO>(body);
        }
        QCOMPARE(read, reference);
        QCOMPARE(reference.join(u'|'), expected);
    }

    void realAnswersReadAsThroughQt()
    {
        const QByteArray streams = realAnswer("get_live_streams.json");
        const QStringList read = fast<XtreamLiveStreamDTO>(streams);
        // The size is checked first because two lists that both hold only "fails" would compare
        // equal.
        QCOMPARE(read.size(), 11549);
        QCOMPARE(read, throughQt<XtreamLiveStreamDTO>(streams));

        const QByteArray categories = realAnswer("get_live_categories.json");
        QCOMPARE(fast<XtreamCategoryDTO>(categories).size(), 164);
        QCOMPARE(fast<XtreamCategoryDTO>(categories), throughQt<XtreamCategoryDTO>(categories));
        const QByteArray movieCategories = realAnswer("get_vod_categories.json");
        QCOMPARE(fast<XtreamCategoryDTO>(movieCategories), throughQt<XtreamCategoryDTO>(movieCategories));

        // The movie list cut off mid-element: the elements before the cut read alike, the whole fails.
        const QByteArray movies = realAnswer("get_vod_streams_TRUNCATED_at_32768.json");
        QCOMPARE(fast<XtreamVODStreamDTO>(movies), QStringList { QStringLiteral("fails") });
        // Keeps the text up to the brace that ends the last element followed by another, and
        // closes the list by hand. The element after that brace, cut or not, is left out.
        const QByteArray complete = movies.left(movies.lastIndexOf("},{") + 1) + "]";
        const QStringList completeRead = fast<XtreamVODStreamDTO>(complete);
        // More than 50 lines also shows that the result is not the single line "fails".
        QVERIFY(completeRead.size() > 50);
        QCOMPARE(completeRead, throughQt<XtreamVODStreamDTO>(complete));
    }

    // Elements whose texts hold what marks the structure (brackets, commas, escaped quotes and
    // backslashes, and what looks like the place between two elements), in a list long enough to
    // be walked in parts and parsed in several slices. A flaw that only Qt's
    // reader forgives ends it: the fast reader must have read every slice before it to meet it
    // there and start anew.
    void slicesFollowTheStructureOnly()
    {
        QByteArray body = "[";
        // In the JSON text: a,b  x]},{\"y\": [  \"],[\\  \\  \\\"  \u005d,  and the empty text.
        const QList<QByteArray> names { "a,b", "x]},{\\\"y\\\": [", "\\\"],[\\\\", "\\\\", "\\\\\\\"", "\\u005d,", "" };
        // Seven names against a line break at every third element: since 7 and 3 share no factor,
        // each name meets both kinds of separator.
        for (int i = 0; i < 50000; ++i) {
            if (i > 0)
                body += i % 3 == 0 ? ",\n " : ",";
            // The last text of each element ends in },{ after 150 letters, so a search for that
            // sequence alone would cut the list inside a text.
            body += "{\"stream_id\": " + QByteArray::number(i) + ", \"name\": \"" + names.at(i % names.size())
                + "\", \"x\": [{\"y\": \"}\"}, [\",\"]], \"z\": \"" + QByteArray(150, 'z') + "},{\"}";
        }
        // The raw tab stands in the very last element, number 50000, so the list holds 50001
        // elements.
        body += ", {\"stream_id\": 50000, \"name\": \"a\tb\"}]";
        QVERIFY(body.size() > 3 * 1024 * 1024);
        const QStringList read = fast<XtreamLiveStreamDTO>(body);
        QCOMPARE(read.size(), 50001);
        QCOMPARE(read, throughQt<XtreamLiveStreamDTO>(body));

        QList<qsizetype> starts;
        qsizetype delivered = 0;
        XtreamListReader::forEach<XtreamLiveStreamDTO>(
            body, [&](XtreamLiveStreamDTO &&) { ++delivered; }, [&](qsizetype count) { starts.append(count); });
        // The full count is announced twice: once when the fast reader starts and once more when
        // the reading begins anew. A single entry would mean that the refusal came before any
        // record.
        QCOMPARE(starts, (QList<qsizetype> { 50001, 50001 }));
        // The second pass alone delivers 50001 records. The surplus of more than 30000 shows that
        // the first pass had handed out the greater part of the list before it met the tab.
        QVERIFY(delivered > 50001 + 30000);
    }

    // What the fast reader refuses only part-way through a long list starts the reading anew, and
    // expect says so: a caller that starts afresh there keeps each record once.
    void aLateRefusalStartsTheReadingAnew()
    {
        QByteArray streams = realAnswer("get_live_streams.json");
        // Three past the found place is just inside the last element's opening brace, so the added
        // field becomes its first.
        streams.insert(streams.lastIndexOf("},{") + 3, "\"x\": \"a\tb\", ");
        QList<qsizetype> starts;
        QStringList kept;
        qsizetype delivered = 0;
        XtreamListReader::forEach<XtreamLiveStreamDTO>(
            streams,
            [&](XtreamLiveStreamDTO &&stream) {
                ++delivered;
                kept.append(stream.streamId.value);
            },
            [&](qsizetype count) {
                starts.append(count);
                // Records of the broken first pass are thrown away here. Without this the list
                // would hold those before the refusal twice.
                kept.clear();
            });
        QCOMPARE(starts, (QList<qsizetype> { 11549, 11549 }));
        // More deliveries than elements prove that records of the first pass did reach the caller,
        // so the clearing above is put to use.
        QVERIFY(delivered > 11549);
        QCOMPARE(kept.size(), 11549);
        QCOMPARE(XtreamListReader::readList<XtreamLiveStreamDTO>(streams).size(), 11549);
    }

    // The client's road: records made into channels on several threads at once, joined in the
    // order of the list, as one thread reading the list and mapping each record gives them.
    void mappedListsKeepTheirOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        const QByteArray streams = realAnswer("get_live_streams.json");
        const qsizetype lastElement = streams.lastIndexOf("},{") + 2;
        QTest::newRow("long list") << streams << true;
        // The three copies become one list: the end }] of the first two turns into a comma, and
        // mid(1) takes the opening bracket off the second and third. replace changes every match,
        // so this relies on }] standing nowhere else in the answer.
        QTest::newRow("long list three times") << QByteArray(streams)
                                                      .replace("}]", "},")
                                                      .append(QByteArray(streams.mid(1)).replace("}]", "},"))
                                                      .append(streams.mid(1))
                                               << true;
        // Likely boundaries inside its texts.
        QByteArray texts = "[";
        // Each element here ends with a comma; the element with the id "x" added after the loop
        // completes the list.
        for (int i = 0; i < 60000; ++i)
            texts += "{\"stream_id\": \"" + QByteArray::number(i) + "\", \"name\": \"},{\\\"a\\\": }, {\"},";
        texts += "{\"stream_id\": \"x\"}]";
        QTest::newRow("boundaries inside texts") << texts << true;
        QTest::newRow("forgiven flaw at the end")
            << QByteArray(streams).insert(lastElement + 1, "\"x\": \"a\tb\", ") << true;
        // Streams that make no channel all along the list, in every run of slices.
        QByteArray holes = "[";
        for (int i = 0; i < 40000; ++i) {
            // Every third id gets an n before its number, beginning with n1, n4 and n7. These are
            // the streams without a channel, so runs of slices give fewer channels than records
            // and the joining cannot count on equal numbers.
            const QByteArray id = (i % 3 == 1 ? "n" : "") + QByteArray::number(i);
            holes += "{\"stream_id\": \"" + id + "\", \"name\": \"Sender " + id + "\", \"category_id\": \"1\"},";
        }
        holes += "{\"stream_id\": 7}]";
        QTest::newRow("streams without a channel all along") << holes << true;
        QTest::newRow("element a number at the end") << QByteArray(streams).insert(lastElement, "5, ") << false;
        // Searches from half the length onward for the next place between two elements and puts
        // the number there, so that good records lie on both sides of the failure.
        QTest::newRow("element a number in the middle")
            << QByteArray(holes).insert(holes.indexOf("},{", holes.size() / 2) + 2, "5, ") << false;
        QTest::newRow("stream without id at the end")
            << QByteArray(streams).insert(streams.size() - 1, ", {\"name\": \"x\"}") << false;
        // The ids are out of order on purpose: the result follows the list and is not sorted.
        QTest::newRow("short list") << QByteArray(R"([{"stream_id": 2}, {"stream_id": "a"}, {"stream_id": 1}])")
                                    << true;
    }

    void mappedListsKeepTheirOrder()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        const QHash<QString, QString> groups { { QStringLiteral("1"), QStringLiteral("Eins") } };
        // The lambda holds groups by reference and may run on several threads at once. It only
        // looks into the constant hash, and groups must live until the reading is over.
        const auto map = [&groups](XtreamLiveStreamDTO &&stream) { return XtreamClient::makeChannel(stream, groups); };
        std::optional<QList<Channel>> reference;
        try {
            QList<Channel> channels;
            for (const XtreamLiveStreamDTO &stream :
                Json::ArrayReader(Json::parseArray(body)).map(&XtreamLiveStreamDTO::readJson)) {
                if (std::optional<Channel> channel = XtreamClient::makeChannel(stream, groups))
                    channels.append(*channel);
            }
            // Set only after the whole list has been read, so a failure half-way leaves the
            // reference empty and not partly filled.
            reference = channels;
        } catch (const JsonError &) { }
        QCOMPARE(reference.has_value(), reads);
        if (!reads) {
            // The inner parentheses are needed: the comma between the two template arguments would
            // otherwise split the expression into two macro arguments.
            QVERIFY_THROWS_EXCEPTION(JsonError, (XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(body, map)));
            return;
        }
        const QList<Channel> mapped = XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(body, map);
        QCOMPARE(mapped.size(), reference->size());
        QVERIFY(mapped == *reference);
    }

    // A list read while it arrives gives what the plain road gives for the whole body, wherever
    // the pieces end and the slices are cut: the same channels in the same order, the same
    // failure, or the body handed back whole, byte for byte, for the plain road to decide.
    void streamedListsReadAsWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The first few hundred kilobytes of a real answer: enough for many slices and pieces.
        const QByteArray real = realAnswer("get_live_streams.json");
        // Cuts after the first element that ends beyond byte 400000 and closes the list. The text
        // is therefore sure to end in }], which the insertions below count on.
        const QByteArray streams = real.left(real.indexOf("},{", 400000) + 1) + ']';
        const qsizetype lastElement = streams.lastIndexOf("},{") + 2;
        QTest::newRow("long list") << streams;
        QTest::newRow("long list, forgiven flaw at the end")
            << QByteArray(streams).insert(lastElement + 1, "\"x\": \"a\tb\", ");
        QTest::newRow("long list, element a number at the end") << QByteArray(streams).insert(lastElement, "5, ");
        QTest::newRow("long list, cut short") << streams.left(streams.size() / 2);
        // Qt's reader drops it at the start of a text.
        QTest::newRow("long list, a mark in a late text")
            << QByteArray(streams).insert(streams.size() - 2, ", \"name\": \"\xEF\xBB\xBFx\"");
        QTest::newRow("brackets, commas and quotes in texts")
            << QByteArray(" [{\"stream_id\": 1, \"name\": \"},{\\\"a\\\": ], [\\\\\"}, {\"stream_id\": \"2\", "
                          "\"name\": \"\\\\\\\"\"}, {\"stream_id\": 3, \"epg_channel_id\": \"{[,]}\"}] ");
        QTest::newRow("streams without a channel") << QByteArray(
            R"([{"stream_id": 2}, {"stream_id": "a"}, {"stream_id": 1, "category_id": "1"}, {"stream_id": "4x"}])");
        QTest::newRow("empty") << QByteArray(" [ ]\n");
        QTest::newRow("no body") << QByteArray();
        QTest::newRow("an object") << QByteArray(R"({"stream_id": 1})");
        QTest::newRow("mark first") << QByteArray("\xEF\xBB\xBF[{\"stream_id\": 1}]");
        QTest::newRow("text after the list") << QByteArray(R"([{"stream_id": 1}] x)");
        QTest::newRow("second list after it") << QByteArray(R"([{"stream_id": 1}][])");
        QTest::newRow("closed by a brace") << QByteArray(R"([{"stream_id": 1}})");
        // The missing quote makes the brace and the bracket part of the text, so the list is never
        // closed however many pieces arrive.
        QTest::newRow("text never ends") << QByteArray("[{\"stream_id\": 1, \"name\": \"x}]");
        QTest::newRow("comma first") << QByteArray(R"([, {"stream_id": 1}])");
        QTest::newRow("two commas") << QByteArray(R"([{"stream_id": 1},, {"stream_id": 2}])");
        QTest::newRow("comma last") << QByteArray(R"([{"stream_id": 1}, {"stream_id": 2},])");
        QTest::newRow("id missing in the middle")
            << QByteArray(R"([{"stream_id": 1}, {"name": "x"}, {"stream_id": 2}])");
        QTest::newRow("control character in a text") << QByteArray("[{\"stream_id\": 1, \"name\": \"a\nb\"}]");
        QTest::newRow("number Qt forgives") << QByteArray(R"([{"stream_id": 1.}, {"stream_id": 2}])");
    }

    void streamedListsReadAsWhole()
    {
        QFETCH(QByteArray, body);
        const QHash<QString, QString> groups { { QStringLiteral("1"), QStringLiteral("Eins") } };
        const auto map = [&groups](XtreamLiveStreamDTO &&stream) { return XtreamClient::makeChannel(stream, groups); };
        // Turns a JsonError into an empty result, so that a failure on either road can be compared
        // like a value.
        const auto read = [](const auto &make) -> std::optional<QList<Channel>> {
            try {
                return make();
            } catch (const JsonError &) {
                return std::nullopt;
            }
        };
        const std::optional<QList<Channel>> whole
            = read([&] { return XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(body, map); });

        const bool longBody = body.size() > 4096;
        // One byte over the body's length gives the whole body as a single piece. The smallest
        // sizes are kept for short bodies, where they end a piece inside keys, numbers and
        // escapes.
        const QList<qsizetype> pieceSizes = longBody ? QList<qsizetype> { 1000, 65536, body.size() + 1 }
                                                     : QList<qsizetype> { 1, 2, 5, body.size() + 1 };
        // Each layout gives the bytes of a slice and then the number of threads; the last one is
        // the reader's default.
        const QList<XtreamListReader::Layout> layouts { { longBody ? 4096 : 1, 1 }, { longBody ? 30000 : 8, 3 },
            XtreamListReader::Layout() };
        for (const qsizetype pieceSize : pieceSizes) {
            for (const XtreamListReader::Layout &layout : layouts) {
                // A fresh stream for each combination. The limit is the body's own size, so no
                // piece can go past it.
                XtreamListReader::MapStream<XtreamLiveStreamDTO, Channel> stream(map, body.size(), layout);
                for (qsizetype at = 0; at < body.size(); at += pieceSize)
                    stream.receive(QByteArrayView(body).sliced(at, std::min(pieceSize, body.size() - at)));
                // The order matters: all pieces first, then finish, then take. Only when take
                // gives nothing is the body fetched back with takeBody and read on the plain road.
                stream.finish();
                const std::optional<QList<Channel>> streamed = read([&] {
                    if (std::optional<QList<Channel>> made = stream.take())
                        return *std::move(made);
                    const QByteArray returned = stream.takeBody();
                    // QFAIL holds a return without a value, which this lambda cannot use. qFail
                    // records the failure and goes on, so the changed body is still read below.
                    if (returned != body)
                        QTest::qFail("the body came back changed", __FILE__, __LINE__);
                    return XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(returned, map);
                });
                const QByteArray where = QByteArray::number(pieceSize) + " bytes a piece, slices of "
                    + QByteArray::number(layout.sliceBytes) + ", " + QByteArray::number(layout.threads) + " threads";
                QVERIFY2(streamed.has_value() == whole.has_value(), where);
                // The check above has made sure that streamed holds a list whenever whole does, so
                // both may be dereferenced.
                if (whole)
                    QVERIFY2(*streamed == *whole, where);
            }
        }
    }

    // Past the largest body the caller accepts, nothing more is read (the caller refuses such a
    // body unread), and the body still comes back whole.
    void aStreamPastItsLimitReadsNothingMore()
    {
        const QByteArray body = realAnswer("get_live_streams.json");
        constexpr qsizetype kPiece = 100000;
        // The pieces bring the body to 100000, 200000 and then 300000 bytes, so the third one
        // crosses the limit. Only elements begun in the first two may reach the mapping, and the
        // bound on calls at the end counts those.
        constexpr qsizetype kLimit = 250000;
        // Atomic because the mapping may run on both threads of the layout at once.
        std::atomic<qsizetype> calls = 0;
        XtreamListReader::MapStream<XtreamLiveStreamDTO, Channel> stream(
            [&calls](XtreamLiveStreamDTO &&) {
                ++calls;
                return std::optional<Channel>();
            },
            kLimit, { 4096, 2 });
        // The pieces past the limit are still handed over; the stream must keep them, since the
        // whole body is asked for afterwards.
        for (qsizetype at = 0; at < body.size(); at += kPiece)
            stream.receive(QByteArrayView(body).sliced(at, std::min(kPiece, body.size() - at)));
        stream.finish();
        QVERIFY(!stream.take().has_value());
        QCOMPARE(stream.takeBody(), body);
        // What the pieces before the one that crossed the limit held, at most (those not yet
        // begun when it came are left unread too).
        QVERIFY(calls <= body.left(2 * kPiece).count("},{") + 1);
    }

    // The reader pads the body it is given; a caller's copy of the bytes stays as it was.
    void callersBytesStayUntouched()
    {
        const QByteArray original = R"([{"stream_id": 1, "name": "Eins"}])";
        const QByteArray shared = original;
        QCOMPARE(XtreamListReader::readList<XtreamLiveStreamDTO>(shared).size(), 1);
        QCOMPARE(shared, original);

        static const char raw[] = R"([{"stream_id": 2}])";
        // fromRawData points at the array without copying it, so raw has to outlive the reading.
        // The length leaves out the closing NUL, which means the reader cannot count on it as
        // padding.
        const QByteArray borrowed = QByteArray::fromRawData(raw, qsizetype(sizeof(raw) - 1));
        QCOMPARE(XtreamListReader::readList<XtreamLiveStreamDTO>(borrowed).size(), 1);
        QCOMPARE(QByteArray(raw), QByteArray(R"([{"stream_id": 2}])"));
    }

    // Records arrive in order while the list is read; a later bad element still fails the read.
    void recordsArriveInOrderAndAFailureComesLast()
    {
        QStringList seen;
        // Both callbacks write into one list, which makes their order to each other visible.
        const auto sink = [&seen](XtreamLiveStreamDTO &&stream) { seen.append(stream.streamId.value); };
        // The count comes first, on either reader's road.
        const auto expect = [&seen](qsizetype count) { seen.append(QStringLiteral("of %1").arg(count)); };
        XtreamListReader::forEach<XtreamLiveStreamDTO>(
            R"([{"stream_id": 3}, {"stream_id": 1}, {"stream_id": 2}])", sink, expect);
        QCOMPARE(seen, (QStringList { "of 3", "3", "1", "2" }));
        seen.clear();
        // The number 3. is forgiven by Qt's reader alone. The count still appears just once, so
        // the fast reader must refuse this short list before it announces anything.
        XtreamListReader::forEach<XtreamLiveStreamDTO>("[{\"stream_id\": 3.}]", sink, expect);
        QCOMPARE(seen, (QStringList { "of 1", "3" }));

        seen.clear();
        // The record before the bad one has already been handed out when the exception comes and
        // is not taken back. A caller of forEach must therefore be ready to drop what it has
        // received.
        QVERIFY_THROWS_EXCEPTION(JsonError,
            XtreamListReader::forEach<XtreamLiveStreamDTO>(R"([{"stream_id": 3}, {"stream_id": null}])", sink, expect));
        // The count is 2 although the second element has no usable id: elements are counted before
        // their fields are judged.
        QCOMPARE(seen, (QStringList { "of 2", "3" }));
    }
};

// Makes a main function with a QCoreApplication, so no display is needed. The include below brings
// in the meta-object code of the class, which is needed because the class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(XtreamListReaderTest)
#include "XtreamListReaderTest.moc"
