/*
 * Plays as many live streams at once as the multiview has slots, through real engines fed by a
 * local HTTP server, and checks that one of them alone is unmuted. The channels go into the model,
 * whose factory pairs a platform engine with a VLC engine, and the test then reaches through each
 * slot to the VLC half to attach a sink, count frames and read the mute flag. The model has to be
 * filled before the sinks are attached, because the engines come into being with their slots.
 */
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Multiview/MultiviewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RecordBuilders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVideoSink>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5e4d3c2b-1a09-4f8e-8d7c-6b5a49382716}"));

// libvlc with a silent audio output: the sound slot is told apart by its mute flag.
std::shared_ptr<VLCInstance> testInstance()
{
    // Created on first use and then shared by all the engines of the test, until the program ends.
    static std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    return instance;
}

QByteArray media(const QString &name)
{
    // The macro has to expand to a string literal, since it is joined with the folder name at
    // compile time.
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test media %s", qPrintable(name));
    return file.readAll();
}

// The cast is unchecked and relies on the factory below, which passes the VLC engine second, as
// the fallback.
VLCEngine *vlcOf(const MultiviewModel::Slot &slot)
{
    return static_cast<VLCEngine *>(slot.engine->fallback());
}

} // namespace

// Four pictures on real engines, from loopback live streams, as the multiview screen shows them.
class MultiviewPlaybackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fourChannelsPlayTogetherWithOneSound()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray live = media(QStringLiteral("live.ts"));
        QList<Channel> channels;
        for (int number = 1; number <= MultiviewModel::kMaxSlots; ++number) {
            const QString path = QStringLiteral("/live/%1.ts").arg(number);
            // All paths serve the same bytes. A chunked answer states no total length, as with a
            // live stream.
            server.route(path, LoopbackHttpServer::Response { .body = live, .chunked = true });
            Channel channel = playlistChannel(server.address(path));
            // Own ids and own addresses make these different channels, so that the model does not
            // refuse them as duplicates.
            channel.id = QStringLiteral("live-%1").arg(number);
            channels << channel;
        }
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(remotePlaylist(), kProfileID);
        QTemporaryDir folder;
        MultiviewModel model(
            Profile { kProfileID, QStringLiteral("Liste"), ProfileKind::m3u, std::nullopt }, credentials,
            std::make_shared<FakeCatalogRepository>(),
            [] {
                // The order matters: the first engine is the primary and the second the fallback,
                // which vlcOf() depends on.
                return std::make_shared<HybridPlaybackEngine>(std::make_unique<AVPlayerEngine>(),
                    std::make_unique<VLCEngine>(testInstance(), Clock::system()), nullptr);
            },
            Clock::system(), UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));

        // Owns the sinks, since attach() gets a plain pointer. Holding them by pointer also keeps
        // their addresses fixed while the vector grows.
        std::vector<std::unique_ptr<QVideoSink>> sinks;
        // The first channel opens the screen and so gets the sound. The others join it one by one,
        // and none may be refused.
        model.present(channels.first());
        for (const Channel &channel : channels.mid(1))
            QVERIFY(model.add(channel));
        for (const MultiviewModel::Slot &slot : model.slotList()) {
            sinks.push_back(std::make_unique<QVideoSink>());
            vlcOf(slot)->attach(sinks.back().get());
        }

        // The playing status alone is not enough. Each slot must also have delivered a frame,
        // which proves that a picture was really decoded.
        auto allPlaying = [&model] {
            for (const MultiviewModel::Slot &slot : model.slotList()) {
                if (slot.playback->status().kind() != PlaybackControllerStatus::Case::playing
                    || vlcOf(slot)->deliveredFrames() == 0)
                    return false;
            }
            return true;
        };
        // Runs the event loop while waiting and returns as soon as the condition holds, so the 20
        // seconds are spent only on failure.
        QVERIFY(QTest::qWaitFor(allPlaying, 20000));

        QCOMPARE(model.slotList().size(), MultiviewModel::kMaxSlots);
        for (const MultiviewModel::Slot &slot : model.slotList()) {
            const bool hasSound = model.audioSlotID() == slot.id;
            // The streams have to be running on VLC, otherwise the mute flags read from it would
            // say nothing about what is heard. The flag is compared on both levels, to show that
            // the hybrid passes it on to the engine in use.
            QCOMPARE(slot.engine->backend(), HybridPlaybackEngine::Backend::fallback);
            QCOMPARE(vlcOf(slot)->isMuted(), !hasSound);
            QCOMPARE(slot.engine->isMuted(), !hasSound);
        }
        QCOMPARE(model.audioSlotID(), std::optional(model.slotList().first().id));

        // The sound moves to another picture on the running engines.
        model.selectAudio(model.slotList().at(2).id);
        // Read without waiting, so the flags have to change within selectAudio() itself.
        QVERIFY(vlcOf(model.slotList().first())->isMuted());
        QVERIFY(!vlcOf(model.slotList().at(2))->isMuted());

        // Empties the slots while the sinks and the server still exist.
        model.dismiss();
        QVERIFY(model.slotList().isEmpty());
    }
};

QTEST_MAIN(MultiviewPlaybackTest)
#include "MultiviewPlaybackTest.moc"
