#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Records/Channel.h"
#include "Core/Records/MultiviewLayout.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/UserDefaults.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Multiview/MultiviewSlotList.h"
#include "UI/Shared/ScreenModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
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
// No two slots show the same channel; a refusal (limit reached, channel already shown) is the
// errorMessage, which the next successful add or replace clears. The chosen layout lives in the
// user defaults and survives dismissal and restarts. Main thread only; every operation but the
// look-up of a channel by its id is synchronous.
class MultiviewModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile session makes the multiview.")
    Q_PROPERTY(int slotCount READ slotCount NOTIFY slotsChanged)
    Q_PROPERTY(int maxSlots READ maxSlots CONSTANT)
    Q_PROPERTY(MultiviewSlotList *slots READ slotModel CONSTANT)
    Q_PROPERTY(QUuid audioSlotID READ audioSlotIDValue NOTIFY audioSlotIDChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(MultiviewLayout::Value layout READ layoutValue WRITE setLayoutValue NOTIFY layoutChanged)
    // The layout and the sound slot's position as plain numbers, for views that compare them with
    // MultiviewLayout.Value cases and follow their changes.
    Q_PROPERTY(int layoutCase READ layoutCase NOTIFY layoutChanged)
    Q_PROPERTY(int audioSlotPosition READ audioSlotIndex NOTIFY audioSlotIDChanged)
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
    // catalog finds the channels that views name by id.
    MultiviewModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore,
        std::shared_ptr<CatalogRepository> catalog, MakeEngine makeEngine,
        std::shared_ptr<Clock> clock = Clock::system(), UserDefaults defaults = UserDefaults::standard(),
        QObject *parent = nullptr);
    ~MultiviewModel() override;

    const QList<Slot> &slotList() const { return m_slots; }
    // The slots for the screen's tiles.
    MultiviewSlotList *slotModel() const { return m_slotModel; }
    int slotCount() const { return int(m_slots.size()); }
    static int maxSlots() { return kMaxSlots; }
    const std::optional<QUuid> &audioSlotID() const { return m_audioSlotID; }
    QUuid audioSlotIDValue() const { return m_audioSlotID.value_or(QUuid()); }
    bool isPresented() const { return m_isPresented; }
    MultiviewLayout layout() const { return m_layout; }
    // Stored in the user defaults on every assignment, also of the layout already chosen.
    void setLayout(MultiviewLayout layout);
    MultiviewLayout::Value layoutValue() const { return m_layout.value(); }
    int layoutCase() const { return int(m_layout.value()); }
    void setLayoutValue(MultiviewLayout::Value layout) { setLayout(layout); }
    // What the layout menu calls with a case of MultiviewLayout.Value; anything else is ignored.
    Q_INVOKABLE void chooseLayout(int layout);
    // One rectangle per picture in slot order, the picture with the sound emphasised.
    Q_INVOKABLE QList<QRectF> frames(QSizeF size) const;
    // The rectangle of the picture at index; empty beyond the last.
    Q_INVOKABLE QRectF frameAt(QSizeF size, int index) const;
    const std::optional<QUuid> &replacingSlotID() const { return m_replacingSlotID; }
    void setReplacingSlotID(const std::optional<QUuid> &id);
    QUuid replacingSlotIDValue() const { return m_replacingSlotID.value_or(QUuid()); }
    void setReplacingSlotIDValue(const QUuid &id);
    bool isPickingChannel() const { return m_isPickingChannel; }
    void setPickingChannel(bool picking);
    // Runs every present() around the step that shows the multiview, which it must call: the
    // profile session closes the other players in it and tells of the change of player once.
    using HandOver = std::function<void(const std::function<void()> &show)>;
    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }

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

    // What the screen starts by channel id; a channel the store no longer has is not shown.
    Q_INVOKABLE void presentChannel(const QString &channelID);
    // Adds the channel, or puts it in the slot being replaced; either way the picker closes.
    Q_INVOKABLE void pickChannel(const QString &channelID);
    // Starts the channel again in its slot, as after a failure.
    Q_INVOKABLE void retrySlot(QUuid slotID);

    // What a slot's controller plays, read anew at every start and reconnect.
    PlaybackController::UrlSource liveResolver(Channel channel) const;

Q_SIGNALS:
    void slotsChanged();
    void audioSlotIDChanged();
    void isPresentedChanged();
    void layoutChanged();
    void replacingSlotIDChanged();
    void isPickingChannelChanged();

private:
    static QCoro::Task<> presentByID(QPointer<MultiviewModel> self, QString channelID);
    static QCoro::Task<> pickByID(QPointer<MultiviewModel> self, std::optional<QUuid> slotID, QString channelID);
    void showSlots();
    qsizetype indexOf(const QUuid &slotID) const;
    bool isShownElsewhere(const Channel &channel, const std::optional<QUuid> &except) const;
    void setAudioSlotID(const std::optional<QUuid> &id);
    void setPresented(bool presented);

    QList<Slot> m_slots;
    MultiviewSlotList *m_slotModel;
    std::optional<QUuid> m_audioSlotID;
    bool m_isPresented = false;
    MultiviewLayout m_layout;
    std::optional<QUuid> m_replacingSlotID;
    bool m_isPickingChannel = false;
    HandOver m_handOver;
    const Profile m_profile;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const std::shared_ptr<CatalogRepository> m_catalog;
    const MakeEngine m_makeEngine;
    const std::shared_ptr<Clock> m_clock;
    const UserDefaults m_defaults;
};
