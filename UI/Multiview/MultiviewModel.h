#pragma once

#include "Core/Contracts/CredentialStore.h"
#include "Core/Records/Channel.h"
#include "Core/Records/MultiviewLayout.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/UserDefaults.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Multiview/MultiviewSlotList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// Up to four live channels side by side, one of them with sound. Each picture ("slot") owns its
// own engine and controller, so the streams run independently of each other and of the live
// player. Only the slot with the sound plays unmuted and uncapped; while two or more pictures run
// the others are muted and capped at 2.5 Mbit/s, so that four streams fit one connection.
//
// No two slots show the same channel; a refusal (limit reached, channel already shown) is one
// message that the next successful add or replace clears. The chosen layout lives in the user
// defaults and survives dismissal and restarts. Main thread only; every operation is synchronous.
class MultiviewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile session makes the multiview.")
    Q_PROPERTY(int slotCount READ slotCount NOTIFY slotsChanged)
    Q_PROPERTY(MultiviewSlotList *slots READ slotModel CONSTANT)
    Q_PROPERTY(QUuid audioSlotID READ audioSlotIDValue NOTIFY audioSlotIDChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY messageChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(MultiviewLayout layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(
        QUuid replacingSlotID READ replacingSlotIDValue WRITE setReplacingSlotIDValue NOTIFY replacingSlotIDChanged)
    Q_PROPERTY(bool isPickingChannel READ isPickingChannel WRITE setPickingChannel NOTIFY isPickingChannelChanged)

public:
    // One running picture. Its engine and controller are made with it and dropped with it.
    struct Slot
    {
        QUuid id;
        // The only field that changes, by replace().
        Channel channel;
        std::shared_ptr<HybridPlaybackEngine> engine;
        std::shared_ptr<PlaybackController> playback;
    };

    using MakeEngine = std::function<std::shared_ptr<HybridPlaybackEngine>()>;

    static constexpr int kMaxSlots = 4;
    // Peak bit rate of a muted picture while two or more run, bits per second.
    static constexpr double kMutedBitRate = 2'500'000;
    // The user-defaults key of the chosen layout.
    static QString layoutKey();
    static QString limitMessage();
    static QString duplicateMessage();
    // What every slot's controller uses: two reconnects after 6 s and 12 s, a stall after 20 s,
    // attempts forgotten after 30 s.
    static ReconnectPolicy reconnectPolicy();

    // clock drives the slots' controllers; defaults holds the layout.
    MultiviewModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore, MakeEngine makeEngine,
        std::shared_ptr<Clock> clock = Clock::system(), UserDefaults defaults = UserDefaults::standard(),
        QObject *parent = nullptr);
    ~MultiviewModel() override;

    const QList<Slot> &slotList() const { return m_slots; }
    // The slots for the screen's tiles.
    MultiviewSlotList *slotModel() const { return m_slotModel; }
    int slotCount() const { return int(m_slots.size()); }
    const std::optional<QUuid> &audioSlotID() const { return m_audioSlotID; }
    QUuid audioSlotIDValue() const { return m_audioSlotID.value_or(QUuid()); }
    const std::optional<QString> &message() const { return m_message; }
    QString messageText() const { return m_message.value_or(QString()); }
    bool isPresented() const { return m_isPresented; }
    MultiviewLayout layout() const { return m_layout; }
    // Stored in the user defaults on every assignment, also of the layout already chosen.
    void setLayout(MultiviewLayout layout);
    const std::optional<QUuid> &replacingSlotID() const { return m_replacingSlotID; }
    void setReplacingSlotID(const std::optional<QUuid> &id);
    QUuid replacingSlotIDValue() const { return m_replacingSlotID.value_or(QUuid()); }
    void setReplacingSlotIDValue(const QUuid &id);
    bool isPickingChannel() const { return m_isPickingChannel; }
    void setPickingChannel(bool picking);
    // Run at the start of every present(); the profile session closes the other players with it.
    void setOnWillPresent(std::function<void()> action) { m_onWillPresent = std::move(action); }

    // The index of the slot with the sound; 0 without one. The screen emphasises it.
    Q_INVOKABLE int audioSlotIndex() const;

    void present(std::optional<Channel> channel = std::nullopt);
    Q_INVOKABLE void presentEmpty() { present(); }
    bool canAdd() const;
    // False, with a message, when four pictures run or the channel already runs.
    bool add(Channel channel);
    // Unknown ids are ignored; a channel another slot shows is refused with a message.
    void replace(QUuid slotID, Channel channel);
    Q_INVOKABLE void remove(QUuid slotID);
    Q_INVOKABLE void selectAudio(QUuid slotID);
    void applyAudio();
    // Stops every picture and resets everything but the layout.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void clearMessage();

    // What a slot's controller plays, read anew at every start and reconnect.
    PlaybackController::UrlSource liveResolver(Channel channel) const;

Q_SIGNALS:
    void slotsChanged();
    void audioSlotIDChanged();
    void messageChanged();
    void isPresentedChanged();
    void layoutChanged();
    void replacingSlotIDChanged();
    void isPickingChannelChanged();

private:
    static MultiviewSlotList::Row rowOf(const Slot &slot);
    qsizetype indexOf(const QUuid &slotID) const;
    bool isShownElsewhere(const Channel &channel, const std::optional<QUuid> &except) const;
    void setAudioSlotID(const std::optional<QUuid> &id);
    void setMessage(const std::optional<QString> &message);
    void setPresented(bool presented);

    QList<Slot> m_slots;
    MultiviewSlotList *m_slotModel;
    std::optional<QUuid> m_audioSlotID;
    std::optional<QString> m_message;
    bool m_isPresented = false;
    MultiviewLayout m_layout;
    std::optional<QUuid> m_replacingSlotID;
    bool m_isPickingChannel = false;
    std::function<void()> m_onWillPresent;
    const Profile m_profile;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const MakeEngine m_makeEngine;
    const std::shared_ptr<Clock> m_clock;
    const UserDefaults m_defaults;
};
