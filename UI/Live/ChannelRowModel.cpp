/*
 * Fills a row of channel tiles in one of two ways. For a group, changes of source, group or
 * activity lead to update(), which builds a key from the present state and starts runLoad() if
 * that key is neither answered nor being read; the answer is ordered, filtered, joined with its
 * programmes and passed to showChannels(). Handed channels go from setFixedChannels() to
 * showFixedChannels(), which runs again when the guide signals new pairs. While a row is inactive,
 * pack() can swap its tiles for a compressed buffer, and setActive() brings them back before it
 * calls update().
 */
#include "UI/Live/ChannelRowModel.h"

#include "Core/Records/GroupArea.h"
#include "Core/Runtime/Text.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// A packed row is one zlib stream of its tiles and loaded ids: the strings each as their UTF-8
// bytes after their count, counts and numbers in seven-bit groups (the high bit says another
// group follows), times as the eight bytes of their double. Rows hold channels of one portal,
// whose addresses, names and ids repeat most of their text, so the stream packs to a fraction.
void appendCount(QByteArray &bytes, quint64 count)
{
    // The lowest seven bits go first: 300 becomes the bytes AC 02. The test comes after the body
    // so that 0 still writes one byte.
    do {
        const char low = char(count & 0x7F);
        count >>= 7;
        bytes.append(count ? char(low | 0x80) : low);
    } while (count);
}

quint64 takeCount(const QByteArray &bytes, qsizetype &at)
{
    quint64 count = 0;
    // Stops after ten bytes, where the shift would reach 64 and be undefined. At the end of the
    // buffer it returns what it has, without moving further.
    for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
        const auto byte = quint8(bytes[at++]);
        count |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return count;
}

void appendText(QByteArray &bytes, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendCount(bytes, quint64(utf8.size()));
    bytes.append(utf8);
}

QString takeText(const QByteArray &bytes, qsizetype &at)
{
    const quint64 count = takeCount(bytes, at);
    // A count past the end leaves the reader past it, which marks the buffer as not read back.
    if (at > bytes.size() || count > quint64(bytes.size() - at)) {
        at = bytes.size() + 1;
        return QString();
    }
    const QString text = Text::fromUtf8(bytes.constData() + at, qsizetype(count));
    at += qsizetype(count);
    return text;
}

// Channel numbers are not negative, but a number is kept as it came: zig-zag folds the sign in.
void appendNumber(QByteArray &bytes, qint64 number)
{
    // The sign ends up in the lowest bit, so small negative numbers stay short too: 3 becomes 6
    // and -3 becomes 5.
    appendCount(bytes, (quint64(number) << 1) ^ quint64(number >> 63));
}

qint64 takeNumber(const QByteArray &bytes, qsizetype &at)
{
    const quint64 folded = takeCount(bytes, at);
    // Undoes the folding: 5 gives 2 ^ -1, which is -3, and 6 gives 3 ^ 0, which is 3.
    return qint64(folded >> 1) ^ -qint64(folded & 1);
}

void appendTime(QByteArray &bytes, double seconds)
{
    // The bytes are in the machine's own order, which is enough for a buffer that stays in this
    // object's memory.
    bytes.append(reinterpret_cast<const char *>(&seconds), sizeof seconds);
}

double takeTime(const QByteArray &bytes, qsizetype &at)
{
    double seconds = 0;
    if (at + qsizetype(sizeof seconds) > bytes.size()) {
        at = bytes.size() + 1;
        return seconds;
    }
    // Copied rather than cast, because the double can start at any offset in the buffer.
    std::memcpy(&seconds, bytes.constData() + at, sizeof seconds);
    at += qsizetype(sizeof seconds);
    return seconds;
}

} // namespace

// The names stand in the order of the values in a row's extra list: tileRow() and unpacked() fill
// it by position, and pack() reads it by position, so all four places change together.
ChannelRowModel::ChannelRowModel(QObject *parent)
    : QObject(parent)
    , m_channelRows(new RowList({ QByteArrayLiteral("number"), QByteArrayLiteral("groupName"),
                                    QByteArrayLiteral("hasProgramme"), QByteArrayLiteral("programmeTitle"),
                                    QByteArrayLiteral("programmeStart"), QByteArrayLiteral("programmeStop") },
          this))
{ }

ChannelRowModel::~ChannelRowModel() = default;

void ChannelRowModel::setLive(LiveTVViewModel *live)
{
    if (m_live == live)
        return;
    m_live = live;
    connectSources();
}

void ChannelRowModel::setOrganization(OrganizationModel *organization)
{
    if (m_organization == organization)
        return;
    m_organization = organization;
    connectSources();
}

void ChannelRowModel::setParental(ParentalControl *parental)
{
    if (m_parental == parental)
        return;
    m_parental = parental;
    connectSources();
}

void ChannelRowModel::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT groupChanged();
    update();
}

void ChannelRowModel::setChannelCount(int count)
{
    if (m_channelCount == count)
        return;
    m_channelCount = count;
    Q_EMIT groupChanged();
    update();
}

void ChannelRowModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // The tiles are back before activeChanged is emitted, and before update() decides by
    // m_answeredKey whether a read is needed at all.
    if (m_active && m_packed)
        unpack();
    Q_EMIT activeChanged();
    update();
}

// Called after any of the three sources is replaced. It drops all connections and makes them anew,
// so no signal of a former source, or of its guide model, still reaches this row.
void ChannelRowModel::connectSources()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_live) {
        m_connections.append(connect(m_live, &LiveTVViewModel::catalogRevisionChanged, this, [this] { update(); }));
        if (EPGModel *epg = m_live->epg()) {
            m_connections.append(connect(epg, &EPGModel::revisionChanged, this, [this] { update(); }));
            // Only a row with handed channels follows these pairs. A group row fetched its own in
            // runLoad() and renews them when the guide's revision changes its key.
            m_connections.append(connect(epg, &EPGModel::nowNextChanged, this, [this] {
                if (m_fixed)
                    showFixedChannels();
            }));
        }
    }
    if (m_organization)
        m_connections.append(connect(m_organization, &OrganizationModel::revisionChanged, this, [this] { update(); }));
    if (m_parental)
        m_connections.append(connect(m_parental, &ParentalControl::revisionChanged, this, [this] { update(); }));
    Q_EMIT sourcesChanged();
    update();
}

std::optional<ChannelRowModel::LoadKey> ChannelRowModel::currentKey() const
{
    // Until all three sources and a group name are there, there is no key and so no read, which
    // lets the properties be set in any order.
    if (!m_live || !m_organization || !m_parental || m_groupName.isEmpty())
        return std::nullopt;
    LoadKey key;
    key.group = m_groupName;
    key.channelCount = m_channelCount;
    key.epgRevision = m_live->epg() ? m_live->epg()->revision() : 0;
    key.isLocked = m_parental->isLocked(GroupArea::live, m_groupName);
    key.organizationRevision = m_organization->revision();
    key.catalogRevision = m_live->catalogRevision();
    return key;
}

void ChannelRowModel::update()
{
    if (m_fixed) {
        if (!m_active || !m_requestsNowNext || !m_live || m_fixedChannels.isEmpty())
            return;
        QStringList ids;
        for (const Channel &channel : std::as_const(m_fixedChannels))
            ids.append(channel.id);
        if (m_askedNowNext == ids)
            return;
        // Noted before the ask: a revision signal from the guide meanwhile comes back to update(),
        // which must find the same ids and stop.
        m_askedNowNext = ids;
        QCoro::Task<> asking = askNowNext(QPointer<EPGModel>(m_live->epg()), m_fixedChannels);
        return;
    }
    const std::optional<LoadKey> key = currentKey();
    if (!key)
        return;
    setLocked(key->isLocked);
    // An equal running key keeps repeated signals from starting the same read twice. A different
    // one, say with a channel count of 41 instead of 40, starts a new read beside the old.
    if (!m_active || key == m_answeredKey || key == m_runningKey)
        return;
    setRunningKey(key);
    // The task starts at once and runs on after its handle is dropped. The raised generation makes
    // any read still waiting discard its answer.
    QCoro::Task<> loading = runLoad(QPointer<ChannelRowModel>(this), *key, ++m_generation);
}

void ChannelRowModel::setRunningKey(const std::optional<LoadKey> &key)
{
    const bool wasReading = m_runningKey.has_value();
    m_runningKey = key;
    // Replacing one running key by another is silent, because isReading stays true throughout.
    if (wasReading != m_runningKey.has_value())
        Q_EMIT isReadingChanged();
}

// Static, with a guarded pointer and its arguments by value, because the model can be destroyed
// while the coroutine is suspended. Up to the first co_await it runs inside update(), so self
// needs no test there.
QCoro::Task<> ChannelRowModel::runLoad(QPointer<ChannelRowModel> self, LoadKey key, quint64 generation)
{
    if (key.isLocked) {
        // What was read before stays for the moment the group opens again; nothing shows.
        self->m_answeredKey = key;
        self->showChannels({}, self->m_loadedIDs);
        self->setRunningKey(std::nullopt);
        co_return;
    }
    // The shared pointer keeps the repository alive during the wait, even if the view model goes.
    const std::shared_ptr<CatalogRepository> catalog = self->m_live->catalog();
    const QUuid profileID = self->m_live->profile().id;
    ++self->m_storeReads;
    QList<Channel> loaded;
    bool failed = false;
    try {
        loaded = co_await catalog->channelsInGroup(profileID, key.group, kLimit);
    } catch (...) {
        failed = true;
    }
    // A newer read owns m_runningKey by now, so an outdated one leaves without touching any state.
    if (!self || self->m_generation != generation)
        co_return;
    if (failed || !self->m_organization) {
        // Unanswered: the next showing or key change tries again. Nothing is logged.
        self->setLoadFailed(true);
        self->setRunningKey(std::nullopt);
        // A pack() that was put off during the read happens now, with the tiles from before it.
        // The running key has to be cleared first, or pack() would put itself off again.
        if (self->m_packsWhenAnswered && !self->m_active)
            self->pack();
        co_return;
    }
    // The user's order and the hidden channels apply only to the tiles; loadedIDs below keeps
    // every channel in the order the store returned.
    const QList<Channel> shown = self->m_organization->visibleChannels(self->m_organization->orderedChannels(loaded));
    QStringList loadedIDs;
    loadedIDs.reserve(loaded.size());
    for (const Channel &channel : std::as_const(loaded))
        loadedIDs.append(channel.id);
    // The tiles come with their programmes, in one change of the list.
    std::optional<QHash<QString, NowNext>> pairs;
    if (EPGModel *epg = self->m_live ? self->m_live->epg() : nullptr) {
        pairs = co_await epg->fetchNowNext(shown);
        // The second wait needs the same test again, since the model may have gone or a newer read
        // begun meanwhile.
        if (!self || self->m_generation != generation)
            co_return;
    }
    // This is the key the read began with, not the present one: if a revision moved while the row
    // was inactive, the next showing finds a different key and reads again.
    self->m_answeredKey = key;
    self->showChannels(shown, std::move(loadedIDs), pairs.value_or(QHash<QString, NowNext>()));
    self->setLoadFailed(false);
    // Ended only once the tiles are there: whoever waits for the read sees them.
    self->setRunningKey(std::nullopt);
    if (self->m_packsWhenAnswered && !self->m_active)
        self->pack();
}

QCoro::Task<> ChannelRowModel::askNowNext(QPointer<EPGModel> epg, QList<Channel> channels)
{
    if (epg)
        co_await epg->loadNowNext(std::move(channels));
}

void ChannelRowModel::setFixedChannels(const QList<Channel> &channels, bool requestsNowNext)
{
    // Nothing sets this back: from here on update() only asks for now and next, and pack() does
    // nothing.
    m_fixed = true;
    m_requestsNowNext = requestsNowNext;
    m_fixedChannels = channels;
    // Shows at once with the pairs the guide already holds; update() then asks for now and next if
    // the row is active.
    showFixedChannels();
    update();
}

void ChannelRowModel::showFixedChannels()
{
    QStringList ids;
    ids.reserve(m_fixedChannels.size());
    for (const Channel &channel : std::as_const(m_fixedChannels))
        ids.append(channel.id);
    const EPGModel *epg = m_live ? m_live->epg() : nullptr;
    showChannels(m_fixedChannels, ids, epg ? epg->nowNextMap() : QHash<QString, NowNext>());
}

// The loaded ids come by value because the locked path passes m_loadedIDs itself.
void ChannelRowModel::showChannels(
    const QList<Channel> &shown, QStringList loaded, const QHash<QString, NowNext> &nowNext)
{
    QList<RowList::Row> rows;
    QStringList ids;
    rows.reserve(shown.size());
    ids.reserve(shown.size());
    for (const Channel &channel : shown) {
        std::optional<NowNext> pair;
        // A channel without a guide id, or without a pair under it, gets a tile without a
        // programme.
        if (channel.epgChannelID) {
            const auto found = nowNext.constFind(*channel.epgChannelID);
            if (found != nowNext.cend())
                pair = *found;
        }
        rows.append(tileRow(channel, m_organization, pair));
        ids.append(channel.id);
    }
    m_channelRows->setRows(std::move(rows));
    // The rows are set in any case, as a programme or name can change while the ids stay.
    // channelsChanged is only for the ids.
    if (ids == m_channelIDs && loaded == m_loadedIDs)
        return;
    m_channelIDs = std::move(ids);
    m_loadedIDs = std::move(loaded);
    Q_EMIT channelsChanged();
}

void ChannelRowModel::setLoadFailed(bool failed)
{
    if (m_loadFailed == failed)
        return;
    m_loadFailed = failed;
    Q_EMIT loadFailedChanged();
}

void ChannelRowModel::setLocked(bool locked)
{
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    Q_EMIT isLockedChanged();
}

QList<Channel> ChannelRowModel::allowedChannels(
    const QList<Channel> &channels, const OrganizationModel &organization, const ParentalControl &parental)
{
    QList<Channel> allowed;
    for (const Channel &channel : channels) {
        // The lock is looked up by each channel's own group, so the list may mix groups.
        if (!organization.isHidden(channel) && !parental.isLocked(GroupArea::live, channel.groupName))
            allowed.append(channel);
    }
    return allowed;
}

RowList::Row ChannelRowModel::tileRow(
    const Channel &channel, const OrganizationModel *organization, const std::optional<NowNext> &nowNext)
{
    RowList::Row row;
    row.id = channel.id;
    row.title = organization ? organization->displayName(channel) : channel.name;
    row.image = channel.logoURL ? channel.logoURL->text() : QString();
    // The conditional makes a temporary optional, which the const reference keeps alive until the
    // function returns.
    const std::optional<EPGProgramme> &now = nowNext ? nowNext->now : std::nullopt;
    row.extra = { int(channel.number.value_or(0)), channel.groupName, now.has_value(), now ? now->title : QString(),
        now ? now->start.secondsSince1970 : 0.0, now ? now->stop.secondsSince1970 : 0.0 };
    return row;
}

QStringList ChannelRowModel::channelIDs() const
{
    if (!m_packed)
        return m_channelIDs;
    // A packed row unpacks its whole buffer on each call, so keep the result rather than calling
    // this in a loop.
    QStringList ids;
    for (const RowList::Row &row : unpacked(*m_packed).rows)
        ids.append(row.id);
    return ids;
}

QStringList ChannelRowModel::loadedIDs() const
{
    if (!m_packed)
        return m_loadedIDs;
    return unpacked(*m_packed).loadedIDs;
}

void ChannelRowModel::pack()
{
    if (m_fixed || m_active || m_packed || m_groupName.isEmpty())
        return;
    // Tiles packed now would be replaced by the answer shortly after, so runLoad() packs when it
    // ends, unless the row is active again by then.
    if (m_runningKey) {
        m_packsWhenAnswered = true;
        return;
    }
    m_packsWhenAnswered = false;
    const QList<RowList::Row> &rows = m_channelRows->rows();
    QByteArray bytes;
    appendCount(bytes, quint64(rows.size()));
    // unpacked() takes the fields in exactly this order. The group name, at place 1, is not
    // written; unpacked() fills in m_groupName instead.
    for (const RowList::Row &row : rows) {
        appendText(bytes, row.id);
        appendText(bytes, row.title);
        appendText(bytes, row.image);
        appendNumber(bytes, row.extra.value(0).toInt());
        const bool hasProgramme = row.extra.value(2).toBool();
        bytes.append(char(hasProgramme ? 1 : 0));
        appendText(bytes, row.extra.value(3).toString());
        appendTime(bytes, row.extra.value(4).toDouble());
        appendTime(bytes, row.extra.value(5).toDouble());
    }
    appendCount(bytes, quint64(m_loadedIDs.size()));
    for (const QString &id : std::as_const(m_loadedIDs))
        appendText(bytes, id);
    QByteArray packed = qCompress(bytes);
    // The compressor sizes its buffer for the worst case: only what it wrote stays.
    packed.squeeze();
    // Set before the lists are emptied, so that channelIDs() and loadedIDs() already answer from
    // the buffer. Their values stay the same, so channelsChanged is not emitted.
    m_packed = std::move(packed);
    m_channelIDs = QStringList();
    m_loadedIDs = QStringList();
    m_channelRows->setRows({});
}

ChannelRowModel::Unpacked ChannelRowModel::unpacked(const QByteArray &packed) const
{
    const QByteArray bytes = qUncompress(packed);
    Unpacked result;
    qsizetype at = 0;
    // A row takes more than one byte, so the buffer's size is a generous upper limit that keeps a
    // damaged count from reserving a huge list.
    const auto rowCount = qsizetype(std::min<quint64>(takeCount(bytes, at), quint64(bytes.size())));
    result.rows.reserve(rowCount);
    for (qsizetype index = 0; index < rowCount && at < bytes.size(); ++index) {
        RowList::Row row;
        row.id = takeText(bytes, at);
        row.title = takeText(bytes, at);
        row.image = takeText(bytes, at);
        const int number = int(takeNumber(bytes, at));
        const bool hasProgramme = at < bytes.size() && bytes[at++] != 0;
        const QString programmeTitle = takeText(bytes, at);
        const double start = takeTime(bytes, at);
        const double stop = takeTime(bytes, at);
        row.extra = { number, m_groupName, hasProgramme, programmeTitle, start, stop };
        result.rows.append(std::move(row));
    }
    const auto loadedCount = qsizetype(std::min<quint64>(takeCount(bytes, at), quint64(bytes.size())));
    result.loadedIDs.reserve(loadedCount);
    for (qsizetype index = 0; index < loadedCount && at < bytes.size(); ++index)
        result.loadedIDs.append(takeText(bytes, at));
    // Complete means that the reader stopped exactly at the end with both counts met; a failed
    // take leaves it past the end. A row without tiles and ids packs to two zero bytes and still
    // counts as complete.
    result.complete = !bytes.isEmpty() && at == bytes.size() && result.rows.size() == rowCount
        && result.loadedIDs.size() == loadedCount;
    return result;
}

void ChannelRowModel::unpack()
{
    Unpacked restored = unpacked(*m_packed);
    // Reset only after reading; from here on the id getters use the member lists again, which are
    // filled below.
    m_packed.reset();
    // A buffer that does not read back (it never should) is no answer: the row reads again.
    if (!restored.complete)
        m_answeredKey.reset();
    QStringList ids;
    ids.reserve(restored.rows.size());
    for (const RowList::Row &row : std::as_const(restored.rows))
        ids.append(row.id);
    m_channelIDs = std::move(ids);
    m_loadedIDs = std::move(restored.loadedIDs);
    m_channelRows->setRows(std::move(restored.rows));
}
