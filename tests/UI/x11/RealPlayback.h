#pragma once

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"

#include <QByteArray>
#include <QFile>
#include <QMediaPlayer>
#include <QString>

#include <memory>

// What the tests in a real window play: the test media, through the program's real engine pair.

inline QByteArray testMedia(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test media %s", qPrintable(name));
    return file.readAll();
}

// libvlc without sound beside the platform player, as the program pairs them.
inline std::shared_ptr<HybridPlaybackEngine> realEngine()
{
    static const std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    auto platform = std::make_unique<AVPlayerEngine>();
    QMediaPlayer *player = platform->player();
    return std::make_shared<HybridPlaybackEngine>(
        std::move(platform), std::make_unique<VLCEngine>(instance, Clock::system()), player);
}
