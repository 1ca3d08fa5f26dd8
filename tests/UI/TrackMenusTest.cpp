/*
 * Checks how track lists become the entries of the audio and subtitle menus, how those entries
 * reach QML, and how seconds become the player's time text. These parts are static functions fed
 * from tables. One test goes further: it puts a fake engine behind the real controls, renders them
 * on white and measures the contrast in the picture.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Player/PlayerTransport.h"
#include "UI/Player/TrackMenuEntries.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QtTest>

using Entry = TrackMenuEntries::Entry;
using Tracks = QList<MediaTrack>;
using Entries = QList<Entry>;

// The tables store their cells by meta type, which is how addColumn() and QFETCH can carry whole
// lists.
Q_DECLARE_METATYPE(Tracks)
Q_DECLARE_METATYPE(Entries)

namespace {

MediaTrack track(int id, const char *name, bool selected = false)
{
    return MediaTrack(id, QString::fromUtf8(name), selected);
}

Entry entry(int id, const char *name, bool checked = false)
{
    return Entry { id, QString::fromUtf8(name), checked };
}

// The entry for no subtitles has no id at all, which keeps it apart from a track with id 0.
Entry off(bool checked)
{
    return Entry { std::nullopt, QStringLiteral("Aus"), checked };
}

} // namespace

// The audio and subtitle menus as the track lists of an engine make them, and the time texts of
// the scrub bar.
class TrackMenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void audioMenu_data()
    {
        QTest::addColumn<Tracks>("tracks");
        QTest::addColumn<Entries>("menu");
        QTest::newRow("none") << Tracks() << Entries();
        // A single track leaves nothing to choose, so the menu is empty and not a list of one.
        QTest::newRow("one track: no menu") << Tracks { track(1, "Deutsch", true) } << Entries();
        QTest::newRow("two, the second chosen") << Tracks { track(1, "Deutsch"), track(2, "English", true) }
                                                << Entries { entry(1, "Deutsch"), entry(2, "English", true) };
        // The audio menu passes negative ids through, and they count towards the two tracks a menu
        // needs. The subtitle menu below drops them.
        QTest::newRow("negative ids stay in the audio menu") << Tracks { track(-1, "Deaktivieren"),
            track(1, "Deutsch", true) } << Entries { entry(-1, "Deaktivieren"), entry(1, "Deutsch", true) };
        QTest::newRow("names verbatim") << Tracks { track(3, "<b>Ton</b> & mehr"), track(4, "  ") }
                                        << Entries { entry(3, "<b>Ton</b> & mehr"), entry(4, "  ") };
    }

    void audioMenu()
    {
        QFETCH(Tracks, tracks);
        QFETCH(Entries, menu);
        QCOMPARE(TrackMenuEntries::audioMenu(tracks), menu);
    }

    void subtitleMenu_data()
    {
        QTest::addColumn<Tracks>("tracks");
        QTest::addColumn<Entries>("menu");
        QTest::newRow("none") << Tracks() << Entries();
        // With the negative id dropped no track is left, and then "Aus" is not offered either.
        QTest::newRow("only the engine's off entry") << Tracks { track(-1, "Deaktivieren", true) } << Entries();
        // Id 0 is a real track; the line is drawn below zero. "Aus" is put first and is unchecked
        // because a remaining track is selected.
        QTest::newRow("off entry left out, the chosen track checked") << Tracks { track(-1, "Deaktivieren"),
            track(0, "Deutsch", true) } << Entries { off(false), entry(0, "Deutsch", true) };
        QTest::newRow("nothing chosen: Aus checked") << Tracks { track(0, "Deutsch"), track(1, "English") }
                                                     << Entries { off(true), entry(0, "Deutsch"), entry(1, "English") };
        // The selected entry is dropped with its negative id, so no remaining track is selected
        // and "Aus" takes the check mark.
        QTest::newRow("a chosen off entry does not count") << Tracks { track(-1, "Deaktivieren", true),
            track(2, "Deutsch") } << Entries { off(true), entry(2, "Deutsch") };
    }

    void subtitleMenu()
    {
        QFETCH(Tracks, tracks);
        QFETCH(Entries, menu);
        QCOMPARE(TrackMenuEntries::subtitleMenu(tracks), menu);
    }

    void viewsGetAnIdOfMinusOneForAus()
    {
        // The engine's own off entry has id -1 as well, but it is already gone here. The two
        // entries are "Aus" and the German track, and the -1 checked next comes from the missing
        // id.
        const QVariantList entries = TrackMenuEntries::toVariant(
            TrackMenuEntries::subtitleMenu({ track(-1, "Deaktivieren"), track(0, "Deutsch", true) }));
        QCOMPARE(entries.size(), 2);
        const QVariantMap aus = entries.first().toMap();
        QCOMPARE(aus.value(QStringLiteral("trackID")).toInt(), -1);
        QVERIFY(aus.value(QStringLiteral("isOff")).toBool());
        QVERIFY(!aus.value(QStringLiteral("isChecked")).toBool());
        const QVariantMap german = entries.last().toMap();
        // toInt() also gives 0 for a missing key, so the name checked next is what proves that
        // this is the track.
        QCOMPARE(german.value(QStringLiteral("trackID")).toInt(), 0);
        QCOMPARE(german.value(QStringLiteral("name")).toString(), QStringLiteral("Deutsch"));
        QVERIFY(german.value(QStringLiteral("isChecked")).toBool());
        QVERIFY(!german.value(QStringLiteral("isOff")).toBool());
    }

    // The corner menus lie straight on the picture, without the bottom bar's gradient: on a white
    // picture the white symbol still reads, on the players' dark glass, in either appearance.
    void theCornerMenusReadOnABrightPicture_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << true;
        QTest::newRow("dark") << false;
    }
    void theCornerMenusReadOnABrightPicture()
    {
        QFETCH(bool, light);
        auto clock = std::make_shared<ManualClock>();
        auto primary = std::make_unique<FakePlaybackEngine>(clock);
        // Two audio tracks are the least that make a menu; with one there would be no button to
        // measure. The second list, for subtitles, stays empty.
        primary->setMediaTracks({ track(1, "Deutsch", true), track(2, "English") }, {});
        auto engine = std::make_shared<HybridPlaybackEngine>(std::move(primary), nullptr, nullptr);
        // The track lists have to be fetched before the scene loads, so that the controls find
        // them when they are created.
        awaitTask(engine->refreshTracks());
        ScreenScene scene;
        scene.setAppearance(light ? AppearanceMode::light : AppearanceMode::dark);
        // The white rectangle plays the part of a bright picture. Its engine property is required,
        // so loading fails unless the engine is passed along. QML gets a plain pointer; the shared
        // pointer is declared before the scene and therefore outlives it.
        QQuickItem *root = scene.loadQml(R"(
import QtQuick
import Ondivo.Player
Rectangle {
    id: picture
    required property PlaybackEngine engine
    color: "white"
    PlayerTransport {
        id: transport
        engine: picture.engine
    }
    SurfaceControls {
        anchors.fill: parent
        transport: transport
        tracksOnly: true
    }
}
)",
            { { QStringLiteral("engine"), QVariant::fromValue<QObject *>(engine.get()) } });
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *audio = scene.find(QStringLiteral("cornerMenus.audio"));
        QVERIFY(audio && ScreenScene::waitFor([audio] { return audio->isVisible(); }));
        // Taken from the rendered picture, so a translucent backing is measured as it looks on
        // white, not by its nominal colour.
        const QColor backing = ScreenScene::capsuleFill(scene.grab(), audio);
        QVERIFY2(ScreenScene::contrast(Qt::white, backing) >= 4.5, qPrintable(backing.name()));
    }

    void timeText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("59.4 rounds down") << 59.4 << QStringLiteral("0:59");
        QTest::newRow("59.5 rounds up") << 59.5 << QStringLiteral("1:00");
        QTest::newRow("just below an hour") << 3599.4 << QStringLiteral("59:59");
        QTest::newRow("3599.5 is an hour") << 3599.5 << QStringLiteral("1:00:00");
        // 3725 = 3600 + 2 * 60 + 5; minutes and seconds are padded once an hour is shown.
        QTest::newRow("3725") << 3725.0 << QStringLiteral("1:02:05");
        QTest::newRow("long film") << 36061.0 << QStringLiteral("10:01:01");
    }

    void timeText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // Needs no transport object or engine, as the function is static.
        QCOMPARE(PlayerTransport::timeText(seconds), text);
    }
};

QTEST_MAIN(TrackMenusTest)
#include "TrackMenusTest.moc"
