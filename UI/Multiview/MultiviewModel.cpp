#include "UI/Multiview/MultiviewModel.h"

#include "Core/Runtime/LiveTVError.h"
#include "Network/Addresses/StreamURLResolver.h"

QString MultiviewModel::layoutKey()
{
    return QStringLiteral("multiview.layout");
}

QString MultiviewModel::limitMessage()
{
    return tr("Es sind höchstens %1 Bilder gleichzeitig möglich.").arg(kMaxSlots);
}

QString MultiviewModel::duplicateMessage()
{
    return tr("Dieser Sender läuft schon im Multiview.");
}

ReconnectPolicy MultiviewModel::reconnectPolicy()
{
    return ReconnectPolicy::standard();
}

MultiviewModel::MultiviewModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore, MakeEngine makeEngine,
    std::shared_ptr<Clock> clock, UserDefaults defaults, QObject *parent)
    : QObject(parent)
    , m_slotModel(new MultiviewSlotList(this))
    , m_layout(MultiviewLayout::fromRawValue(defaults.text(layoutKey())).value_or(MultiviewLayout::grid))
    , m_profile(std::move(profile))
    , m_credentialStore(std::move(credentialStore))
    , m_makeEngine(std::move(makeEngine))
    , m_clock(std::move(clock))
    , m_defaults(std::move(defaults))
{ }

MultiviewModel::~MultiviewModel()
{
    for (const Slot &slot : std::as_const(m_slots))
        slot.playback->stop();
}

void MultiviewModel::setLayout(MultiviewLayout layout)
{
    const bool changed = layout != m_layout;
    m_layout = layout;
    m_defaults.setText(layoutKey(), layout.rawValue());
    if (changed)
        Q_EMIT layoutChanged();
}

void MultiviewModel::setReplacingSlotID(const std::optional<QUuid> &id)
{
    if (id == m_replacingSlotID)
        return;
    m_replacingSlotID = id;
    Q_EMIT replacingSlotIDChanged();
}

void MultiviewModel::setReplacingSlotIDValue(const QUuid &id)
{
    setReplacingSlotID(id.isNull() ? std::nullopt : std::optional(id));
}

void MultiviewModel::setPickingChannel(bool picking)
{
    if (picking == m_isPickingChannel)
        return;
    m_isPickingChannel = picking;
    Q_EMIT isPickingChannelChanged();
}

int MultiviewModel::audioSlotIndex() const
{
    if (!m_audioSlotID)
        return 0;
    return int(std::max<qsizetype>(0, indexOf(*m_audioSlotID)));
}

void MultiviewModel::present(std::optional<Channel> channel)
{
    // The live player stops its stream before the pictures start theirs.
    if (m_onWillPresent)
        m_onWillPresent();
    setPresented(true);
    if (channel)
        add(std::move(*channel));
}

bool MultiviewModel::canAdd() const
{
    return m_slots.size() < kMaxSlots;
}

bool MultiviewModel::add(Channel channel)
{
    if (!canAdd()) {
        setMessage(limitMessage());
        return false;
    }
    if (isShownElsewhere(channel, std::nullopt)) {
        setMessage(duplicateMessage());
        return false;
    }
    setMessage(std::nullopt);
    Slot slot;
    slot.id = QUuid::createUuid();
    slot.channel = channel;
    slot.engine = m_makeEngine();
    slot.playback = std::make_shared<PlaybackController>(slot.engine, reconnectPolicy(), m_clock, 0);
    m_slots.append(slot);
    m_slotModel->append(rowOf(slot));
    Q_EMIT slotsChanged();
    // The first picture gets the sound; later ones join muted.
    if (!m_audioSlotID)
        setAudioSlotID(slot.id);
    applyAudio();
    slot.playback->playURL(liveResolver(std::move(channel)));
    return true;
}

void MultiviewModel::replace(QUuid slotID, Channel channel)
{
    const qsizetype index = indexOf(slotID);
    if (index < 0)
        return;
    // The slot being replaced may show the channel already: that only restarts it.
    if (isShownElsewhere(channel, slotID)) {
        setMessage(duplicateMessage());
        return;
    }
    setMessage(std::nullopt);
    m_slots[index].channel = channel;
    m_slotModel->replaceAt(int(index), rowOf(m_slots.at(index)));
    Q_EMIT slotsChanged();
    m_slots.at(index).playback->playURL(liveResolver(std::move(channel)));
}

void MultiviewModel::remove(QUuid slotID)
{
    const qsizetype index = indexOf(slotID);
    if (index < 0)
        return;
    const Slot removed = m_slots.at(index);
    removed.playback->stop();
    m_slots.removeAt(index);
    m_slotModel->removeAt(int(index));
    Q_EMIT slotsChanged();
    if (m_audioSlotID == removed.id)
        setAudioSlotID(m_slots.isEmpty() ? std::nullopt : std::optional(m_slots.first().id));
    // Also lifts the cap of a picture that now runs alone.
    applyAudio();
}

void MultiviewModel::selectAudio(QUuid slotID)
{
    if (indexOf(slotID) < 0)
        return;
    setAudioSlotID(slotID);
    applyAudio();
}

void MultiviewModel::applyAudio()
{
    for (const Slot &slot : std::as_const(m_slots)) {
        const bool hasSound = m_audioSlotID == slot.id;
        slot.engine->setMuted(!hasSound);
        slot.engine->setMaxBitRate(hasSound || m_slots.size() == 1 ? 0 : kMutedBitRate);
    }
}

void MultiviewModel::dismiss()
{
    for (const Slot &slot : std::as_const(m_slots))
        slot.playback->stop();
    if (!m_slots.isEmpty()) {
        m_slots.clear();
        m_slotModel->clear();
        Q_EMIT slotsChanged();
    }
    setAudioSlotID(std::nullopt);
    setMessage(std::nullopt);
    setPresented(false);
    setPickingChannel(false);
    setReplacingSlotID(std::nullopt);
}

void MultiviewModel::clearMessage()
{
    setMessage(std::nullopt);
}

PlaybackController::UrlSource MultiviewModel::liveResolver(Channel channel) const
{
    // Nothing is cached: every reconnect reads the credentials again.
    return [store = m_credentialStore, profileID = m_profile.id, channel = std::move(channel)] {
        const std::optional<SourceCredentials> credentials = store->loadCredentials(profileID);
        if (!credentials)
            throw LiveTVError::missingCredentials();
        return StreamURLResolver::liveURL(channel, *credentials, false);
    };
}

MultiviewSlotList::Row MultiviewModel::rowOf(const Slot &slot)
{
    MultiviewSlotList::Row row;
    row.id = slot.id;
    row.channelID = slot.channel.id;
    row.channelName = slot.channel.name;
    row.logoURL = slot.channel.logoURL ? slot.channel.logoURL->text() : QString();
    row.engine = slot.engine.get();
    row.playback = slot.playback.get();
    return row;
}

qsizetype MultiviewModel::indexOf(const QUuid &slotID) const
{
    for (qsizetype index = 0; index < m_slots.size(); ++index) {
        if (m_slots.at(index).id == slotID)
            return index;
    }
    return -1;
}

bool MultiviewModel::isShownElsewhere(const Channel &channel, const std::optional<QUuid> &except) const
{
    return std::any_of(m_slots.cbegin(), m_slots.cend(),
        [&](const Slot &slot) { return slot.id != except && slot.channel.id == channel.id; });
}

void MultiviewModel::setAudioSlotID(const std::optional<QUuid> &id)
{
    if (id == m_audioSlotID)
        return;
    m_audioSlotID = id;
    m_slotModel->setAudioSlotID(id);
    Q_EMIT audioSlotIDChanged();
}

void MultiviewModel::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void MultiviewModel::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}
