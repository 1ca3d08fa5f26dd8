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
};

QTEST_GUILESS_MAIN(VLCEngineContractTest)
#include "VLCEngineContractTest.moc"
