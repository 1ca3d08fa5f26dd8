/*
 * Holds the pictures that play side by side, each slot with its own engine and playback
 * controller, and lets one slot at a time have the sound. Channels come in directly or by ID
 * through a catalog lookup, then pass through add() or replace(), which refuse duplicates and
 * start the stream. Changes to m_slots or m_audioSlotID must be followed by showSlots(), which
 * rebuilds the rows, and, while slots remain, by applyAudio() when the sound or the number of
 * pictures changes.
 */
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

// The layout starts from the saved raw value; a missing or unknown one gives the grid.
MultiviewModel::MultiviewModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore,
    std::shared_ptr<CatalogRepository> catalog, MakeEngine makeEngine, std::shared_ptr<Clock> clock,
    UserDefaults defaults, QObject *parent)
    : ScreenModel(parent)
    , m_slotModel(new MultiviewSlotList(this))
    , m_layout(MultiviewLayout::fromRawValue(defaults.text(layoutKey())).value_or(MultiviewLayout::grid))
    , m_profile(std::move(profile))
    , m_credentialStore(std::move(credentialStore))
    , m_catalog(std::move(catalog))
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
    // Written even when nothing changed: choosing the grid while it is only the fallback still
    // saves it.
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
    // A null UUID stands for no slot here, so a caller without optionals can clear the choice.
    setReplacingSlotID(id.isNull() ? std::nullopt : std::optional(id));
}

void MultiviewModel::setPickingChannel(bool picking)
{
    if (picking == m_isPickingChannel)
        return;
    m_isPickingChannel = picking;
    Q_EMIT isPickingChannelChanged();
}

void MultiviewModel::chooseLayout(int layout)
{
    // A number that matches no known layout is ignored and the current one stays.
    for (const MultiviewLayout &known : MultiviewLayout::allCases()) {
        if (int(known.value()) == layout) {
            setLayout(known);
            return;
        }
    }
}

QRectF MultiviewModel::frameAt(QSizeF size, int index) const
{
    const QList<QRectF> all = frames(size);
    // An index past the current slots gives an empty rectangle instead of an out-of-range read.
    return index >= 0 && index < all.size() ? all.at(index) : QRectF();
}

QList<QRectF> MultiviewModel::frames(QSizeF size) const
{
    return m_layout.frames(slotCount(), audioSlotIndex(), size);
}

int MultiviewModel::audioSlotIndex() const
{
    if (!m_audioSlotID)
        return 0;
    // An ID that is no longer in the list gives -1 from indexOf(), which becomes 0, so the layout
    // never receives a negative index.
    return int(std::max<qsizetype>(0, indexOf(*m_audioSlotID)));
}

void MultiviewModel::present(std::optional<Channel> channel)
{
    // The live player stops its stream before the pictures start theirs.
    const auto show = [this] { setPresented(true); };
    if (m_handOver)
        m_handOver(show);
    else
        show();
    if (channel)
        add(std::move(*channel));
}

bool MultiviewModel::canAdd() const
{
    return m_slots.size() < kMaxSlots;
}

bool MultiviewModel::add(Channel channel)
{
    // Both refusals come before anything is created, so a rejected channel leaves the slots as
    // they were and only sets the error message.
    if (!canAdd()) {
        setErrorMessage(limitMessage());
        return false;
    }
    if (isShownElsewhere(channel, std::nullopt)) {
        setErrorMessage(duplicateMessage());
        return false;
    }
    clearError();
    Slot slot;
    slot.id = QUuid::createUuid();
    slot.channel = channel;
    slot.engine = m_makeEngine();
    slot.playback = std::make_shared<PlaybackController>(slot.engine, reconnectPolicy(), m_clock, 0);
    // Appended before the sound is assigned, because setAudioSlotID() rebuilds the rows from
    // m_slots.
    m_slots.append(slot);
    // The first picture gets the sound; later ones join muted.
    if (!m_audioSlotID)
        setAudioSlotID(slot.id);
    // Needed from the second picture on, when the sound stays where it is and setAudioSlotID() has
    // not refreshed the rows.
    showSlots();
    Q_EMIT slotsChanged();
    // Runs before playback starts, so a picture that joins muted has its mute and bit rate cap set
    // before its stream is requested.
    applyAudio();
    slot.playback->playURL(liveResolver(std::move(channel)));
    return true;
}

// Swaps only the channel: the slot keeps its ID, engine and controller, and so its position, sound
// and bit rate cap, which is why applyAudio() is not called. An unknown ID does nothing, as when
// the slot was removed during a catalog lookup.
void MultiviewModel::replace(QUuid slotID, Channel channel)
{
    const qsizetype index = indexOf(slotID);
    if (index < 0)
        return;
    // The slot being replaced may show the channel already: that only restarts it.
    if (isShownElsewhere(channel, slotID)) {
        setErrorMessage(duplicateMessage());
        return;
    }
    clearError();
    m_slots[index].channel = channel;
    showSlots();
    Q_EMIT slotsChanged();
    m_slots.at(index).playback->playURL(liveResolver(std::move(channel)));
}

void MultiviewModel::remove(QUuid slotID)
{
    const qsizetype index = indexOf(slotID);
    if (index < 0)
        return;
    // The copy shares ownership of the engine and controller, keeping them alive after removeAt()
    // until showSlots() has replaced the rows built with raw pointers to them.
    const Slot removed = m_slots.at(index);
    removed.playback->stop();
    m_slots.removeAt(index);
    // Sound passes to the first picture left: with A, B and C, removing an audible B gives it to
    // A, and removing an audible A gives it to B. Removing a silent picture leaves it alone, and
    // an empty list clears it.
    if (m_audioSlotID == removed.id)
        setAudioSlotID(m_slots.isEmpty() ? std::nullopt : std::optional(m_slots.first().id));
    showSlots();
    Q_EMIT slotsChanged();
    // Also lifts the cap of a picture that now runs alone.
    applyAudio();
}

void MultiviewModel::selectAudio(QUuid slotID)
{
    if (indexOf(slotID) < 0)
        return;
    // This moves the mark in the rows; the engines change only with applyAudio().
    setAudioSlotID(slotID);
    applyAudio();
}

void MultiviewModel::applyAudio()
{
    for (const Slot &slot : std::as_const(m_slots)) {
        const bool hasSound = m_audioSlotID == slot.id;
        slot.engine->setMuted(!hasSound);
        // Zero means no cap. With three pictures and sound on the second, the first and third get
        // kMutedBitRate and the second gets 0.
        slot.engine->setMaxBitRate(hasSound || m_slots.size() == 1 ? 0 : kMutedBitRate);
    }
}

void MultiviewModel::dismiss()
{
    for (const Slot &slot : std::as_const(m_slots))
        slot.playback->stop();
    if (!m_slots.isEmpty()) {
        m_slots.clear();
        showSlots();
        Q_EMIT slotsChanged();
    }
    // Must be cleared along with the slots: add() gives sound to a new picture only when no slot
    // holds it, so a stale ID would leave the next first picture muted.
    setAudioSlotID(std::nullopt);
    clearError();
    setPresented(false);
    setPickingChannel(false);
    setReplacingSlotID(std::nullopt);
}

void MultiviewModel::presentChannel(const QString &channelID)
{
    launch(presentByID(QPointer<MultiviewModel>(this), channelID));
}

QCoro::Task<> MultiviewModel::presentByID(QPointer<MultiviewModel> self, QString channelID)
{
    // The local copy keeps the repository alive while the lookup is suspended, even if the model
    // is destroyed meanwhile.
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    const std::optional<Channel> channel = co_await catalog->channel(channelID, self->m_profile.id);
    // A channel that was not found still opens the multiview, just without adding a picture.
    if (self)
        self->present(channel);
}

void MultiviewModel::pickChannel(const QString &channelID)
{
    // Read before it is cleared below; the lookup carries the slot along, so the picker can close
    // at once.
    const std::optional<QUuid> slotID = m_replacingSlotID;
    setReplacingSlotID(std::nullopt);
    setPickingChannel(false);
    launch(pickByID(QPointer<MultiviewModel>(this), slotID, channelID));
}

QCoro::Task<> MultiviewModel::pickByID(QPointer<MultiviewModel> self, std::optional<QUuid> slotID, QString channelID)
{
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    const std::optional<Channel> channel = co_await catalog->channel(channelID, self->m_profile.id);
    // Unlike presentByID(), an unknown channel changes nothing here.
    if (!self || !channel)
        co_return;
    if (slotID)
        self->replace(*slotID, *channel);
    else
        self->add(*channel);
}

void MultiviewModel::retrySlot(QUuid slotID)
{
    const qsizetype index = indexOf(slotID);
    // Replacing a slot with its own channel passes the duplicate check, clears the error and
    // requests the stream anew.
    if (index >= 0)
        replace(slotID, m_slots.at(index).channel);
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

// Rebuilds all rows from m_slots. The rows are given plain engine and controller pointers, so they
// must not outlast the slots; callers run this before slotsChanged() so that listeners find the
// rows current.
void MultiviewModel::showSlots()
{
    QList<RowList::Row> rows;
    for (const Slot &slot : std::as_const(m_slots)) {
        rows.append(MultiviewSlotList::slotRow(
            slot.id, slot.channel, slot.engine.get(), slot.playback.get(), m_audioSlotID == slot.id));
    }
    m_slotModel->setRows(rows);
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

// Updates the mark and the rows but no engine: add(), remove() and selectAudio() call applyAudio()
// afterwards, while dismiss() has no slots left to adjust.
void MultiviewModel::setAudioSlotID(const std::optional<QUuid> &id)
{
    if (id == m_audioSlotID)
        return;
    m_audioSlotID = id;
    showSlots();
    Q_EMIT audioSlotIDChanged();
}

void MultiviewModel::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}
