/*
 * Checks the JSON form of AppSettings in both directions, along with the enum types it is made of
 * and the values computed from it. Small helpers turn settings into a JSON object and bytes into
 * settings, so most cases are a plain comparison of whole values. The tables of input separate two
 * outcomes: what is tolerated, by a default, a clamp or the dropping of entries, and what throws a
 * JsonError naming the path to the bad value. Each function ending in _data fills the rows for the
 * test of the same name.
 */
#include "Core/Records/AppSettings.h"

#include "Core/Records/GroupArea.h"

#include <QtTest>

#include <functional>
#include <limits>

// Lets AppSettings be a column type in the test tables; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(AppSettings)

namespace {

// Written out by hand and not taken from allCases, so that rawValues can check allCases against
// it. It is also the expected default order of the home sections.
const QList<HomeSection> kDeclarationOrder { HomeSection::hero, HomeSection::continueWatching, HomeSection::onAir,
    HomeSection::lastChannel, HomeSection::favorites, HomeSection::folders, HomeSection::categories,
    HomeSection::movies, HomeSection::series };

// A JsonError from the writer passes through to the caller; nonFiniteBufferIsRefused relies on
// that.
QJsonObject written(const AppSettings &settings)
{
    Json::ObjectWriter writer;
    settings.writeJson(writer);
    return writer.object();
}

// Parses and reads in one step. Errors are left to the caller, which is how failingKeys gets at
// the path.
AppSettings read(const QByteArray &json)
{
    return AppSettings::readJson(Json::ObjectReader(Json::parseObject(json)));
}

// Default settings with one change applied, so that an expected value names only what differs from
// the defaults.
AppSettings changed(const std::function<void(AppSettings &)> &change)
{
    AppSettings settings;
    change(settings);
    return settings;
}

} // namespace

class AppSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles()
    {
        // Generic because every enum is a type of its own; all it needs is a list of values with a
        // title().
        const auto titlesOf = [](const auto &cases) {
            QStringList titles;
            for (const auto &value : cases)
                titles.append(value.title());
            return titles;
        };
        // The lists are compared in order, so these lines fix the order of allCases as well as the
        // German texts.
        QCOMPARE(titlesOf(AccentChoice::allCases()),
            (QStringList { "Monochrom", "Glut", "Blau", "Grün", "Rot", "Violett", "Orange" }));
        QCOMPARE(titlesOf(AppearanceMode::allCases()), (QStringList { "System", "Hell", "Dunkel" }));
        QCOMPARE(titlesOf(AspectMode::allCases()), (QStringList { "Einpassen", "Füllen" }));
        QCOMPARE(titlesOf(TileSize::allCases()), (QStringList { "Kompakt", "Normal", "Gross" }));
        QCOMPARE(titlesOf(GroupArea::allCases()), (QStringList { "Live TV", "Filme", "Serien" }));
        QCOMPARE(titlesOf(kDeclarationOrder),
            (QStringList { "Titelbild", "Weiterschauen", "Jetzt im TV", "Zuletzt gesehen", "Favoriten", "Eigene Ordner",
                "Kategorien", "Neue Filme", "Neue Serien" }));

        // The enumerator is wrapped in its class first, since scale() is a member of the class.
        QCOMPARE(TileSize(TileSize::compact).scale(), 0.8);
        QCOMPARE(TileSize(TileSize::regular).scale(), 1.0);
        QCOMPARE(TileSize(TileSize::large).scale(), 1.25);
        QStringList symbols;
        for (const HomeSection section : kDeclarationOrder)
            symbols.append(section.symbolName());
        QCOMPARE(symbols,
            (QStringList { "rectangle.inset.filled", "play.circle", "dot.radiowaves.left.and.right",
                "clock.arrow.circlepath", "star", "folder", "square.grid.2x2", "film", "rectangle.stack" }));
    }

    // Raw values are what is stored, so a changed spelling would make settings already saved
    // unreadable or send them back to a default.
    void rawValues()
    {
        const auto roundTrips = [](const auto &cases) {
            for (const auto &value : cases) {
                using Enum = std::decay_t<decltype(value)>;
                // Two demands on each value: its raw text leads back to it, and the same text in
                // upper case leads to nothing. The second one needs raw texts with at least one
                // small letter.
                if (Enum::fromRawValue(value.rawValue()) != value || Enum::fromRawValue(value.rawValue().toUpper()))
                    return false;
            }
            return true;
        };
        QVERIFY(roundTrips(AccentChoice::allCases()));
        QVERIFY(roundTrips(AppearanceMode::allCases()));
        QVERIFY(roundTrips(AspectMode::allCases()));
        QVERIFY(roundTrips(TileSize::allCases()));
        // Uses the hand-written list; the comparison after these checks shows that allCases is the
        // same list.
        QVERIFY(roundTrips(kDeclarationOrder));
        QVERIFY(roundTrips(GroupArea::allCases()));
        QCOMPARE(HomeSection::allCases(), kDeclarationOrder);
        QCOMPARE(HomeSection(HomeSection::continueWatching).rawValue(), QStringLiteral("continueWatching"));
        // Camel case counts: without the capital W the text is unknown, and the result is empty,
        // not a fallback.
        QCOMPARE(HomeSection::fromRawValue(u"continuewatching"), std::nullopt);
        QCOMPARE(AccentChoice(AccentChoice::signal).rawValue(), QStringLiteral("signal"));
        // fromStoredText always gives a value: "gold" is unknown and becomes mono, where
        // fromRawValue would give nothing.
        QCOMPARE(AccentChoice::fromStoredText(u"gold"), AccentChoice::mono);
        QCOMPARE(AccentChoice::fromStoredText(u"purple"), AccentChoice::purple);
    }

    void normalizedOrder_data()
    {
        QTest::addColumn<QList<HomeSection>>("order");
        QTest::addColumn<QList<HomeSection>>("normalized");
        // Nothing stored means the full declaration order, not an empty home page.
        QTest::newRow("empty") << QList<HomeSection> {} << kDeclarationOrder;
        QTest::newRow("complete") << kDeclarationOrder << kDeclarationOrder;
        // The first favorites stays in front, the second is dropped, and the eight missing
        // sections follow in declaration order, which makes nine again.
        QTest::newRow("repeat dropped") << QList<HomeSection> { HomeSection::favorites, HomeSection::favorites }
                                        << QList<HomeSection> { HomeSection::favorites, HomeSection::hero,
                                               HomeSection::continueWatching, HomeSection::onAir,
                                               HomeSection::lastChannel, HomeSection::folders, HomeSection::categories,
                                               HomeSection::movies, HomeSection::series };
        // Series, onAir and hero keep the order given, though it differs from the declaration. The
        // second series goes, and the six sections not named are appended.
        QTest::newRow("partial order kept")
            << QList<HomeSection> { HomeSection::series, HomeSection::onAir, HomeSection::series, HomeSection::hero }
            << QList<HomeSection> { HomeSection::series, HomeSection::onAir, HomeSection::hero,
                   HomeSection::continueWatching, HomeSection::lastChannel, HomeSection::favorites,
                   HomeSection::folders, HomeSection::categories, HomeSection::movies };
    }

    void normalizedOrder()
    {
        QFETCH(QList<HomeSection>, order);
        QFETCH(QList<HomeSection>, normalized);
        QCOMPARE(HomeSection::normalizedOrder(order), normalized);
    }

    void computedValues()
    {
        AppSettings settings;
        QCOMPARE(settings.visibleHomeSections(), kDeclarationOrder);
        settings.hiddenHomeSections = { HomeSection::hero, HomeSection::movies };
        // Incomplete and with a repeat on purpose, as visibleHomeSections has to normalize before
        // it hides. The order becomes movies, series, hero, continueWatching and so on; without
        // movies and hero, series comes first and continueWatching second.
        settings.homeOrder = { HomeSection::movies, HomeSection::series, HomeSection::series };
        QCOMPARE(settings.visibleHomeSections(),
            (QList<HomeSection> { HomeSection::series, HomeSection::continueWatching, HomeSection::onAir,
                HomeSection::lastChannel, HomeSection::favorites, HomeSection::folders, HomeSection::categories }));

        settings.epgOffsetMinutes = -90;
        // Minutes become seconds with the sign kept: -90 times 60 is -5400.
        QCOMPARE(settings.epgOffset(), -5400.0);

        // These bounds are the ones reading clamps to; see the offset rows in
        // tolerantReading_data.
        QCOMPARE(AppSettings::epgOffsetRange.lowerBound, -720);
        QCOMPARE(AppSettings::epgOffsetRange.upperBound, 720);
        // The choices include the default of 4 but do not limit what may be stored: reading keeps
        // 2.5 as well.
        QCOMPARE(AppSettings::bufferChoices, (std::array<double, 4> { 1.5, 4, 8, 15 }));
        QCOMPARE(AppSettings::catalogRefreshAge, 86400.0);

        // No ID has been set so far, which means the system's zone.
        QCOMPARE(settings.timeZone(), QTimeZone::systemTimeZone());
        settings.timeZoneID = QStringLiteral("Nowhere/Atlantis");
        // An ID the system does not know falls back to the system's zone here, at the time of use,
        // and not when it is read.
        QCOMPARE(settings.timeZone(), QTimeZone::systemTimeZone());
        settings.timeZoneID = QStringLiteral("Pacific/Chatham");
        // Skipping ends the function, so the one check that needs the system's zone data comes
        // last and the others have run by then.
        if (!QTimeZone::isTimeZoneIdAvailable("Pacific/Chatham"))
            QSKIP("the system has no time zone data");
        QCOMPARE(settings.timeZone().id(), QByteArray("Pacific/Chatham"));
    }

    void defaultsWritten()
    {
        // There is no timeZoneID in this object: an unset zone is left out and not written as
        // null. The home order, in contrast, is written in full even when it is the default.
        const QJsonObject expected = Json::parseObject(R"({
            "accent": "mono", "appearance": "dark", "epgOffsetMinutes": 0, "bufferSeconds": 4.0, "aspect": "fit",
            "resumeLastChannelOnLaunch": false, "autoRefresh": true, "autoPlayNextEpisode": true,
            "topShelfEnabled": true, "lockedGroups": {}, "showsChannelNames": true, "tileSize": "regular",
            "homeOrder": ["hero", "continueWatching", "onAir", "lastChannel", "favorites", "folders", "categories",
                          "movies", "series"],
            "hiddenHomeSections": []})");
        // JSON objects compare by content, so the order of the keys does not matter here.
        QCOMPARE(written(AppSettings()), expected);
        // Every key may be missing; an empty object gives the defaults.
        QCOMPARE(read("{}"), AppSettings());
        QCOMPARE(AppSettings::readJson(Json::ObjectReader(written(AppSettings()))), AppSettings());
    }

    void roundTrip()
    {
        // Each field gets a value other than its default, so one that is not written, or not read
        // back, returns as the default and fails the comparison. A new field belongs in this list
        // too.
        AppSettings settings;
        settings.accent = AccentChoice::orange;
        settings.appearance = AppearanceMode::system;
        // The lowest offset allowed, which the clamping on reading has to leave as it is.
        settings.epgOffsetMinutes = -720;
        settings.timeZoneID = QStringLiteral("Europe/Zurich");
        settings.bufferSeconds = 1.5;
        settings.aspect = AspectMode::fill;
        settings.resumeLastChannelOnLaunch = true;
        settings.autoRefresh = false;
        settings.autoPlayNextEpisode = false;
        settings.topShelfEnabled = false;
        // One group name contains a colon itself, so the text must not be cut at its last colon.
        // The second key has an empty list, which has to survive as an entry.
        settings.lockedGroups = { { QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"),
                                      { QStringLiteral("live:Sport"), QStringLiteral("movie:Horror: Alt") } },
            { QStringLiteral("00000000-0000-0000-0000-000000000001"), {} } };
        settings.showsChannelNames = false;
        settings.tileSize = TileSize::large;
        // Normalized beforehand because reading normalizes: a list of two would come back with
        // nine sections and not be equal.
        settings.homeOrder = HomeSection::normalizedOrder({ HomeSection::series, HomeSection::hero });
        // Given with onAir first, yet expected in the JSON with hero first: hidden sections are
        // written in declaration order, so the same choice gives the same text.
        settings.hiddenHomeSections = { HomeSection::onAir, HomeSection::hero };

        const QJsonObject object = written(settings);
        QCOMPARE(object.value(QStringLiteral("hiddenHomeSections")), QJsonValue(QJsonArray { "hero", "onAir" }));
        QCOMPARE(object.value(QStringLiteral("timeZoneID")).toString(), QStringLiteral("Europe/Zurich"));
        // Goes through serialized text and not just the object, so the pretty format and the
        // parser are covered as well.
        QCOMPARE(read(Json::serialize(object, Json::Format::pretty)), settings);

        AppSettings reordered = settings;
        // The same two groups in the other order make the settings unequal: lock lists compare as
        // lists, not as sets.
        reordered.lockedGroups[QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")]
            = { QStringLiteral("movie:Horror: Alt"), QStringLiteral("live:Sport") };
        QVERIFY(reordered != settings);
        AppSettings notANumber = settings;
        notANumber.bufferSeconds = std::numeric_limits<double>::quiet_NaN();
        // Equality follows the rules for floating point numbers, so settings holding NaN differ
        // even from themselves.
        QVERIFY(notANumber != notANumber);
    }

    void nonFiniteBufferIsRefused()
    {
        AppSettings settings;
        // JSON has no notation for infinity, so writing has to fail and not store something that
        // cannot be read back.
        settings.bufferSeconds = std::numeric_limits<double>::infinity();
        try {
            written(settings);
            // Reached only if nothing was thrown; without it the test would pass when the writer
            // accepts the value.
            QFAIL("written");
        } catch (const JsonError &error) {
            QCOMPARE(error.errorCase(), JsonError::Case::invalidValue);
            // The path names the field, so a caller can tell which value stopped the writing.
            QCOMPARE(error.codingPath(), QStringList { "bufferSeconds" });
        }
    }

    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<AppSettings>("expected");
        const AppSettings defaults;
        QTest::newRow("unknown keys") << QByteArray(R"({"volume": 3, "accentColor": 1})") << defaults;
        // Null counts as a missing key, even for fields that refuse a wrong type: a null accent is
        // fine, the number 3 is an error in failingKeys_data.
        QTest::newRow("nulls keep defaults")
            << QByteArray(R"({"accent": null, "appearance": null, "epgOffsetMinutes": null, "timeZoneID": null,
                "bufferSeconds": null, "aspect": null, "autoRefresh": null, "lockedGroups": null, "tileSize": null,
                "homeOrder": null, "hiddenHomeSections": null})")
            << defaults;
        QTest::newRow("tile size unknown") << QByteArray(R"({"tileSize": "huge"})") << defaults;
        // Tile size is the most lenient of the enums: a wrong type gives the default just as an
        // unknown text does.
        QTest::newRow("tile size number") << QByteArray(R"({"tileSize": 2})") << defaults;
        QTest::newRow("tile size large") << QByteArray(R"({"tileSize": "large"})")
                                         << changed([](AppSettings &s) { s.tileSize = TileSize::large; });
        // Unknown text becomes the default mono, as fromStoredText has it.
        QTest::newRow("accent unknown") << QByteArray(R"({"accent": "gold"})") << defaults;
        QTest::newRow("accent red") << QByteArray(R"({"accent": "red"})")
                                    << changed([](AppSettings &s) { s.accent = AccentChoice::red; });
        QTest::newRow("appearance light") << QByteArray(R"({"appearance": "light"})")
                                          << changed([](AppSettings &s) { s.appearance = AppearanceMode::light; });
        // The unknown banner and the second favorites are dropped, then the rest is filled in as
        // normalizedOrder does.
        QTest::newRow("home order repeats and unknowns")
            << QByteArray(R"({"homeOrder": ["favorites", "banner", "favorites"]})") << changed([](AppSettings &s) {
                   s.homeOrder = { HomeSection::favorites, HomeSection::hero, HomeSection::continueWatching,
                       HomeSection::onAir, HomeSection::lastChannel, HomeSection::folders, HomeSection::categories,
                       HomeSection::movies, HomeSection::series };
               });
        QTest::newRow("home order a single string") << QByteArray(R"({"homeOrder": "favorites"})") << defaults;
        // One entry that is not a string discards the whole list: series does not move to the
        // front, and the default order stays.
        QTest::newRow("home order with a number") << QByteArray(R"({"homeOrder": ["series", 1]})") << defaults;
        QTest::newRow("home order empty") << QByteArray(R"({"homeOrder": []})") << defaults;
        // With banner dropped the list is empty, and an empty list normalizes to the full default
        // order.
        QTest::newRow("home order unknowns only") << QByteArray(R"({"homeOrder": ["banner"]})") << defaults;
        // Unknown and repeated entries go here too, but nothing is filled in: missing sections are
        // simply not hidden.
        QTest::newRow("hidden sections") << QByteArray(R"({"hiddenHomeSections": ["hero", "banner", "hero"]})")
                                         << changed(
                                                [](AppSettings &s) { s.hiddenHomeSections = { HomeSection::hero }; });
        // A wrong shape gives the default, as with the home order, and no error.
        QTest::newRow("hidden sections an object")
            << QByteArray(R"({"hiddenHomeSections": {"hero": true}})") << defaults;
        QTest::newRow("offset in range") << QByteArray(R"({"epgOffsetMinutes": -90})")
                                         << changed([](AppSettings &s) { s.epgOffsetMinutes = -90; });
        // Out of range is clamped and not refused: 5000 becomes 720.
        QTest::newRow("offset above range")
            << QByteArray(R"({"epgOffsetMinutes": 5000})") << changed([](AppSettings &s) { s.epgOffsetMinutes = 720; });
        // The smallest 64-bit integer: it has to be read at full width before the clamp, since a
        // narrower type could wrap to a value inside the range.
        QTest::newRow("offset far below range") << QByteArray(R"({"epgOffsetMinutes": -9223372036854775808})")
                                                << changed([](AppSettings &s) { s.epgOffsetMinutes = -720; });
        // Zero and negative lengths go back to the default of 4; they are not raised to the
        // smallest choice.
        QTest::newRow("buffer zero") << QByteArray(R"({"bufferSeconds": 0})") << defaults;
        QTest::newRow("buffer negative") << QByteArray(R"({"bufferSeconds": -8})") << defaults;
        QTest::newRow("buffer integer") << QByteArray(R"({"bufferSeconds": 8})")
                                        << changed([](AppSettings &s) { s.bufferSeconds = 8; });
        QTest::newRow("buffer off the choices")
            << QByteArray(R"({"bufferSeconds": 2.5})") << changed([](AppSettings &s) { s.bufferSeconds = 2.5; });
        // The ID is stored unchecked, so a zone this system lacks is not lost; timeZone() deals
        // with it at use.
        QTest::newRow("time zone") << QByteArray(R"({"timeZoneID": "Nowhere/Atlantis"})")
                                   << changed(
                                          [](AppSettings &s) { s.timeZoneID = QStringLiteral("Nowhere/Atlantis"); });
        QTest::newRow("flags") << QByteArray(R"({"resumeLastChannelOnLaunch": true, "topShelfEnabled": false,
                                                  "showsChannelNames": false})")
                               << changed([](AppSettings &s) {
                                      // Each flag is set against its default, since a flag that
                                      // was ignored would otherwise go unnoticed.
                                      s.resumeLastChannelOnLaunch = true;
                                      s.topShelfEnabled = false;
                                      s.showsChannelNames = false;
                                  });
        // The keys are taken as they are, here a single letter, and an empty list stays an entry.
        QTest::newRow("lock lists") << QByteArray(R"({"lockedGroups": {"A": ["live:Sport", "live:Adult"], "B": []}})")
                                    << changed([](AppSettings &s) {
                                           s.lockedGroups = { { "A", { "live:Sport", "live:Adult" } }, { "B", {} } };
                                       });
    }

    void tolerantReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(AppSettings, expected);
        // Compares whole settings, so a row also shows that the other fields kept their defaults.
        QCOMPARE(read(json), expected);
    }

    void failingKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("path");
        // Leniency towards accent covers unknown text only; a value of another type is an error.
        QTest::newRow("accent number") << QByteArray(R"({"accent": 3})") << QStringList { "accent" };
        // Unlike accent and tile size, appearance has no fallback for unknown text, and a capital
        // letter already makes it unknown.
        QTest::newRow("appearance unknown") << QByteArray(R"({"appearance": "sepia"})") << QStringList { "appearance" };
        QTest::newRow("appearance upper case")
            << QByteArray(R"({"appearance": "Dark"})") << QStringList { "appearance" };
        // A fraction is neither rounded nor cut off, and digits in quotes are not converted.
        QTest::newRow("offset fraction") << QByteArray(R"({"epgOffsetMinutes": 1.5})")
                                         << QStringList { "epgOffsetMinutes" };
        QTest::newRow("offset text") << QByteArray(R"({"epgOffsetMinutes": "30"})")
                                     << QStringList { "epgOffsetMinutes" };
        QTest::newRow("time zone number") << QByteArray(R"({"timeZoneID": 1})") << QStringList { "timeZoneID" };
        QTest::newRow("buffer text") << QByteArray(R"({"bufferSeconds": "8"})") << QStringList { "bufferSeconds" };
        QTest::newRow("aspect unknown") << QByteArray(R"({"aspect": "stretch"})") << QStringList { "aspect" };
        // Flags take true and false alone: neither "yes" nor 1 stands for true.
        QTest::newRow("flag text") << QByteArray(R"({"autoRefresh": "yes"})") << QStringList { "autoRefresh" };
        QTest::newRow("flag number") << QByteArray(R"({"autoPlayNextEpisode": 1})")
                                     << QStringList { "autoPlayNextEpisode" };
        QTest::newRow("lock lists an array") << QByteArray(R"({"lockedGroups": []})") << QStringList { "lockedGroups" };
        // Errors inside the lock lists carry the key of the list as a second step of the path.
        QTest::newRow("lock list a string")
            << QByteArray(R"({"lockedGroups": {"A": "live:Sport"}})") << QStringList { "lockedGroups", "A" };
        // The index counts from zero, so the number in second place is "Index 1". Here a wrong
        // entry is an error, where in the home order it only discards the list.
        QTest::newRow("lock list with a number") << QByteArray(R"({"lockedGroups": {"A": ["live:Sport", 1]}})")
                                                 << QStringList { "lockedGroups", "A", "Index 1" };
        // Keys are read in field order: the first failing one is reported.
        QTest::newRow("first failure wins")
            << QByteArray(R"({"showsChannelNames": 0, "appearance": 0})") << QStringList { "appearance" };
    }

    void failingKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, path);
        try {
            read(json);
            // Keeps a row from passing when reading accepts its input.
            QFAIL("read succeeded");
        } catch (const JsonError &error) {
            // Only the path is compared, not the kind of error, so wrong types and unknown texts
            // share one table.
            QCOMPARE(error.codingPath(), path);
        }
    }

    void notAnObject()
    {
        QVERIFY_THROWS_EXCEPTION(JsonError, read("[]"));
        // The same refusal by the other way in, where a plain value has to be turned into an
        // object reader first.
        QVERIFY_THROWS_EXCEPTION(JsonError, AppSettings::readJson(Json::ValueReader(QJsonValue(3)).toObject()));
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
