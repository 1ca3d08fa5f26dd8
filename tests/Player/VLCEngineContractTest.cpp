#include "Player/VLC/VLCCommandThread.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PlaybackEngineCases.h"

#include <QtTest>

// The cases every engine passes, on a real libvlc player.
class VLCEngineContractTest : public PlaybackEngineCases
{
    Q_OBJECT

protected:
    std::unique_ptr<PlaybackEngine> makeEngine() override
    {
        static const auto instance
            = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
        return std::make_unique<VLCEngine>(instance, std::make_shared<ManualClock>());
    }

private Q_SLOTS:
    // A dropped engine's player is stopped and released on its own thread after the engine is
    // gone; the process must not end under it.
    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, 30000); }
};

QTEST_GUILESS_MAIN(VLCEngineContractTest)
#include "VLCEngineContractTest.moc"
