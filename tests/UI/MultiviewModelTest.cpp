/*
 * Drives a multiview model over fake engines and checks what it does to slots, sound, bit rate
 * caps, error messages and the stored layout. A Rig builds the model and hands it an engine
 * factory, so a test can act on the model and then read the plays and stops back from the fakes
 * behind the slots. Credentials, clock and defaults belong to the Rig and outlast a rebuilt model,
 * which lets a test store a value first and then see how a new model reads it. Most outcomes are
 * compared as short texts, with one mark per property. The layout tables at the end need no model
 * and check plain geometry.
 */
#include "UI/Multiview/MultiviewModel.h"

#include "Core/Runtime/LiveTVError.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Makes the optional text usable as a test data column, since addColumn and QFETCH both need a
// registered meta type.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{0f6f7c1e-2a3b-4c5d-9e8f-7a6b5c4d3e2f}"));

// The cast is unchecked. It holds for slots whose engine came from the Rig's factory, which puts a
// fake in the primary place.
FakePlaybackEngine *platformEngine(const MultiviewModel::Slot &slot)
{
    return static_cast<FakePlaybackEngine *>(slot.engine->primary());
}

// A multiview of one portal profile whose engines are hybrids over fakes, with its own defaults
// file.
struct Rig
{
    // Members are built in declaration order, so the folder has to come before the defaults, whose
    // file path is taken from it. The model comes last and is therefore destroyed first, while
    // everything it was given still exists.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    UserDefaults defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
    // Counts the runs of the hand-over callback, one for each time the model asks to come to the
    // front.
    int willPresent = 0;
    // Weak pointers, so that this list keeps no engine alive and expired() tells whether the model
    // has let go of it.
    QList<std::weak_ptr<HybridPlaybackEngine>> engines;
    std::unique_ptr<MultiviewModel> model;

    Rig() { make(); }

    // Can be called again to replace the model with a new one over the same credentials, catalog,
    // clock and defaults. A test that wants stored settings to be read has to write them first and
    // then call this, because the constructor has already built one model. Spies and slot ids
    // taken from the earlier model are of no use afterwards.
    void make()
    {
        credentials->saveCredentials(portal(), kProfileID);
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
        model = std::make_unique<MultiviewModel>(
            profile, credentials, catalog,
            [this] {
                // Both halves are fakes on the shared manual clock, so no media is opened and no
                // real time passes.
                auto engine = std::make_shared<HybridPlaybackEngine>(
                    std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
                engines.append(engine);
                return engine;
            },
            clock, defaults);
        // Counts the request and calls show at once. The tests can therefore check the presented
        // state right after present(), without running an event loop.
        model->setHandOver([this](const std::function<void()> &show) {
            ++willPresent;
            show();
        });
    }

    // Looks the id up in the current list, so the index counts the slots as they stand after the
    // earlier steps. The index has to be in range.
    QUuid idAt(int index) const { return model->slotList().at(index).id; }

    // "<channel>[*][m][c]x<plays>" per slot: * has the sound, m muted, c capped.
    QString state() const
    {
        // Reads the flags from the hybrid engine but the play count from its primary fake. As an
        // example, "1*x1 3mcx2" means that stream 1 has the sound and was started once, while
        // stream 3 is muted and capped and its engine was started twice. A channel without a
        // stream id prints as 0.
        QStringList slots;
        for (const MultiviewModel::Slot &slot : model->slotList()) {
            QString text = QString::number(slot.channel.source.streamID().value_or(0));
            if (model->audioSlotID() == slot.id)
                text += '*';
            if (slot.engine->isMuted())
                text += 'm';
            // A rate of 0 stands for no cap and prints nothing. A rate that is neither 0 nor the
            // muted one prints "?", which no expected text contains, so it fails the comparison.
            if (slot.engine->maxBitRate() == MultiviewModel::kMutedBitRate)
                text += 'c';
            else if (slot.engine->maxBitRate() != 0)
                text += '?';
            text += 'x' + QString::number(platformEngine(slot)->plays().size());
            slots << text;
        }
        return slots.join(' ');
    }
};

} // namespace

class MultiviewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotsKeepOneSoundAndNoChannelTwice_data()
    {
        // Steps: "add <stream>", "remove #<index>", "audio #<index>", "replace #<index> <stream>";
        // "?" in place of an index names no slot.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("added");

        const QString none;
        const QString limit = MultiviewModel::limitMessage();
        const QString duplicate = MultiviewModel::duplicateMessage();
        QTest::newRow("first picture has the sound") << QStringList { "add 1" } << "1*x1" << none << "1";
        QTest::newRow("second joins muted and capped")
            << QStringList { "add 1", "add 2" } << "1*x1 2mcx1" << none << "11";
        // The refused fifth channel leaves the four slots as they were and sets the limit message,
        // hence four ones and a zero.
        QTest::newRow("fifth refused") << QStringList { "add 1", "add 2", "add 3", "add 4", "add 5" }
                                       << "1*x1 2mcx1 3mcx1 4mcx1" << limit << "11110";
        QTest::newRow("same channel refused") << QStringList { "add 1", "add 1" } << "1*x1" << duplicate << "10";
        // The second step sets the duplicate message and the third one clears it, so the message
        // reports on the latest attempt and not on an earlier one.
        QTest::newRow("a good add clears the message")
            << QStringList { "add 1", "add 1", "add 2" } << "1*x1 2mcx1" << none << "101";
        // "audio #2" gives stream 3 the sound and mutes and caps stream 1. Removing stream 3 then
        // hands the sound to the first slot left, which loses its mute and its cap. It still shows
        // x1, so the change is made on the running engine without a restart.
        QTest::newRow("sound moves to the first remaining")
            << QStringList { "add 1", "add 2", "add 3", "audio #2", "remove #2" } << "1*x1 2mcx1" << none << "111";
        // Stream 2 joined muted and capped. Once it is alone it has to have the sound, so both
        // marks disappear.
        QTest::newRow("the one left of two is uncapped")
            << QStringList { "add 1", "add 2", "remove #0" } << "2*x1" << none << "11";
        QTest::newRow("removing a muted one")
            << QStringList { "add 1", "add 2", "remove #1" } << "1*x1" << none << "11";
        QTest::newRow("removing the last") << QStringList { "add 1", "remove #0" } << "" << none << "1";
        QTest::newRow("sound chosen") << QStringList { "add 1", "add 2", "add 3", "audio #2" } << "1mcx1 2mcx1 3*x1"
                                      << none << "111";
        // An id that belongs to no slot is ignored without a message. The replace step must not
        // add stream 3 as a new slot either.
        QTest::newRow("unknown ids change nothing")
            << QStringList { "add 1", "add 2", "audio ?", "remove ?", "replace ? 3" } << "1*x1 2mcx1" << none << "11";
        // The channel is already on screen, but in the very slot being replaced, so this is no
        // duplicate. The play count goes from 1 to 2.
        QTest::newRow("replaced by its own channel restarts")
            << QStringList { "add 1", "add 2", "replace #0 1" } << "1*x2 2mcx1" << none << "11";
        // Stream 2 is shown in the other slot, so the replacement is refused before anything is
        // played and both counts stay at 1.
        QTest::newRow("replaced by another slot's channel")
            << QStringList { "add 1", "add 2", "replace #0 2" } << "1*x1 2mcx1" << duplicate << "11";
        // A count of 2 on the replaced slot shows that the slot keeps its engine and plays the new
        // channel on it. A new engine would start again at 1.
        QTest::newRow("replaced keeps sound and cap")
            << QStringList { "add 1", "add 2", "replace #1 3" } << "1*x1 3mcx2" << none << "11";
        // The digits cover just the two adds. The replace that follows succeeds and clears the
        // message that the second add left.
        QTest::newRow("a good replace clears the message")
            << QStringList { "add 1", "add 1", "replace #0 3" } << "3*x2" << none << "10";
    }

    void slotsKeepOneSoundAndNoChannelTwice()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, state);
        QFETCH(QString, message);
        QFETCH(QString, added);
        Rig rig;
        QString results;
        for (const QString &step : steps) {
            const QStringList parts = step.split(' ');
            // Turns "#2" into the id of the slot at index 2 at the moment of the step. A "?" gives
            // a freshly created id, which matches no slot.
            auto slotID = [&](const QString &index) {
                return index == QLatin1String("?") ? QUuid::createUuid() : rig.idAt(index.mid(1).toInt());
            };
            if (parts.at(0) == QLatin1String("add"))
                results += rig.model->add(portalChannel(parts.at(1).toLongLong())) ? '1' : '0';
            else if (parts.at(0) == QLatin1String("remove"))
                rig.model->remove(slotID(parts.at(1)));
            else if (parts.at(0) == QLatin1String("audio"))
                rig.model->selectAudio(slotID(parts.at(1)));
            else
                rig.model->replace(slotID(parts.at(1)), portalChannel(parts.at(2).toLongLong()));
        }
        QCOMPARE(rig.state(), state);
        QCOMPARE(rig.model->errorMessage(), message);
        QCOMPARE(results, added);
        // Holds after any row: there is a sound slot exactly when there is a slot at all.
        QCOMPARE(rig.model->audioSlotID().has_value(), !rig.model->slotList().isEmpty());
        QVERIFY(rig.model->slotList().size() <= MultiviewModel::kMaxSlots);
    }

    void theSlotListFollowsTheSlots()
    {
        Rig rig;
        MultiviewSlotList *list = rig.model->slotModel();
        // Watches the list during all the changes below and reports a test failure when its
        // signals and its rows disagree, for instance when a row is inserted without being
        // announced.
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Describes the list through its roles alone, as a view would see it. A "?" marks a row
        // whose id or engine differs from the model's slot at the same index, so the expected
        // texts also pin the order of the rows.
        auto rows = [&] {
            QStringList described;
            for (int row = 0; row < list->rowCount(); ++row) {
                const QModelIndex index = list->index(row);
                const auto *engine = index.data(MultiviewSlotList::EngineRole).value<HybridPlaybackEngine *>();
                QString text = index.data(MultiviewSlotList::ChannelIDRole).toString();
                if (index.data(MultiviewSlotList::HasSoundRole).toBool())
                    text += '*';
                if (index.data(MultiviewSlotList::IdRole).toUuid() != rig.idAt(row)
                    || engine != rig.model->slotList().at(row).engine.get())
                    text += '?';
                described << text;
            }
            return described.join(' ');
        };
        rig.model->add(portalChannel(1));
        rig.model->add(portalChannel(2));
        rig.model->add(portalChannel(3));
        QCOMPARE(rows(), QStringLiteral("portal-1* portal-2 portal-3"));
        // Moving the sound changes two rows, the old holder and the new one. The replace then
        // changes the channel of row 2 in place, so the list keeps three rows.
        rig.model->selectAudio(rig.idAt(1));
        rig.model->replace(rig.idAt(2), portalChannel(4));
        QCOMPARE(rows(), QStringLiteral("portal-1 portal-2* portal-4"));
        // Row 1 has the sound at this point, so removing it has to pass the star back to row 0.
        rig.model->remove(rig.idAt(1));
        QCOMPARE(rows(), QStringLiteral("portal-1* portal-4"));
        rig.model->dismiss();
        QCOMPARE(list->rowCount(), 0);
    }

    void eachSlotPlaysItsChannelsAddressFromTheCredentials()
    {
        Rig rig;
        rig.model->add(portalChannel(7));
        // A copy, which stays usable when a later add changes the list.
        const MultiviewModel::Slot slot = rig.model->slotList().first();
        QCOMPARE(platformEngine(slot)->plays().first().url.text(),
            QStringLiteral("http://portal.example:8080/live/anna/geheim/7.m3u8"));
        // A live channel is started without a position.
        QCOMPARE(platformEngine(slot)->plays().first().startPosition, std::nullopt);

        // Without credentials the slot stays and its controller shows why.
        rig.credentials->deleteCredentials(kProfileID);
        // The add still takes effect. The failure belongs to the playback of that one slot, not to
        // the model, so the model's own error stays empty.
        rig.model->add(portalChannel(8));
        QCOMPARE(rig.model->slotList().size(), 2);
        QCOMPARE(rig.model->slotList().last().playback->status(),
            PlaybackControllerStatus::failed(LiveTVError::missingCredentials().userMessage()));
        QVERIFY(!rig.model->hasError());
    }

    void presentingClosesTheOtherPlayersFirst()
    {
        Rig rig;
        QSignalSpy presented(rig.model.get(), &MultiviewModel::isPresentedChanged);
        // Presenting without a channel opens the screen with no slots.
        rig.model->present();
        QCOMPARE(rig.willPresent, 1);
        QVERIFY(rig.model->isPresented());
        QVERIFY(rig.model->slotList().isEmpty());

        // Both calls go through the hand-over, which makes three with the one above. The second
        // channel is refused as a duplicate, and since the screen is already presented the change
        // signal stays at one.
        rig.model->present(portalChannel(1));
        rig.model->present(portalChannel(1));
        QCOMPARE(rig.willPresent, 3);
        QCOMPARE(presented.size(), 1);
        QCOMPARE(rig.state(), QStringLiteral("1*x1"));
        QCOMPARE(rig.model->errorMessage(), MultiviewModel::duplicateMessage());
    }

    void dismissingStopsEveryPictureAndKeepsOnlyTheLayout()
    {
        Rig rig;
        rig.model->setLayout(MultiviewLayout::pip);
        rig.model->present(portalChannel(1));
        rig.model->add(portalChannel(2));
        // Refused on purpose, so that there is an error for dismiss() to clear. The replaced slot
        // and the open picker below are set for the same reason.
        rig.model->add(portalChannel(2));
        rig.model->setReplacingSlotID(rig.idAt(1));
        rig.model->setPickingChannel(true);
        // Plain pointers taken while looping over references, so nothing here holds an engine and
        // the expiry check below tells the truth.
        QList<FakePlaybackEngine *> fakes;
        for (const MultiviewModel::Slot &slot : rig.model->slotList())
            fakes << platformEngine(slot);
        for (FakePlaybackEngine *fake : fakes)
            QCOMPARE(fake->stopCount(), 0);
        // The pointers dangle once the engines are gone, so the list is emptied when the first
        // fake is destroyed. An empty list at the end is thus proof that this fake was deleted.
        QObject::connect(fakes.first(), &QObject::destroyed, [&fakes] { fakes.clear(); });

        rig.model->dismiss();
        QVERIFY(rig.model->slotList().isEmpty());
        QVERIFY(!rig.model->audioSlotID());
        QVERIFY(!rig.model->hasError());
        QVERIFY(!rig.model->isPresented());
        QVERIFY(!rig.model->isPickingChannel());
        QVERIFY(!rig.model->replacingSlotID());
        // The layout is the one thing that survives, because it is a stored choice and not part of
        // the session.
        QCOMPARE(rig.model->layout(), MultiviewLayout(MultiviewLayout::pip));
        // The engines went with their slots, each stopped before.
        for (const std::weak_ptr<HybridPlaybackEngine> &engine : rig.engines)
            QVERIFY(engine.expired());
        QVERIFY(fakes.isEmpty());
    }

    void theLayoutIsReadOnceAndWrittenOnEveryChoice_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<MultiviewLayout>("layout");

        // Each cell has to have exactly the type of its column, which is why the layouts are
        // wrapped here.
        QTest::newRow("nothing stored") << std::optional<QString>() << MultiviewLayout(MultiviewLayout::grid);
        QTest::newRow("pip") << std::optional<QString>(QStringLiteral("pip")) << MultiviewLayout(MultiviewLayout::pip);
        QTest::newRow("stage") << std::optional<QString>(QStringLiteral("stage"))
                               << MultiviewLayout(MultiviewLayout::stage);
        // Stored names are matched by exact case, so "PIP" counts as unknown and falls back to the
        // grid.
        QTest::newRow("capitals") << std::optional<QString>(QStringLiteral("PIP"))
                                  << MultiviewLayout(MultiviewLayout::grid);
        // Differs from the first row: here the key is written with an empty text, while there it
        // is not written at all. Both lead to the grid.
        QTest::newRow("empty") << std::optional<QString>(QString()) << MultiviewLayout(MultiviewLayout::grid);
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("mosaic"))
                                 << MultiviewLayout(MultiviewLayout::grid);
    }

    void theLayoutIsReadOnceAndWrittenOnEveryChoice()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(MultiviewLayout, layout);
        Rig rig;
        if (stored)
            rig.defaults.setText(MultiviewModel::layoutKey(), *stored);
        // The Rig has already built a model before the text was stored, so a second one is needed
        // to read it.
        rig.make();
        QCOMPARE(rig.model->layout(), layout);

        // Choosing the layout already chosen still writes it, without a change signal.
        rig.defaults.remove(MultiviewModel::layoutKey());
        QSignalSpy changes(rig.model.get(), &MultiviewModel::layoutChanged);
        rig.model->setLayout(layout);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(rig.defaults.text(MultiviewModel::layoutKey()), layout.rawValue());
        rig.model->setLayout(MultiviewLayout::focus);
        // The rows of the table load grid, pip or stage, so choosing focus is a real change and
        // gives one signal.
        QCOMPARE(changes.size(), layout == MultiviewLayout::focus ? 0 : 1);
        QCOMPARE(rig.defaults.text(MultiviewModel::layoutKey()), QStringLiteral("focus"));
    }

    void layoutCases()
    {
        QStringList described;
        for (const MultiviewLayout &layout : MultiviewLayout::allCases())
            described << layout.rawValue() + '|' + layout.title() + '|' + layout.symbolName();
        // The first part of each entry is the text written to the defaults. Renaming one would
        // turn a choice stored earlier into an unknown value, which is read as the grid. The order
        // of the cases is checked too.
        QCOMPARE(described,
            (QStringList { QStringLiteral("grid|Raster|square.grid.2x2"),
                QStringLiteral("focus|Fokus|rectangle.leadinghalf.inset.filled"),
                QStringLiteral("stage|Bühne|rectangle.tophalf.inset.filled"),
                QStringLiteral("strip|Reihe|rectangle.split.3x1"), QStringLiteral("pip|Bild in Bild|pip") }));
    }

    // Frames come back in slot order, whichever picture is emphasised, so frame i always belongs
    // to slot i. The expected numbers are written out for one wide, one tall and one square area.
    void framesOfEachLayout_data()
    {
        QTest::addColumn<MultiviewLayout>("layout");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QList<QRectF>>("frames");

        const QSizeF wide(1600, 900);
        const QSizeF tall(900, 1600);
        const QSizeF square(1000, 1000);
        using L = MultiviewLayout;
        QTest::newRow("no picture") << L(L::stage) << wide << 0 << 0 << QList<QRectF> {};
        QTest::newRow("grid 1") << L(L::grid) << wide << 1 << 0 << QList<QRectF> { { 0, 0, 1600, 900 } };
        // A square area is split into columns like a wide one. Only the portrait row below stacks
        // the two pictures.
        QTest::newRow("grid 2 square") << L(L::grid) << square << 2 << 0
                                       << QList<QRectF> { { 0, 0, 500, 1000 }, { 500, 0, 500, 1000 } };
        QTest::newRow("grid 2 portrait") << L(L::grid) << tall << 2 << 0
                                         << QList<QRectF> { { 0, 0, 900, 800 }, { 0, 800, 900, 800 } };
        // The third picture takes the whole lower row. The emphasis on index 2 has no part in
        // this.
        QTest::newRow("grid 3") << L(L::grid) << wide << 3 << 2
                                << QList<QRectF> { { 0, 0, 800, 450 }, { 800, 0, 800, 450 }, { 0, 450, 1600, 450 } };
        // The grid gives out at most four frames, so a fifth picture would get none.
        QTest::newRow("grid 5 has four cells")
            << L(L::grid) << wide << 5 << 0
            << QList<QRectF> { { 0, 0, 800, 450 }, { 800, 0, 800, 450 }, { 0, 450, 800, 450 }, { 800, 450, 800, 450 } };
        QTest::newRow("focus 1") << L(L::focus) << wide << 1 << 0 << QList<QRectF> { { 0, 0, 1600, 900 } };
        // The emphasised slot 1 gets 70% of the width, 1600 * 0.7 = 1120. The other two share the
        // remaining 480 and stand one above the other, each 450 high.
        QTest::newRow("focus wide") << L(L::focus) << wide << 3 << 1
                                    << QList<QRectF> { { 1120, 0, 480, 450 }, { 0, 0, 1120, 900 },
                                           { 1120, 450, 480, 450 } };
        // In a tall area the split runs across the height: 1600 * 0.62 = 992 for the large
        // picture, and 608 for the two side by side below it.
        QTest::newRow("focus tall") << L(L::focus) << tall << 3 << 0
                                    << QList<QRectF> { { 0, 0, 900, 992 }, { 0, 992, 450, 608 },
                                           { 450, 992, 450, 608 } };
        // Index 9 is past the end and is taken as the last slot, so slot 1 gets the large frame.
        QTest::newRow("focus beyond the last")
            << L(L::focus) << wide << 2 << 9 << QList<QRectF> { { 1120, 0, 480, 900 }, { 0, 0, 1120, 900 } };
        // The stage takes 74% of the height, 900 * 0.74 = 666, and the others share the 234 below.
        QTest::newRow("stage wide") << L(L::stage) << wide << 3 << 0
                                    << QList<QRectF> { { 0, 0, 1600, 666 }, { 0, 666, 800, 234 },
                                           { 800, 666, 800, 234 } };
        // In a tall area the stage takes 55%, 1600 * 0.55 = 880. The three others are 300 wide
        // each, and the emphasised slot 2 is skipped when they are lined up.
        QTest::newRow("stage tall") << L(L::stage) << tall << 4 << 2
                                    << QList<QRectF> { { 0, 880, 300, 720 }, { 300, 880, 300, 720 }, { 0, 0, 900, 880 },
                                           { 600, 880, 300, 720 } };
        QTest::newRow("strip wide") << L(L::strip) << wide << 4 << 2
                                    << QList<QRectF> { { 0, 0, 400, 900 }, { 400, 0, 400, 900 }, { 800, 0, 400, 900 },
                                           { 1200, 0, 400, 900 } };
        QTest::newRow("strip tall") << L(L::strip) << tall << 2 << 0
                                    << QList<QRectF> { { 0, 0, 900, 800 }, { 0, 800, 900, 800 } };
        QTest::newRow("pip 1") << L(L::pip) << wide << 1 << 0 << QList<QRectF> { { 0, 0, 1600, 900 } };
        // A small picture is 22% of the width, 352, and 352 * 9 / 16 = 198 high. It sits 36 from
        // the edges, which is 4% of the shorter side: 1600 - 36 - 352 = 1212 and 900 - 36 - 198 =
        // 666. The next one stands above it with a gap of 18, at 666 - 18 - 198 = 450.
        QTest::newRow("pip wide") << L(L::pip) << wide << 3 << 0
                                  << QList<QRectF> { { 0, 0, 1600, 900 }, { 1212, 666, 352, 198 },
                                         { 1212, 450, 352, 198 } };
        // A negative index is taken as slot 0. The margin is 40 and the gap 20, so the small
        // pictures go up in steps of 123.75 + 20 = 143.75.
        QTest::newRow("pip square, negative focus")
            << L(L::pip) << square << 4 << -1
            << QList<QRectF> { { 0, 0, 1000, 1000 }, { 740, 836.25, 220, 123.75 }, { 740, 692.5, 220, 123.75 },
                   { 740, 548.75, 220, 123.75 } };
        // In a tall area a small picture is 40% of the width, 900 * 0.4 = 360. The emphasised slot
        // 1 fills the area and slot 0 becomes the small one.
        QTest::newRow("pip tall, second emphasised")
            << L(L::pip) << tall << 2 << 1
            << QList<QRectF> { { 900 - 36 - 360, 1600 - 36 - 202.5, 360, 202.5 }, { 0, 0, 900, 1600 } };
    }

    void framesOfEachLayout()
    {
        QFETCH(MultiviewLayout, layout);
        QFETCH(QSizeF, size);
        QFETCH(int, count);
        QFETCH(int, focused);
        QFETCH(QList<QRectF>, frames);
        // QRectF compares its coordinates approximately, so rounding in the computed shares does
        // not fail a row.
        QCOMPARE(layout.frames(count, focused, size), frames);
    }
};

// Supplies main() and runs the private slots. The moc include after it is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(MultiviewModelTest)
#include "MultiviewModelTest.moc"
