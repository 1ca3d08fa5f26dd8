#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/NowNext.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Shared/RowList.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The channel tiles of one row of the live screen or of a category page, in the user's order with
// hidden channels left out.
//
// A group's row reads its channels from the catalog store itself, but only while it is active
// (on screen, or about to be): the read is keyed on the group (name and provider count), the lock
// state, the catalog, guide and organization revisions, and a row asks the store again only when
// that key differs from the one it last answered, so scrolling back and forth costs nothing. Rows
// whose channels the screen already knows (favourites, folders, the last channel) are handed
// their list and take now and next from the guide model's pairs, which they ask for while active.
//
// A group's row keeps the programme on air of its tiles itself, reduced to what a tile draws. A
// row far from the screen can be packed: its tiles go and what they showed stays in one
// compressed buffer, from which they are rebuilt, without a read, when the row is shown again.
// Main thread only.
class ChannelRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY sourcesChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY sourcesChanged)
    Q_PROPERTY(ParentalControl *parental READ parental WRITE setParental NOTIFY sourcesChanged)
    // The provider's group name; empty for a row that is handed its channels.
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupChanged)
    Q_PROPERTY(int channelCount READ channelCount WRITE setChannelCount NOTIFY groupChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Rows keyed by channel id: the shown name, the logo as image, then number (0 without one),
    // groupName, and the programme on air: hasProgramme, programmeTitle, programmeStart and
    // programmeStop (seconds since 1970 in display time).
    Q_PROPERTY(RowList *channels READ channelRows CONSTANT)
    // The shown channels' ids, in order: the zapping queue of a tap.
    Q_PROPERTY(QStringList channelIDs READ channelIDs NOTIFY channelsChanged)
    // Every channel read from the store, hidden ones included: what a drop reorders.
    Q_PROPERTY(QStringList loadedIDs READ loadedIDs NOTIFY channelsChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY isLockedChanged)
    // Whether a read of the row's channels is under way.
    Q_PROPERTY(bool isReading READ isReading NOTIFY isReadingChanged)

public:
    // The most channels one group row or page shows.
    static constexpr qint64 kLimit = 300;

    // What a group's read depends on; a read runs only for a key that differs from the last one
    // answered.
    struct LoadKey
    {
        QString group;
        qint64 channelCount = 0;
        int epgRevision = 0;
        bool isLocked = false;
        qint64 organizationRevision = 0;
        quint64 catalogRevision = 0;
        friend bool operator==(const LoadKey &, const LoadKey &) = default;
    };

    explicit ChannelRowModel(QObject *parent = nullptr);
    ~ChannelRowModel() override;

    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *live);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    ParentalControl *parental() const { return m_parental; }
    void setParental(ParentalControl *parental);
    const QString &groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count);
    bool active() const { return m_active; }
    void setActive(bool active);

    RowList *channelRows() const { return m_channelRows; }
    QStringList channelIDs() const;
    QStringList loadedIDs() const;
    bool loadFailed() const { return m_loadFailed; }
    bool isLocked() const { return m_isLocked; }
    bool isReading() const { return m_runningKey.has_value(); }
    // How often this row asked the catalog store.
    int storeReads() const { return m_storeReads; }

    // Makes this a row of known channels, already filtered and ordered; now and next are asked
    // for while active, whenever the list differs from the one last asked for, unless turned off.
    void setFixedChannels(const QList<Channel> &channels, bool requestsNowNext = true);

    // Of the channels, in their order, those that are not hidden and whose group is not locked.
    static QList<Channel> allowedChannels(
        const QList<Channel> &channels, const OrganizationModel &organization, const ParentalControl &parental);

    // The tile of a channel as a row: the shown name, the logo, number and group, and the
    // programme on air of the pair when there is one.
    static RowList::Row tileRow(
        const Channel &channel, const OrganizationModel *organization, const std::optional<NowNext> &nowNext);

    // Lets the tiles of an inactive group row go, keeping what they show in one buffer; a read
    // under way packs its answer once it is there. Rows that are handed their channels, and
    // active ones, stay as they are.
    void pack();
    bool isPacked() const { return m_packed.has_value(); }

Q_SIGNALS:
    void sourcesChanged();
    void groupChanged();
    void activeChanged();
    void channelsChanged();
    void loadFailedChanged();
    void isLockedChanged();
    void isReadingChanged();

private:
    static QCoro::Task<> runLoad(QPointer<ChannelRowModel> self, LoadKey key, quint64 generation);
    static QCoro::Task<> askNowNext(QPointer<EPGModel> epg, QList<Channel> channels);

    // A packed row's tiles and loaded ids, as they were when it was packed.
    struct Unpacked
    {
        QList<RowList::Row> rows;
        QStringList loadedIDs;
        bool complete = false;
    };
    Unpacked unpacked(const QByteArray &packed) const;

    void connectSources();
    std::optional<LoadKey> currentKey() const;
    // Reads again when active and the key changed; follows the lock state in any case.
    void update();
    void showChannels(const QList<Channel> &shown, QStringList loaded, const QHash<QString, NowNext> &nowNext = {});
    // A fixed row's tiles again, with the guide model's pairs as they are now.
    void showFixedChannels();
    void unpack();
    void setLoadFailed(bool failed);
    void setLocked(bool locked);
    void setRunningKey(const std::optional<LoadKey> &key);

    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    QPointer<ParentalControl> m_parental;
    QList<QMetaObject::Connection> m_connections;
    QString m_groupName;
    int m_channelCount = 0;
    bool m_active = false;
    bool m_fixed = false;
    bool m_requestsNowNext = true;
    RowList *const m_channelRows;
    QStringList m_channelIDs;
    QStringList m_loadedIDs;
    bool m_loadFailed = false;
    bool m_isLocked = false;
    int m_storeReads = 0;

    // The key of the last answered read, and of the one running.
    std::optional<LoadKey> m_answeredKey;
    std::optional<LoadKey> m_runningKey;
    // Rises with every read started: an answer to an older one is dropped.
    quint64 m_generation = 0;
    // A fixed row's channels, and the ids whose now and next were last asked for.
    QList<Channel> m_fixedChannels;
    std::optional<QStringList> m_askedNowNext;
    // The tiles and loaded ids of a packed row, compressed.
    std::optional<QByteArray> m_packed;
    bool m_packsWhenAnswered = false;
};
