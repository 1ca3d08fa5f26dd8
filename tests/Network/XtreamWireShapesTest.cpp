/*
 * Checks how portal JSON is read into typed fields, and which malformed input is tolerated,
 * dropped or answered with a JsonError. The first slots test key conversion and the lenient text
 * readers alone, the later ones whole list, login and detail answers. Where a slot has a partner
 * ending in _data, Qt Test runs that partner first to fill a table, then runs the slot once per
 * row. Slots share no state, so they can run singly. The last one reads recorded answers from disk
 * and depends on their exact content.
 */
#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/LossyString.h"
#include "Network/Xtream/LossyStrings.h"
#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamCategoryDTO.h"
#include "Network/Xtream/XtreamLiveStreamDTO.h"
#include "Network/Xtream/XtreamLoginResponse.h"
#include "Network/Xtream/XtreamSeriesDTO.h"
#include "Network/Xtream/XtreamSeriesInfoDTO.h"
#include "Network/Xtream/XtreamVODInfoDTO.h"
#include "Network/Xtream/XtreamVODStreamDTO.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

namespace {

// One JSON value of any kind, scalars included.
QJsonValue jsonValue(const QByteArray &text)
{
    // The brackets let a bare scalar go through the array parser: 101 becomes [101], and element 0
    // is the value wanted. The text must hold a single value, because anything after a top-level
    // comma would be ignored.
    return Json::parseArray("[" + text + "]").at(0);
}

// Places the element under test behind one that is valid, so a failure can only come from the
// tested element and a success shows that reading went on past the first. Callers find their
// element at index 1.
QByteArray streamList(const QByteArray &element)
{
    return "[{\"stream_id\": 1, \"name\": \"Eins\"}, " + element + "]";
}

QString sharedAnswer(const QString &name)
{
    // The name is appended as it is, so it must be the complete file name with its extension.
    return TestSupport::realDataPath(QStringLiteral("xtream/fishit-player/") + name);
}

} // namespace

// Qt Test finds the tests through the meta-object, so each test has to be a private slot and the
// class needs Q_OBJECT. An ordinary helper must not be placed among these slots, or it would be
// run as a test too.
class XtreamWireShapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix one rule: a key with at least two pieces between underscores gets its first
    // piece in lower case and each later piece capitalised with the rest in lower case, so
    // "stream_ID" gives "stream" + "Id". A key with a single piece is left alone.
    void snakeCaseConversion_data()
    {
        // Values streamed into a row must follow the order and types of the columns added here,
        // while the test fetches them by column name.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("snake") << "stream_id"
                               << "streamId";
        QTest::newRow("upper snake") << "STREAM_ID"
                                     << "streamId";
        QTest::newRow("mixed pieces") << "stream_ID"
                                      << "streamId";
        QTest::newRow("three pieces") << "tv_archive_duration"
                                      << "tvArchiveDuration";
        // Without an underscore nothing is lower-cased; otherwise this key would turn into
        // "streamid" and no longer match its field.
        QTest::newRow("camel stays") << "streamId"
                                     << "streamId";
        QTest::newRow("one piece keeps case") << "StreamId"
                                              << "StreamId";
        QTest::newRow("lower one piece") << "releasedate"
                                         << "releasedate";
        // Empty pieces between neighbouring underscores are dropped, so this gives the same field
        // as a single underscore.
        QTest::newRow("underscore runs") << "stream__id"
                                         << "streamId";
        // Underscores at either end do not separate pieces. They are put back around the converted
        // middle: "__" + "streamId" + "_".
        QTest::newRow("outer underscores kept") << "__stream_id_"
                                                << "__streamId_";
        QTest::newRow("outer underscores, one piece") << "_id_"
                                                      << "_id_";
        QTest::newRow("underscores only") << "___"
                                          << "___";
        QTest::newRow("empty") << ""
                               << "";
        // A digit has no upper case, so just the underscore disappears, and "season_1" and
        // "season1" name the same field.
        QTest::newRow("digit piece") << "season_1"
                                     << "season1";
        // Case changes must cover letters beyond ASCII in both directions: the first piece goes to
        // lower case, and "ÜBER" keeps its capital but becomes "Über".
        QTest::newRow("non-ASCII") << QString::fromUtf8("ÄRGER_ÜBER") << QString::fromUtf8("ärgerÜber");
    }

    void snakeCaseConversion()
    {
        QFETCH(QString, key);
        QFETCH(QString, field);
        QCOMPARE(SnakeCaseKeys::convert(key), field);
    }

    void snakeCaseCollisionTakesTheFirstKeyInOrder()
    {
        // Both spellings at once: the result must not depend on the order the portal wrote them.
        const QJsonObject converted = SnakeCaseKeys::convertObject(
            Json::parseObject(R"({"release_date": "2020", "releaseDate": "2019", "x": 1})"));
        // Both spellings end up as "releaseDate". QJsonObject keeps its keys sorted, and "D" sorts
        // before "_", so "releaseDate" is met first and its "2019" stays although "release_date"
        // was written first.
        QCOMPARE(converted.value(QStringLiteral("releaseDate")).toString(), QStringLiteral("2019"));
        // Three keys go in and two come out, "releaseDate" and "x"; the losing spelling leaves no
        // entry behind.
        QCOMPARE(converted.size(), 2);
    }

    void lossyString_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("value");
        QTest::newRow("string") << QByteArray(R"("101")") << "101";
        // Text passes through untouched: no trimming and no reading as a number.
        QTest::newRow("string kept as sent") << QByteArray(R"(" 0x1 ")") << " 0x1 ";
        QTest::newRow("empty string") << QByteArray(R"("")") << "";
        QTest::newRow("integer") << QByteArray("101") << "101";
        QTest::newRow("negative") << QByteArray("-7") << "-7";
        // A number without a fractional part is written as an integer, however it was spelled. An
        // id sent as 101.0 therefore equals one sent as 101 or "101".
        QTest::newRow("whole with fraction") << QByteArray("101.0") << "101";
        QTest::newRow("exponent") << QByteArray("1e3") << "1000";
        // This is 2^53 + 1, which a double cannot hold. A detour through double would give
        // 9007199254740992 and so a different id, hence integers have to stay 64-bit integers up
        // to the int64 maximum in the next row.
        QTest::newRow("beyond double precision") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << "9223372036854775807";
        QTest::newRow("fraction") << QByteArray("1.5") << "1.5";
        QTest::newRow("quarter") << QByteArray("0.25") << "0.25";
        // Fractions use the shortest digits that read back to the same double; a fixed 17 digits
        // would show 0.10000000000000001.
        QTest::newRow("shortest round trip") << QByteArray("0.1") << "0.1";
        // Above the int64 maximum of about 9.22e18 the integer form is no longer available, so the
        // double's own text with an exponent is used.
        QTest::newRow("beyond int64") << QByteArray("1e20") << "1e+20";
        // Truth values become the same text as the numeric flags 1 and 0, so a caller can compare
        // with "1" whichever way the flag was sent.
        QTest::newRow("true") << QByteArray("true") << "1";
        QTest::newRow("false") << QByteArray("false") << "0";
    }

    void lossyString()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, value);
        QCOMPARE(LossyString::read(Json::ValueReader(jsonValue(json))).value, value);
    }

    void lossyStringRefusesOtherKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The text reader itself refuses null instead of giving an empty text. Whether null is
        // acceptable for a field is decided by the DTO around it.
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("list") << QByteArray("[1]");
    }

    void lossyStringRefusesOtherKinds()
    {
        QFETCH(QByteArray, json);
        try {
            // The path handed to the reader has to come back in the error, so that a failure names
            // the field it happened in.
            LossyString::read(Json::ValueReader(jsonValue(json), { QStringLiteral("streamId") }));
            QFAIL("read a value that is neither text nor number");
        } catch (const JsonError &error) {
            QCOMPARE(error.errorCase(), JsonError::Case::typeMismatch);
            // The message is compared word for word, so rewording it in the reader means changing
            // it here as well.
            QCOMPARE(error.description(), QStringLiteral("Weder Text noch Zahl"));
            QCOMPARE(error.codingPath(), QStringList { QStringLiteral("streamId") });
        }
    }

    // In contrast to the single-text reader, none of these shapes raises an error: a list of texts
    // is kept, one text becomes a list of one, and the remaining kinds give an empty list.
    void lossyStrings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("list") << QByteArray(R"(["a", "b"])") << QStringList { "a", "b" };
        QTest::newRow("list keeps empty texts") << QByteArray(R"(["", "b"])") << QStringList { "", "b" };
        QTest::newRow("single text") << QByteArray(R"("a")") << QStringList { "a" };
        // An empty text on its own means no entries, whereas an empty text inside a list, as two
        // rows above, is kept as an entry.
        QTest::newRow("empty text") << QByteArray(R"("")") << QStringList();
        QTest::newRow("empty list") << QByteArray("[]") << QStringList();
        QTest::newRow("number") << QByteArray("5") << QStringList();
        QTest::newRow("truth value") << QByteArray("true") << QStringList();
        QTest::newRow("object") << QByteArray("{}") << QStringList();
        // One element that is not text empties the whole list. "a" is not rescued and 1 is not
        // turned into "1".
        QTest::newRow("list with a number") << QByteArray(R"(["a", 1])") << QStringList();
    }

    void lossyStrings()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, values);
        QCOMPARE(LossyStrings::read(jsonValue(json)).values, values);
    }

    void liveStreamReadsEveryField()
    {
        // The input mixes numbers, texts and a truth value on purpose, since the lenient fields
        // must all end up as text. It also carries stream_type and added, which are not checked
        // but must not stop the element from being read.
        const QList<XtreamLiveStreamDTO> streams = XtreamLiveStreamDTO::readList(R"([{
            "num": 3, "name": "Das Erste", "stream_id": "101", "stream_icon": "http:\/\/x\/a.png",
            "epg_channel_id": "ard.de", "category_id": 12, "tv_archive": true, "tv_archive_duration": "7",
            "stream_type": "live", "added": "1595426004"
        }])");
        QCOMPARE(streams.size(), 1);
        const XtreamLiveStreamDTO &stream = streams.first();
        // The id is required and therefore accessed directly; the other fields checked here are
        // optional and have to be present before they are dereferenced.
        QCOMPARE(stream.streamId.value, QStringLiteral("101"));
        QCOMPARE(stream.num->value, QStringLiteral("3"));
        QCOMPARE(*stream.name, QStringLiteral("Das Erste"));
        // The raw string passes the backslashes on to the parser, where "\/" is the JSON escape
        // for a plain slash.
        QCOMPARE(*stream.streamIcon, QStringLiteral("http://x/a.png"));
        QCOMPARE(*stream.epgChannelId, QStringLiteral("ard.de"));
        QCOMPARE(stream.categoryId->value, QStringLiteral("12"));
        QCOMPARE(stream.tvArchive->value, QStringLiteral("1"));
        QCOMPARE(stream.tvArchiveDuration->value, QStringLiteral("7"));
    }

    void liveStreamKeys_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("reads");
        QTest::newRow("camel-case key") << QByteArray(R"({"streamId": 2})") << true;
        QTest::newRow("upper-case key") << QByteArray(R"({"STREAM_ID": 2})") << true;
        QTest::newRow("name null") << QByteArray(R"({"stream_id": 2, "name": null})") << true;
        // The flag is stored as text like any other number, so 1.5 is accepted here although it is
        // neither 0 nor 1.
        QTest::newRow("fractional archive flag") << QByteArray(R"({"stream_id": 2, "tv_archive": 1.5})") << true;
        // "StreamId" is a single piece, so key conversion leaves it as it is and it does not match
        // "streamId". The required id then counts as missing. The next row fails for the same
        // reason.
        QTest::newRow("Pascal-case key only") << QByteArray(R"({"StreamId": 2})") << false;
        QTest::newRow("one-piece lower key only") << QByteArray(R"({"streamid": 2})") << false;
        QTest::newRow("stream_id missing") << QByteArray(R"({"name": "x"})") << false;
        QTest::newRow("stream_id null") << QByteArray(R"({"stream_id": null})") << false;
        QTest::newRow("stream_id object") << QByteArray(R"({"stream_id": {}})") << false;
        QTest::newRow("stream_id list") << QByteArray(R"({"stream_id": [2]})") << false;
        // The name must be real text. Numbers are converted only for the lenient fields such as
        // the id, not for this one.
        QTest::newRow("name a number") << QByteArray(R"({"stream_id": 2, "name": 7})") << false;
        QTest::newRow("icon a truth value") << QByteArray(R"({"stream_id": 2, "stream_icon": false})") << false;
        // Being optional covers a key that is absent or null, not a value of the wrong kind: an
        // object in an optional lenient field still fails.
        QTest::newRow("category an object") << QByteArray(R"({"stream_id": 2, "category_id": {}})") << false;
        QTest::newRow("element not an object") << QByteArray("5") << false;
    }

    // One bad element fails the whole list; there is no per-element tolerance.
    void liveStreamKeys()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, reads);
        try {
            const QList<XtreamLiveStreamDTO> streams = XtreamLiveStreamDTO::readList(streamList(element));
            // Getting here means nothing was thrown, so a row marked as unreadable fails at this
            // point.
            QVERIFY(reads);
            QCOMPARE(streams.size(), 2);
            QCOMPARE(streams.at(1).streamId.value, QStringLiteral("2"));
            // The accepted rows either leave the name out or set it to null, and both must look
            // the same. A new accepted row needs id 2 and no name to fit these checks.
            QVERIFY(!streams.at(1).name);
        } catch (const JsonError &) {
            QVERIFY(!reads);
        }
    }

    void listAnswersMustBeLists()
    {
        // An object in place of the list must raise an error. If it came back as an empty list, a
        // refused login would look like a portal without channels.
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamLiveStreamDTO::readList(R"({"user_info": {"auth": 0}})"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamCategoryDTO::readList("<html>nope</html>"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODStreamDTO::readList(""));
        // A real empty list is a valid answer and must stay distinguishable from the three
        // failures above.
        QVERIFY(XtreamCategoryDTO::readList("[]").isEmpty());
    }

    void categories()
    {
        const QList<XtreamCategoryDTO> categories
            = XtreamCategoryDTO::readList(R"([{"category_id": 3, "category_name": "A", "parent_id": 0},
                                              {"category_id": "4"}, {"category_id": "5", "category_name": null}])");
        // A missing name and a null name both leave the field empty, while the id may be a number
        // or a text.
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories.at(0).categoryId.value, QStringLiteral("3"));
        QCOMPARE(*categories.at(0).categoryName, QStringLiteral("A"));
        QVERIFY(!categories.at(1).categoryName);
        QVERIFY(!categories.at(2).categoryName);
        // As with live streams, a missing id or a name that is not text makes the whole list
        // throw.
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamCategoryDTO::readList(R"([{"category_name": "A"}])"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamCategoryDTO::readList(R"([{"category_id": 1, "category_name": 2}])"));
    }

    void loginAnswer()
    {
        const XtreamLoginResponse response = XtreamLoginResponse::read(R"({
            "user_info": {"username": "anna", "auth": false, "status": "Active", "exp_date": 1797326326,
                          "is_trial": true, "active_cons": "0", "max_connections": 2,
                          "allowed_output_formats": ["m3u8", "ts"], "password": "secret"},
            "server_info": {"timezone": "Europe/Zurich", "port": "8080"}})");
        // Checked first because the next line dereferences the optional block.
        QVERIFY(response.userInfo);
        const XtreamLoginResponse::UserInfo &user = *response.userInfo;
        QCOMPARE(user.username->value, QStringLiteral("anna"));
        // The input has false here, which becomes "0". Comparing with "0" or "1" thus works for
        // portals that send numbers, texts or truth values.
        QCOMPARE(user.auth->value, QStringLiteral("0"));
        QCOMPARE(user.status->value, QStringLiteral("Active"));
        QCOMPARE(user.expDate->value, QStringLiteral("1797326326"));
        QCOMPARE(user.isTrial->value, QStringLiteral("1"));
        QCOMPARE(user.activeCons->value, QStringLiteral("0"));
        QCOMPARE(user.maxConnections->value, QStringLiteral("2"));
        // The extra parentheses are needed: braces do not protect the comma from the preprocessor,
        // which would otherwise split the list into two macro arguments.
        QCOMPARE(*user.allowedOutputFormats, (QStringList { "m3u8", "ts" }));
        QCOMPARE(response.serverInfo->timezone->value, QStringLiteral("Europe/Zurich"));
    }

    // Both blocks may be absent, but a block that is there must be an object with fields of the
    // right kind, or the whole answer throws.
    void loginAnswerShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // This column matters just for rows that read; where an error is expected, the check on it
        // is not reached.
        QTest::addColumn<bool>("hasUser");
        QTest::newRow("no blocks") << QByteArray("{}") << true << false;
        QTest::newRow("user_info null") << QByteArray(R"({"user_info": null})") << true << false;
        // An empty object still counts as a present block, unlike null in the row above.
        QTest::newRow("formats missing") << QByteArray(R"({"user_info": {}})") << true << true;
        QTest::newRow("user_info a list") << QByteArray(R"({"user_info": []})") << false << false;
        // The formats are read strictly. One number in the list fails the login answer, where the
        // lenient list reader would have given an empty list.
        QTest::newRow("format a number") << QByteArray(R"({"user_info": {"allowed_output_formats": ["ts", 1]}})")
                                         << false << false;
        QTest::newRow("status an object") << QByteArray(R"({"user_info": {"status": {}}})") << false << false;
        QTest::newRow("server_info a text") << QByteArray(R"({"server_info": "x"})") << false << false;
        QTest::newRow("top-level list") << QByteArray("[]") << false << false;
        QTest::newRow("not JSON") << QByteArray("<html></html>") << false << false;
    }

    void loginAnswerShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QFETCH(bool, hasUser);
        try {
            const XtreamLoginResponse response = XtreamLoginResponse::read(json);
            QVERIFY(reads);
            QCOMPARE(response.userInfo.has_value(), hasUser);
            // The guard keeps the optional from being dereferenced in rows without a user block.
            if (hasUser)
                QVERIFY(!response.userInfo->allowedOutputFormats);
        } catch (const JsonError &) {
            QVERIFY(!reads);
        }
    }

    void movieAndSeriesLists()
    {
        const QList<XtreamVODStreamDTO> movies = XtreamVODStreamDTO::readList(R"([
            {"stream_id": 1234, "name": null, "stream_icon": "http:\/\/p\/1.jpg", "rating": 7.5, "added": "1700000000",
             "category_id": "56", "container_extension": "mkv", "year": "N/A"},
            {"streamId": "1234"}])");
        QCOMPARE(movies.size(), 2);
        // One id was sent as the number 1234 and the other as the text "1234", under differently
        // spelled keys. Both are stored as the same text, so they compare equal.
        QCOMPARE(movies.at(0).streamId, movies.at(1).streamId);
        QVERIFY(!movies.at(0).name);
        QCOMPARE(movies.at(0).rating->value, QStringLiteral("7.5"));
        QCOMPARE(movies.at(0).added->value, QStringLiteral("1700000000"));
        QCOMPARE(*movies.at(0).containerExtension, QStringLiteral("mkv"));
        // The year stays text and is not parsed, so a placeholder like this one does not cost the
        // entry.
        QCOMPARE(movies.at(0).year->value, QStringLiteral("N/A"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODStreamDTO::readList(R"([{"stream_id": 1}, {"stream_id": null}])"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODStreamDTO::readList(R"([{"stream_id": 1, "name": 5}])"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODStreamDTO::readList(R"([{"streamid": 1}])"));

        const QList<XtreamSeriesDTO> series = XtreamSeriesDTO::readList(R"([
            {"series_id": 7, "name": "Serie", "cover": "http:\/\/p\/7.jpg", "rating": "8", "release_date": "2019-05-01",
             "category_id": 3},
            {"series_id": "8", "releaseDate": 2020}])");
        QCOMPARE(series.size(), 2);
        QCOMPARE(series.at(0).seriesId.value, QStringLiteral("7"));
        QCOMPARE(*series.at(0).cover, QStringLiteral("http://p/7.jpg"));
        QCOMPARE(series.at(0).releaseDate->value, QStringLiteral("2019-05-01"));
        // "release_date" and "releaseDate" fill the same field after key conversion, and the
        // number 2020 becomes text like any lenient value.
        QCOMPARE(series.at(1).releaseDate->value, QStringLiteral("2020"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamSeriesDTO::readList(R"([{"name": "no id"}])"));
    }

    void movieDetailAnswer()
    {
        const XtreamVODInfoDTO full = XtreamVODInfoDTO::read(R"({
            "info": {"plot": "P", "genre": "G", "cast": "C", "director": "D", "rating": "7.1",
                     "releasedate": "2006-04-21", "duration_secs": 5400, "backdrop_path": ["http:\/\/b\/1.jpg"]},
            "movie_data": {"container_extension": "mkv", "stream_id": 1}})");
        QVERIFY(full.info);
        QCOMPARE(*full.info->plot, QStringLiteral("P"));
        // "releasedate" has no underscore and is not converted, which is why this field name has
        // no capital letter.
        QCOMPARE(full.info->releasedate->value, QStringLiteral("2006-04-21"));
        QCOMPARE(full.info->durationSecs->value, QStringLiteral("5400"));
        QCOMPARE(full.info->backdropPath->values, QStringList { QStringLiteral("http://b/1.jpg") });
        QCOMPARE(*full.movieData->containerExtension, QStringLiteral("mkv"));

        // Only the all-lower-case key fills the movie's release date.
        const XtreamVODInfoDTO otherSpelling
            = XtreamVODInfoDTO::read(R"({"info": {"release_date": "2001", "releaseDate": "2002"}})");
        QVERIFY(otherSpelling.info);
        // Both spellings in this input turn into "releaseDate", which is a different name from
        // "releasedate". The block itself still reads, with no date in it.
        QVERIFY(!otherSpelling.info->releasedate);

        // A broken info block is lost as a whole while movie_data is still read.
        const XtreamVODInfoDTO brokenInfo = XtreamVODInfoDTO::read(
            R"({"info": {"plot": "P", "genre": 5}, "movie_data": {"container_extension": "mp4"}})");
        QVERIFY(!brokenInfo.info);
        QCOMPARE(*brokenInfo.movieData->containerExtension, QStringLiteral("mp4"));

        const XtreamVODInfoDTO emptyListInfo
            = XtreamVODInfoDTO::read(R"({"info": [], "movie_data": {"container_extension": "avi"}})");
        // An empty list where the info object belongs is treated like a broken block: info is
        // absent and the rest of the answer survives.
        QVERIFY(!emptyListInfo.info);
        QCOMPARE(*emptyListInfo.movieData->containerExtension, QStringLiteral("avi"));

        const XtreamVODInfoDTO empty = XtreamVODInfoDTO::read("{}");
        // Missing blocks are no error either, so callers must check both before use.
        QVERIFY(!empty.info);
        QVERIFY(!empty.movieData);

        // The tolerance ends at the top level: the answer itself has to be an object.
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODInfoDTO::read("[]"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamVODInfoDTO::read("null"));
    }

    void seriesDetailEpisodeShapes_data()
    {
        // Each episode as "<id>@<fallback season>", "-" for none.
        QTest::addColumn<QByteArray>("episodes");
        // For unordered rows these entries must be listed in sorted order, because the test sorts
        // what it read before comparing.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("ordered");
        // The keys of the season object are visited in no defined order.
        QTest::newRow("object keyed by season")
            << QByteArray(R"({"2": [{"id": "21"}], "1": [{"id": 11}, {"id": "12"}]})")
            << QStringList { "11@1", "12@1", "21@2" } << false;
        // A season key that is not a number costs only the fallback season; the episode itself is
        // kept.
        QTest::newRow("key that is no number") << QByteArray(R"({"S1": [{"id": 5}]})") << QStringList { "5@-" } << true;
        // The position of an inner list is not taken for a season number, so these episodes have
        // no fallback. Their order, 2 before 1, is kept as sent.
        QTest::newRow("list of lists") << QByteArray(R"([[{"id": 2}, {"id": 1}], [{"id": 3}]])")
                                       << QStringList { "2@-", "1@-", "3@-" } << true;
        // Episodes must sit inside season lists. A flat list gives no episodes at all, and no
        // error.
        QTest::newRow("flat list") << QByteArray(R"([{"id": 1}, {"id": 2}])") << QStringList() << true;
        QTest::newRow("null") << QByteArray("null") << QStringList() << true;
        QTest::newRow("text") << QByteArray(R"("none")") << QStringList() << true;
        // One malformed season discards all episodes, including the well-formed one under "1".
        QTest::newRow("season value not a list")
            << QByteArray(R"({"1": [{"id": 1}], "2": {"id": 2}})") << QStringList() << true;
        // The id is the one thing an episode cannot lack. Without it the complete episode list is
        // dropped, not just that entry.
        QTest::newRow("one episode without id")
            << QByteArray(R"({"1": [{"id": 1}, {"title": "x"}]})") << QStringList() << true;
        QTest::newRow("one episode with an object id")
            << QByteArray(R"([[{"id": 1}], [{"id": {}}]])") << QStringList() << true;
    }

    void seriesDetailEpisodeShapes()
    {
        QFETCH(QByteArray, episodes);
        QFETCH(QStringList, entries);
        QFETCH(bool, ordered);
        const XtreamSeriesInfoDTO answer
            = XtreamSeriesInfoDTO::read(R"({"info": {"plot": "P"}, "episodes": )" + episodes + "}");
        // The info block must survive whatever shape the episodes have.
        QVERIFY(answer.info);
        QStringList read;
        for (const XtreamSeriesInfoDTO::EpisodeEntry &entry : answer.episodes)
            read.append(entry.episode.id.value + u'@'
                + (entry.fallbackSeason ? QString::number(*entry.fallbackSeason) : QStringLiteral("-")));
        // The sort is textual, which fits here because the ids in the unordered row all have two
        // digits.
        if (!ordered)
            read.sort();
        QCOMPARE(read, entries);
    }

    void seriesDetailAnswer()
    {
        const XtreamSeriesInfoDTO answer = XtreamSeriesInfoDTO::read(R"({
            "info": {"plot": "P", "genre": "G", "cast": "C", "director": "D", "rating": 8, "releaseDate": "2022-11-17",
                     "backdrop_path": "http:\/\/b\/2.jpg"},
            "episodes": {"1": [
                {"id": "396757", "episode_num": 1, "title": 42, "container_extension": "mp4", "season": 1,
                 "info": {"plot": "E", "movie_image": "http:\/\/i\/1.jpg", "duration_secs": 3602}},
                {"id": 396758, "episode_num": {}, "title": "Zwei", "container_extension": 5, "season": [],
                 "info": {"plot": "E", "movie_image": 1}}]}})");
        QVERIFY(answer.info);
        QCOMPARE(answer.info->rating->value, QStringLiteral("8"));
        QCOMPARE(answer.info->releaseDate->value, QStringLiteral("2022-11-17"));
        // The portal sent one text instead of a list, and the lenient list reader turns it into a
        // list of one.
        QCOMPARE(answer.info->backdropPath->values, QStringList { QStringLiteral("http://b/2.jpg") });
        // Both episodes are kept although each has unusable fields, because their ids are
        // readable.
        QCOMPARE(answer.episodes.size(), 2);

        // A numeric title loses only the title.
        const XtreamEpisodeDTO &first = answer.episodes.at(0).episode;
        QVERIFY(!first.title);
        QCOMPARE(first.episodeNum->value, QStringLiteral("1"));
        QCOMPARE(first.season->value, QStringLiteral("1"));
        QCOMPARE(*first.containerExtension, QStringLiteral("mp4"));
        QCOMPARE(*first.info->movieImage, QStringLiteral("http://i/1.jpg"));
        QCOMPARE(first.info->durationSecs->value, QStringLiteral("3602"));

        // Each broken field is absent on its own; an info with one bad field is gone entirely.
        const XtreamEpisodeDTO &second = answer.episodes.at(1).episode;
        QCOMPARE(second.id.value, QStringLiteral("396758"));
        QCOMPARE(*second.title, QStringLiteral("Zwei"));
        // An object here would make a live stream list throw. Episodes are more forgiving, so one
        // bad field does not cost the series its episodes.
        QVERIFY(!second.episodeNum);
        QVERIFY(!second.containerExtension);
        QVERIFY(!second.season);
        QVERIFY(!second.info);

        const XtreamSeriesInfoDTO brokenInfo = XtreamSeriesInfoDTO::read(R"({"info": {"rating": null, "cast": 1}})");
        QVERIFY(!brokenInfo.info);
        // An answer without the episodes key gives an empty list, not an error.
        QVERIFY(brokenInfo.episodes.isEmpty());
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamSeriesInfoDTO::read("[]"));
        QVERIFY_THROWS_EXCEPTION(JsonError, XtreamSeriesInfoDTO::read("{"));
    }

    // Real portal answers read in full; the answer cut off mid-element does not read at all.
    void realPortalAnswers()
    {
        const QList<XtreamLiveStreamDTO> streams = XtreamLiveStreamDTO::readList(
            TestSupport::readFile(sharedAnswer(QStringLiteral("get_live_streams.json"))));
        // The counts and values in this test belong to the recorded files, so replacing a
        // recording means adjusting them.
        QCOMPARE(streams.size(), 11549);
        QCOMPARE(streams.first().streamId.value, QStringLiteral("81568"));
        QVERIFY(!streams.first().epgChannelId);
        // The flag is tested for presence before it is dereferenced, since a stream may lack it.
        QCOMPARE(std::count_if(streams.begin(), streams.end(),
                     [](const XtreamLiveStreamDTO &s) { return s.tvArchive && s.tvArchive->value == u"1"; }),
            74);

        QCOMPARE(
            XtreamCategoryDTO::readList(TestSupport::readFile(sharedAnswer("get_live_categories.json"))).size(), 164);
        const XtreamLoginResponse login = XtreamLoginResponse::read(TestSupport::readFile(sharedAnswer("auth.json")));
        QCOMPARE(login.userInfo->auth->value, QStringLiteral("1"));
        QCOMPARE(login.serverInfo->timezone->value, QStringLiteral("Europe/Istanbul"));

        const XtreamSeriesInfoDTO series
            = XtreamSeriesInfoDTO::read(TestSupport::readFile(sharedAnswer("get_series_info_large.json")));
        // Episodes from all groups end up in one flat list, so a single total of 62 is compared.
        QCOMPARE(series.episodes.size(), 7 + 13 + 13 + 13 + 16);
        QCOMPARE(series.info->releaseDate->value, QStringLiteral("2008-01-20"));

        const XtreamVODInfoDTO movie
            = XtreamVODInfoDTO::read(TestSupport::readFile(sharedAnswer("get_vod_info_kinopoisk_pretty.json")));
        QCOMPARE(movie.info->durationSecs->value, QStringLiteral("5599"));
        QCOMPARE(*movie.movieData->containerExtension, QStringLiteral("mp4"));

        // Elements that were complete before the cut must not be returned, or a broken download
        // would pass for a shorter list.
        QVERIFY_THROWS_EXCEPTION(JsonError,
            XtreamVODStreamDTO::readList(
                TestSupport::readFile(sharedAnswer("get_vod_streams_TRUNCATED_at_32768.json"))));
    }
};

// This main sets up a QCoreApplication, so the test needs no display. The moc file is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(XtreamWireShapesTest)
#include "XtreamWireShapesTest.moc"
