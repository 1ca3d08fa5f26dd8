/*
 * Tests the channel tile at two levels: its text and style helpers called directly as C++ objects,
 * and the QML tile loaded into a scene and driven with keys, pointer and drops. The direct tests
 * feed in values and compare the initials, font size, progress and artwork size that come back.
 * The scene tests find items by object name and read their properties, waiting where a change is
 * animated. Drag tests share one QML row that records what each drop reports, and the last test
 * passes those reports to an organization model and reads the resulting order back through a
 * second one.
 */
#include "Core/Records/Channel.h"
#include "Core/Records/Profile.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/ChannelTileStyle.h"
#include "UI/Shared/ChannelTileText.h"
#include "UI/Shared/DragReorder.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/UserDataStores.h"
#include "tests/support/screens/ScreenScene.h"

#include <QDropEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

// A row of tiles over one list's ids, reporting what a drop did through `dropped` and `moves`.
const QByteArray kRow = "import QtQuick\n"
                        "import Ondivo.Shared\n"
                        "Item {\n"
                        "    id: root\n"
                        "    required property var channelIDs\n"
                        "    property string dropped: ''\n"
                        "    property string moves: ''\n"
                        "    signal moveReported(int source, int destination)\n"
                        "    DragReorder { id: order; ids: root.channelIDs }\n"
                        "    Row {\n"
                        "        x: 30; y: 30; spacing: 24\n"
                        "        Repeater {\n"
                        "            model: root.channelIDs\n"
                        "            delegate: ChannelTile {\n"
                        "                required property string modelData\n"
                        "                objectName: 'tile-' + modelData\n"
                        "                channelID: modelData\n"
                        "                name: modelData\n"
                        "                reorder: order\n"
                        "                onChannelDropped: dragged => root.dropped += dragged + '>' + channelID + ' '\n"
                        "                onChannelMoved: (source, destination) => {\n"
                        "                    root.moves += source + ':' + destination + ' ';\n"
                        "                    root.moveReported(source, destination);\n"
                        "                }\n"
                        "            }\n"
                        "        }\n"
                        "    }\n"
                        "}\n";

// The organization model is not part of the row: the row reports, the test hands on.
QByteArray rowQml()
{
    // Tiles in this row append to the strings on the root with a trailing space, so dropping a
    // onto b in a, b, c leaves 'a>b ' in `dropped` and '0:2 ' in `moves`. Expected values in the
    // data tables carry that space too. One DragReorder is shared by the tiles and takes its ids
    // from the same list as the repeater, which keeps row indexes and tiles in step.
    return kRow;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus `_data`. Test bodies build their own objects and scenes as locals, so no test relies
// on what another one left behind.
class ChannelTileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialsTakeTheFirstCharactersOfTwoWords_data()
    {
        // The rows pin down what counts as a word: letters and digits belong to it, while spaces,
        // hyphens, underscores, punctuation and emoji end it. The result is upper-cased.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << QStringLiteral("Kanal Eins") << QStringLiteral("KE");
        // The third word is ignored: S from 'Sport', 1 from '1', nothing from 'HD'.
        QTest::newRow("digits are word characters") << QStringLiteral("Sport 1 HD") << QStringLiteral("S1");
        QTest::newRow("leading digit") << QStringLiteral("9kino") << QStringLiteral("9");
        QTest::newRow("hyphen separates") << QStringLiteral("nord-kultur") << QStringLiteral("NK");
        QTest::newRow("one word") << QStringLiteral("kino") << QStringLiteral("K");
        // A name without any word character still needs something to show, so it falls back to
        // 'TV', as does the punctuation row below.
        QTest::newRow("empty") << QString() << QStringLiteral("TV");
        QTest::newRow("punctuation only") << QStringLiteral("-- !? --") << QStringLiteral("TV");
        QTest::newRow("cyrillic") << QStringLiteral("Первый канал") << QStringLiteral("ПК");
        QTest::newRow("greek") << QStringLiteral("ελληνική τηλεόραση") << QStringLiteral("ΕΤ");
        QTest::newRow("japanese") << QStringLiteral("日本 テレビ") << QStringLiteral("日テ");
        // This script has no upper case, so the first letters of both words come through
        // unchanged.
        QTest::newRow("arabic") << QStringLiteral("قناة الجزيرة") << QStringLiteral("قا");
        // The second expected letter is the Cyrillic one that merely looks like a Latin P.
        // Retyping it on a Latin keyboard would make the row fail.
        QTest::newRow("latin and cyrillic") << QStringLiteral("TV Россия") << QStringLiteral("TР");
        // A letter with a combining accent stays one character.
        QTest::newRow("combining mark") << QStringLiteral("c\u0327a va") << QStringLiteral("C\u0327V");
        // A letter outside the basic plane is one character, not two halves.
        QTest::newRow("astral letter") << QStringLiteral("\U0001D400bc d") << QStringLiteral("\U0001D400D");
        QTest::newRow("emoji separates") << QStringLiteral("📺Kino Plus") << QStringLiteral("KP");
        // Upper-casing can lengthen the text: the sharp s becomes SS, so two initials give three
        // characters. Code that reserves room for two would cut this short.
        QTest::newRow("full upper-casing") << QStringLiteral("ßport eins") << QStringLiteral("SSE");
        QTest::newRow("underscore separates") << QStringLiteral("arte_hd") << QStringLiteral("AH");
    }
    void initialsTakeTheFirstCharactersOfTwoWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(ChannelTileText::initials(name), initials);
    }

    void initialsTakeTheLargestSizeThatFitsTheirBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("box");
        // A positive value is the exact pixel size wanted. With -1 the size depends on the metrics
        // of the installed font, so the test checks the properties of the result instead of a
        // number.
        QTest::addColumn<int>("expected");
        // The artwork of a regular tile: its initials box and a third and a sixth of its height.
        QTest::newRow("two letters fit at the largest") << QStringLiteral("KE") << QSizeF(126.7, 67.3) << 34;
        QTest::newRow("wide text shrinks") << QStringLiteral("WWWWW") << QSizeF(126.7, 67.3) << -1;
        QTest::newRow("low box shrinks") << QStringLiteral("KE") << QSizeF(126.7, 30) << -1;
        // Even 17 is too tall for a box of 4 by 4. The lower bound is returned anyway, so a caller
        // can get a size that does not fit.
        QTest::newRow("nothing fits: the smallest") << QStringLiteral("KE") << QSizeF(4, 4) << 17;
        // An item can ask before layout has given it a size. Zero by zero is therefore not treated
        // as a box in which nothing fits, which would give 17, but yields the upper bound 34.
        QTest::newRow("box not yet sized: the largest") << QStringLiteral("KE") << QSizeF(0, 0) << 34;
    }
    void initialsTakeTheLargestSizeThatFitsTheirBox()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, box);
        QFETCH(int, expected);
        // The function under test and the check below must measure the same family, otherwise
        // their metrics would not agree. The default font is one that exists wherever the test
        // runs.
        const QString family = QFont().family();
        const int size
            = ChannelTileText::fittingPixelSize(text, family, QFont::Medium, 34, 17, box.width(), box.height());
        // Measures independently of the code under test, with the same family, weight and pixel
        // size. Both the advance width of the text and the line height have to stay within the
        // box.
        const auto fits = [&](int pixelSize) {
            QFont font(family);
            font.setWeight(QFont::Medium);
            font.setPixelSize(pixelSize);
            const QFontMetricsF metrics(font);
            return metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height();
        };
        if (expected > 0) {
            QCOMPARE(size, expected);
        } else {
            // The strict bounds show that the text really shrank and did not just land on the
            // fallback of 17. They also keep `size + 1` within the permitted range for the last
            // check.
            QVERIFY2(size > 17 && size < 34, qPrintable(QString::number(size)));
            QVERIFY(fits(size));
            // Fitting alone would also hold for a needlessly small size. That one pixel more no
            // longer fits proves the result is the largest possible.
            QVERIFY(!fits(size + 1));
        }
        // Asked again, the answer is the same.
        QCOMPARE(
            ChannelTileText::fittingPixelSize(text, family, QFont::Medium, 34, 17, box.width(), box.height()), size);
    }

    void eachTextChangesWithItsOwnInputsOnly()
    {
        ChannelTileText text;
        // The spies are attached before the first setter runs and are never cleared, so the counts
        // below are running totals and not the changes of a single step.
        QSignalSpy naming(&text, &ChannelTileText::namingChanged);
        QSignalSpy programme(&text, &ChannelTileText::programmeChanged);
        QSignalSpy progress(&text, &ChannelTileText::progressChanged);
        // Order of the counts: naming, programme, progress. `{ 2, 0, 1 }` therefore reads as two
        // naming changes, no programme change and one progress change.
        const auto counts = [&] { return QList<qsizetype> { naming.size(), programme.size(), progress.size() }; };
        // The clock moves the progress alone.
        text.setNow(1000);
        // The progress signal fires although no programme is set yet.
        QCOMPARE(counts(), (QList<qsizetype> { 0, 0, 1 }));
        text.setName(QStringLiteral("Kanal Eins"));
        text.setNumber(7);
        // Name and number each raise the naming signal once, since the caption is built from both.
        QCOMPARE(counts(), (QList<qsizetype> { 2, 0, 1 }));
        // The caption separates number and name with two spaces; the accessible name tested
        // further down uses one.
        QCOMPARE(text.caption(), QStringLiteral("7  Kanal Eins"));
        QCOMPARE(text.initials(), QStringLiteral("KE"));
        // A programme brings its title and its progress.
        text.setHasProgramme(true);
        text.setProgrammeTitle(QStringLiteral("Tagesschau"));
        // The two setters together add two programme changes but one progress change, because a
        // title has no bearing on how far the programme has run.
        QCOMPARE(counts(), (QList<qsizetype> { 2, 2, 2 }));
        text.setProgrammeStart(500);
        text.setProgrammeStop(1500);
        // Start and stop each add one progress change and leave the title texts alone.
        QCOMPARE(counts(), (QList<qsizetype> { 2, 2, 4 }));
        // (1000 - 500) / (1500 - 500) gives 0.5.
        QCOMPARE(text.progress(), 0.5);
        // The same values again change nothing.
        text.setName(QStringLiteral("Kanal Eins"));
        text.setHasProgramme(true);
        text.setNow(1000);
        // Setters compare before they emit. Without that, bindings that set the same value again
        // would make the dependent texts update for nothing.
        QCOMPARE(counts(), (QList<qsizetype> { 2, 2, 4 }));
    }

    void artworkSizeFollowsTheTileSize_data()
    {
        // The size travels as a plain int because the style's setter takes one; the static
        // function needs the cast back to the enum.
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("artwork");
        // The heights follow 16:9, rounded to the nearest pixel: 141 * 9 / 16 is 79.3 and becomes
        // 79, 176 gives exactly 99, and 220 gives 123.75, which becomes 124.
        QTest::newRow("compact") << int(TileSize::compact) << QSize(141, 79);
        QTest::newRow("regular") << int(TileSize::regular) << QSize(176, 99);
        QTest::newRow("large") << int(TileSize::large) << QSize(220, 124);
    }
    void artworkSizeFollowsTheTileSize()
    {
        QFETCH(int, size);
        QFETCH(QSize, artwork);
        QCOMPARE(ChannelTileStyle::artworkSize(TileSize::Value(size)), artwork);
        ChannelTileStyle style;
        // A new style shows names by default; the tests that need the focus caption have to switch
        // this off.
        QVERIFY(style.showsNames());
        style.setSize(size);
        // The properties that QML binds to must give the same numbers as the static function, so
        // both are held against one expected value.
        QCOMPARE(QSize(style.artworkWidth(), style.artworkHeight()), artwork);
    }

    void progressOfTheProgrammeOnAir_data()
    {
        QTest::addColumn<bool>("hasProgramme");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("stop");
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("progress");
        // -1 marks that there is no progress to show and stays distinct from 0, which means the
        // programme has just begun. The times are valid here but must be ignored.
        QTest::newRow("no programme") << false << 1000.0 << 2000.0 << 1500.0 << -1.0;
        QTest::newRow("at its start") << true << 1000.0 << 2000.0 << 1000.0 << 0.0;
        QTest::newRow("half way") << true << 1000.0 << 2000.0 << 1500.0 << 0.5;
        // The raw ratio would be (2600 - 1000) / 1000 = 1.6; it is capped at 1 so that a bar
        // cannot run past its end.
        QTest::newRow("after its end") << true << 1000.0 << 2000.0 << 2600.0 << 1.0;
        // A programme of no length would divide by zero. It counts as not started and gives 0.
        QTest::newRow("stop not after start") << true << 2000.0 << 2000.0 << 2000.0 << 0.0;
    }
    void progressOfTheProgrammeOnAir()
    {
        QFETCH(bool, hasProgramme);
        QFETCH(double, start);
        QFETCH(double, stop);
        QFETCH(double, now);
        QFETCH(double, progress);
        ChannelTileText text;
        text.setHasProgramme(hasProgramme);
        text.setProgrammeStart(start);
        text.setProgrammeStop(stop);
        text.setNow(now);
        // Read after the four inputs are set; between the setters the object passes through
        // half-filled states, such as a start of 1000 with no stop yet.
        QCOMPARE(text.progress(), progress);
    }

    void captionAndAccessibilityUseTheShownName_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("programme");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("band");
        QTest::newRow("own name and number") << 7 << QStringLiteral("Tagesschau") << QStringLiteral("7  Kanal Eins")
                                             << QStringLiteral("7 Kanal Eins") << QStringLiteral("Tagesschau") << true;
        // A number of 0 means the channel has none and is left out of the caption. With nothing on
        // air the detail line holds a single space, while the accessible value stays empty.
        QTest::newRow("no number, nothing on air") << 0 << QString() << QStringLiteral("Kanal Eins")
                                                   << QStringLiteral("Kanal Eins") << QStringLiteral(" ") << false;
    }
    void captionAndAccessibilityUseTheShownName()
    {
        QFETCH(int, number);
        QFETCH(QString, programme);
        QFETCH(QString, caption);
        QFETCH(QString, accessibleName);
        QFETCH(QString, detail);
        QFETCH(bool, band);
        ScreenScene scene;
        // The caller passes the own name; the provider's ("Das Erste") reaches the tile nowhere.
        QQuickItem *tile = scene.load(QStringLiteral("Ondivo.Shared"), QStringLiteral("ChannelTile"),
            { { QStringLiteral("name"), QStringLiteral("Kanal Eins") }, { QStringLiteral("number"), number },
                { QStringLiteral("hasProgramme"), !programme.isEmpty() },
                { QStringLiteral("programmeTitle"), programme }, { QStringLiteral("programmeStart"), 1000.0 },
                { QStringLiteral("programmeStop"), 2000.0 }, { QStringLiteral("now"), 1250.0 } });
        // A QML error leaves no tile to test, so the collected errors become the failure message
        // and the test stops before the pointer is used.
        QVERIFY2(tile, qPrintable(scene.errors()));
        QCOMPARE(scene.find(QStringLiteral("caption"))->property("text").toString(), caption);
        QCOMPARE(scene.find(QStringLiteral("detail"))->property("text").toString(), detail);
        // The tile exposes its text helper as a property. Reading it checks the accessible texts,
        // which no visible item in this test shows.
        auto *texts = tile->property("texts").value<ChannelTileText *>();
        QVERIFY(texts);
        QCOMPARE(texts->accessibleName(), accessibleName);
        QCOMPARE(texts->accessibleValue(), programme);
        QCOMPARE(texts->initials(), QStringLiteral("KE"));
        QCOMPARE(scene.find(QStringLiteral("initials"))->property("text").toString(), QStringLiteral("KE"));
        // The band follows whether a programme is on air: the first row has one at a quarter of
        // its run (1250 between 1000 and 2000), the second has none.
        QCOMPARE(scene.find(QStringLiteral("progressBand"))->isVisible(), band);
        QCOMPARE(scene.find(QStringLiteral("captionBlock"))->isVisible(), true);
        // No style was passed, so the tile uses the regular size.
        QCOMPARE(scene.find(QStringLiteral("artwork"))->size(), QSizeF(176, 99));
        // With the name under the artwork there is no capsule to show it in.
        QCOMPARE(scene.find(QStringLiteral("focusCaption")), nullptr);
    }

    void withoutNamesTheNameShowsOnFocus()
    {
        // The style outlives the scene that binds it.
        ChannelTileStyle style;
        ScreenScene scene;
        // Both settings are made before the scene loads, so the tile starts out in this state and
        // no transition is under way when the first checks run.
        style.setShowsNames(false);
        style.setSize(int(TileSize::large));
        QQuickItem *tile = scene.load(QStringLiteral("Ondivo.Shared"), QStringLiteral("ChannelTile"),
            { { QStringLiteral("name"), QStringLiteral("Kanal Eins") }, { QStringLiteral("number"), 7 },
                { QStringLiteral("style"), QVariant::fromValue<QObject *>(&style) } });
        QVERIFY2(tile, qPrintable(scene.errors()));
        QCOMPARE(scene.find(QStringLiteral("captionBlock"))->isVisible(), false);
        QCOMPARE(scene.find(QStringLiteral("artwork"))->size(), QSizeF(220, 124));
        QQuickItem *focusCaption = scene.find(QStringLiteral("focusCaption"));
        // The caption exists from the start but stays hidden until the tile has focus.
        QCOMPARE(focusCaption->isVisible(), false);

        scene.press(Qt::Key_Tab);
        QTRY_VERIFY(tile->hasActiveFocus());
        // Opacity and scale are animated, so the final values are waited for; a direct comparison
        // could catch them half way.
        QTRY_COMPARE(focusCaption->opacity(), 1.0);
        QTRY_COMPARE(scene.find(QStringLiteral("artwork"))->scale(), 1.04);
        // An empty capsule could reach full opacity too, so its content is checked as well.
        QCOMPARE(focusCaption->findChildren<QObject *>().isEmpty(), false);
    }

    // The pointer lifts the tile a little less than focus does and shows the name; leaving lowers
    // it again. Following the pointer takes no button: a click still activates the tile.
    void thePointerLiftsTheTileAndItsClickStillActivates()
    {
        ChannelTileStyle style;
        ScreenScene scene;
        style.setShowsNames(false);
        // Initial properties go to the root object, so the style is declared there as a required
        // property and bound to the tile inside. The second item gives the pointer a place to go
        // that is clear of the tile.
        QQuickItem *root = scene.loadQml("import QtQuick\n"
                                         "import Ondivo.Shared\n"
                                         "Item {\n"
                                         "    id: root\n"
                                         "    required property ChannelTileStyle tileStyle\n"
                                         "    property int activations: 0\n"
                                         "    ChannelTile { objectName: 'tile'; x: 40; y: 40; name: 'Kanal Eins'; "
                                         "style: root.tileStyle; onActivated: root.activations += 1 }\n"
                                         "    Item { objectName: 'elsewhere'; x: 400; y: 300; width: 20; height: 20 }\n"
                                         "}\n",
            { { QStringLiteral("tileStyle"), QVariant::fromValue<QObject *>(&style) } });
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *artwork = scene.find(QStringLiteral("artwork"));
        QQuickItem *shadow = scene.find(QStringLiteral("artworkShadow"));
        QQuickItem *caption = scene.find(QStringLiteral("focusCaption"));
        // Confirms the resting state, so that the later 1.0 can be put down to the pointer.
        QCOMPARE(shadow->opacity(), 0.0);

        scene.hover(artwork);
        // 1.03 is the hover scale, against 1.04 for focus in the test above.
        QTRY_COMPARE(artwork->scale(), 1.03);
        QTRY_COMPARE(shadow->opacity(), 1.0);
        QTRY_COMPARE(caption->opacity(), 1.0);
        // The repeater and its five layers.
        QCOMPARE(shadow->childItems().size(), 6);

        scene.hover(scene.find(QStringLiteral("elsewhere")));
        // The pointer must leave fully before the click: the scale, the shadow and the caption
        // each return to rest.
        QTRY_COMPARE(artwork->scale(), 1.0);
        QTRY_COMPARE(shadow->opacity(), 0.0);
        QTRY_COMPARE(caption->isVisible(), false);

        scene.click(artwork);
        // Exactly one activation, so hovering in and out earlier did not count and the click did
        // not fire twice.
        QTRY_COMPARE(root->property("activations").toInt(), 1);
    }

    // With reduced motion focus still shows the caption and the shadow, at once, but never scales.
    void withReducedMotionFocusNeverScales()
    {
        ChannelTileStyle style;
        style.setShowsNames(false);
        ScreenScene scene;
        // Reduced motion is switched on once the scene is complete and before any key is pressed,
        // so the change of focus already happens under it.
        QQuickItem *root = scene.loadQml("import QtQuick\n"
                                         "import Ondivo.Theme\n"
                                         "import Ondivo.Shared\n"
                                         "Item {\n"
                                         "    id: root\n"
                                         "    required property ChannelTileStyle tileStyle\n"
                                         "    Component.onCompleted: Theme.reduceMotion = true\n"
                                         "    ChannelTile { objectName: 'tile'; x: 20; y: 20; name: 'Kanal Eins'; "
                                         "style: root.tileStyle }\n"
                                         "}\n",
            { { QStringLiteral("tileStyle"), QVariant::fromValue<QObject *>(&style) } });
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *tile = scene.find(QStringLiteral("tile"));
        scene.press(Qt::Key_Tab);
        QTRY_VERIFY(tile->hasActiveFocus());
        // These comparisons deliberately do not wait. With an animation still running the opacity
        // would be below 1.0 here, so passing shows that the change was immediate.
        QCOMPARE(scene.find(QStringLiteral("focusCaption"))->opacity(), 1.0);
        QCOMPARE(scene.find(QStringLiteral("artworkShadow"))->opacity(), 1.0);
        // Ordinary focus would take this to 1.04.
        QCOMPARE(scene.find(QStringLiteral("artwork"))->scale(), 1.0);
    }

    void keysActivateAndOpenTheMenu()
    {
        ScreenScene scene;
        QQuickItem *root = scene.loadQml("import QtQuick\n"
                                         "import Ondivo.Shared\n"
                                         "Item {\n"
                                         "    property int activations: 0\n"
                                         "    ChannelTile {\n"
                                         "        objectName: 'tile'\n"
                                         "        x: 20; y: 20\n"
                                         "        name: 'Kanal Eins'\n"
                                         "        menu: ContextMenu {\n"
                                         "            objectName: 'menu'\n"
                                         "            ContextMenuItem { text: 'Eins' }\n"
                                         "        }\n"
                                         "        onActivated: parent.activations += 1\n"
                                         "    }\n"
                                         "}\n");
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *tile = scene.find(QStringLiteral("tile"));
        scene.press(Qt::Key_Tab);
        QTRY_VERIFY(tile->hasActiveFocus());
        scene.press(Qt::Key_Return);
        scene.press(Qt::Key_Space);
        // Return and Space activate once each, which makes two.
        QTRY_COMPARE(root->property("activations").toInt(), 2);

        // Fetched as a plain QObject, since its state is read through the properties `opened` and
        // `visible`.
        QObject *menu = scene.findObject(QStringLiteral("menu"));
        QVERIFY(menu);
        scene.press(Qt::Key_Menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Closed, the menu hands the focus back to the tile.
        scene.press(Qt::Key_Escape);
        // Wait until the menu is gone before checking focus. It also makes the second opening
        // meaningful: a menu that was still open would satisfy the last check without Shift+F10
        // doing anything.
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_VERIFY(tile->hasActiveFocus());
        scene.press(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->property("opened").toBool());
    }

    // Drops onto tile b of the row a, b, c: only a channel of the list other than b counts.
    void dropsCountOnlyForOtherChannelsOfTheList_data()
    {
        QTest::addColumn<QString>("text");
        // True in each row: the tile accepts the text drop even when it then reports nothing.
        // Whether a drop was accepted therefore says nothing about whether the order changes.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("moves");
        // The destination is an insertion position counted before the dragged channel is taken
        // out. Moving a (0) onto b (1) gives 2, the place behind b, and results in b, a, c.
        QTest::newRow("payload of a") << QStringLiteral("ch.zuvo.ondivo.channel:a") << true << QStringLiteral("a>b ")
                                      << QStringLiteral("0:2 ");
        // Towards the start the destination is the target's own index: c (2) dropped onto b (1)
        // gives 1 and results in a, c, b.
        QTest::newRow("payload of c") << QStringLiteral("ch.zuvo.ondivo.channel:c") << true << QStringLiteral("c>b ")
                                      << QStringLiteral("2:1 ");
        // A bare id is not enough. The prefix tells a dragged channel from any other text that
        // happens to match an id.
        QTest::newRow("without prefix") << QStringLiteral("a") << true << QString() << QString();
        QTest::newRow("prefix not at the start")
            << QStringLiteral(" ch.zuvo.ondivo.channel:a") << true << QString() << QString();
        QTest::newRow("itself") << QStringLiteral("ch.zuvo.ondivo.channel:b") << true << QString() << QString();
        QTest::newRow("unknown id") << QStringLiteral("ch.zuvo.ondivo.channel:x") << true << QString() << QString();
        // The prefix alone leaves an empty id, which is not in the list and is treated like an
        // unknown one.
        QTest::newRow("empty id") << QStringLiteral("ch.zuvo.ondivo.channel:") << true << QString() << QString();
    }
    void dropsCountOnlyForOtherChannelsOfTheList()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, dropped);
        QFETCH(QString, moves);
        ScreenScene scene;
        QQuickItem *root = scene.loadQml(rowQml(),
            { { QStringLiteral("channelIDs"),
                QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } } });
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *target = scene.find(QStringLiteral("tile-b"));
        QVERIFY(target);
        // The drop has to be delivered before the two strings are read, since they are filled by
        // the handlers it triggers.
        QCOMPARE(scene.dropText(target, text), taken);
        QCOMPARE(root->property("dropped").toString(), dropped);
        QCOMPARE(root->property("moves").toString(), moves);
    }

    void theDropIndicatorShowsWhileADragIsOver()
    {
        ScreenScene scene;
        QQuickItem *root = scene.loadQml(
            rowQml(), { { QStringLiteral("channelIDs"), QStringList { QStringLiteral("a"), QStringLiteral("b") } } });
        QVERIFY2(root, qPrintable(scene.errors()));
        QQuickItem *target = scene.find(QStringLiteral("tile-b"));
        auto *indicator = target->findChild<QQuickItem *>(QStringLiteral("dropIndicator"));
        QVERIFY(indicator);
        QCOMPARE(indicator->opacity(), 0.0);
        // The event keeps a pointer to this data and does not own it, so it has to live as long as
        // the events that use it.
        QMimeData data;
        data.setText(QStringLiteral("ch.zuvo.ondivo.channel:a"));
        // The horizontal middle of the tile and 20 pixels below its top edge, converted to scene
        // coordinates because the event is sent to the window and not to the tile.
        const QPoint point = target->mapToScene(QPointF(target->width() / 2, 20)).toPoint();
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.window(), &enter);
        QTRY_COMPARE(indicator->opacity(), 1.0);
        QCOMPARE(indicator->x(), -14.0);
        // As tall as the artwork of a regular tile, 99, so it does not reach down beside the
        // caption.
        QCOMPARE(indicator->size(), QSizeF(4, 99));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(scene.window(), &leave);
        QTRY_COMPARE(indicator->opacity(), 0.0);

        // Something else than text is not considered at all.
        QMimeData picture;
        picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QDragEnterEvent other(point, Qt::MoveAction, &picture, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.window(), &other);
        // Left unaccepted, the event tells the sender that a drop is not possible here.
        QVERIFY(!other.isAccepted());
        QCOMPARE(indicator->opacity(), 0.0);
    }

    // Drags in the row a, b, c, d, e, handed to the organization model as the row reports them,
    // end in the store.
    void reorderingEndsInTheStore_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("order");
        // Position 5 is one past the last index and means the end of the list.
        QTest::newRow("first to last") << QStringLiteral("a") << QStringLiteral("e") << QStringLiteral("0:5 ")
                                       << QStringLiteral("bcdea");
        QTest::newRow("last to first") << QStringLiteral("e") << QStringLiteral("a") << QStringLiteral("4:0 ")
                                       << QStringLiteral("eabcd");
        // A drop onto itself reports no move, so the store is never asked to change anything.
        QTest::newRow("onto itself") << QStringLiteral("c") << QStringLiteral("c") << QString()
                                     << QStringLiteral("abcde");
        // b (1) onto c (2) gives 3, the position before d, and so a, c, b, d, e. A destination of
        // 2 would be the position right behind b and leave the order as it was.
        QTest::newRow("one step towards the end")
            << QStringLiteral("b") << QStringLiteral("c") << QStringLiteral("1:3 ") << QStringLiteral("acbde");
        // The reverse drag ends in the same order: c is inserted at 1, before b.
        QTest::newRow("one step towards the start")
            << QStringLiteral("c") << QStringLiteral("b") << QStringLiteral("2:1 ") << QStringLiteral("acbde");
    }
    void reorderingEndsInTheStore()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, moves);
        QFETCH(QString, order);
        // Created first so that it also hears messages raised while the stores, the model and the
        // scene are set up.
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>();
        UserDataStores stores(clock);
        Profile profile;
        profile.id = QUuid::createUuid();
        profile.name = QStringLiteral("Zuhause");
        // Store calls return tasks; waiting for each one keeps the setup in order, with the
        // profile saved before channels are imported under its id.
        awaitTask(stores.profiles->addProfile(profile));
        const QStringList ids { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
            QStringLiteral("e") };
        QList<Channel> channels;
        for (const QString &id : ids)
            channels.append(RecordBuilders::channel(id, QStringLiteral("Sport")));
        auto catalog = std::make_shared<FakeCatalogRepository>();
        awaitTask(catalog->importChannels(profile.id, FakeStreams::of(channels)));
        OrganizationModel organization(profile, stores.organization, catalog);
        // The model has to be loaded before its revision is read and rows are moved.
        awaitTask(organization.reload());

        ScreenScene scene(QSize(1280, 400));
        // Wide enough for the row: taking the 176 pixels of a regular artwork as tile width, five
        // tiles and four gaps of 24 starting at 30 end at 1006. A tile outside the window could
        // not receive a drop.
        QQuickItem *root = scene.loadQml(rowQml(), { { QStringLiteral("channelIDs"), ids } });
        QVERIFY2(root, qPrintable(scene.errors()));
        // The signal is declared in QML, so there is no C++ member to point to and the string form
        // is needed.
        QSignalSpy reported(root, SIGNAL(moveReported(int, int)));
        QVERIFY(scene.dropText(scene.find(QStringLiteral("tile-") + target), DragReorder::channelPrefix() + dragged));
        QCOMPARE(root->property("moves").toString(), moves);

        // Taken before the moves are handed on, otherwise a fast change could already be included
        // and the wait below would never end successfully.
        const qint64 revision = organization.revision();
        // Each recorded emission is a list of arguments, here source and destination. The ids are
        // passed along because both numbers are positions in the list as it was shown.
        for (const QList<QVariant> &move : std::as_const(reported))
            organization.moveChannelRows(ids, { move[0].toInt() }, move[1].toInt());
        // The move finishes later, and the higher revision signals that it is done. After a drop
        // onto itself nothing was reported and the revision stays put, so waiting would run into
        // the timeout.
        if (!reported.isEmpty())
            QTRY_VERIFY(organization.revision() > revision);

        // A second model on the same store knows nothing of the first one's memory, so the order
        // it returns must have been saved.
        OrganizationModel reread(profile, stores.organization, catalog);
        awaitTask(reread.reload());
        // One-letter ids joined together make the order readable as a word, such as 'bcdea' after
        // a was moved to the end.
        QString shown;
        for (const Channel &channel : reread.orderedChannels(channels))
            shown += channel.id;
        QCOMPARE(shown, order);
        // An unexpected Qt or QML message fails the test even when the order is right.
        QCOMPARE(warnings.messages(), QStringList());
    }
};

// Supplies `main` with the application object that the scenes and fonts need. The generated moc
// file is included below it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(ChannelTileTest)
#include "ChannelTileTest.moc"
