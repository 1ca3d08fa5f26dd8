#pragma once

#include "UI/Live/ChannelRowModel.h"
#include "UI/Shared/RowList.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// What the live screen lists, rebuilt from the live model, the organization and the parental
// control whenever one of them changes: the sections of the channel list ("Zuletzt gesehen", the
// favourites, the folders, one per visible group) and the tiles of the category grid.
//
// Each section's tiles are a ChannelRowModel that lives as long as this object, so a group row
// that scrolls out of view and back keeps what it read. Of the group rows that left the screen,
// the last few keep their tiles; the others are packed (ChannelRowModel::pack()), so that a list
// of thousands of groups scrolled through holds little more than the channels' texts. Main
// thread only.
class LiveChannelRows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY sourcesChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY sourcesChanged)
    Q_PROPERTY(ParentalControl *parental READ parental WRITE setParental NOTIFY sourcesChanged)
    // Rows keyed "last", "favorites", "folder:" plus the folder's id, "group:" plus the group's
    // name; the title to show, then kind ("last", "favorites", "folder", "group"), groupName (the
    // provider's), channelCount, isLocked and folderID.
    Q_PROPERTY(RowList *sections READ sections CONSTANT)
    // The visible live groups in the user's order, locked ones included: keyed by the provider's
    // name, the shown name as title, then channelCount and isLocked.
    Q_PROPERTY(RowList *categories READ categories CONSTANT)
    // The live groups' provider names in import order, hidden ones included: the list a group's
    // menu moves it in.
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupNamesChanged)

public:
    // How many group rows that left the screen keep their tiles, the most recent ones.
    static constexpr qsizetype kUnpackedRows = 8;

    static QString lastChannelTitle();
    static QString favoritesTitle();

    explicit LiveChannelRows(QObject *parent = nullptr);
    ~LiveChannelRows() override;

    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *live);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    ParentalControl *parental() const { return m_parental; }
    void setParental(ParentalControl *parental);

    RowList *sections() const { return m_sections; }
    RowList *categories() const { return m_categories; }
    const QStringList &groupNames() const { return m_groupNames; }

    // The tiles of a section by its key; null for a key that no section has had. Group rows are
    // made when first asked for.
    Q_INVOKABLE ChannelRowModel *rowModel(const QString &sectionID);
    // How often the group rows asked the catalog store, all together.
    Q_INVOKABLE int storeReads() const;

Q_SIGNALS:
    void sourcesChanged();
    void groupNamesChanged();
    // One of the rows started or ended a read.
    void rowReadingChanged();

private:
    void connectSources();
    void rebuild();
    ChannelRowModel *makeRow();
    // Keeps the group row among the recently left ones, packing the oldest beyond the limit.
    void rowActiveChanged(ChannelRowModel *row);

    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    QPointer<ParentalControl> m_parental;
    QList<QMetaObject::Connection> m_connections;
    RowList *const m_sections;
    RowList *const m_categories;
    QStringList m_groupNames;
    ChannelRowModel *const m_lastRow;
    ChannelRowModel *const m_favoritesRow;
    QHash<QString, ChannelRowModel *> m_folderRows;
    QHash<QString, ChannelRowModel *> m_groupRows;
    // The provider count of each listed group, for rows made later.
    QHash<QString, int> m_groupCounts;
    bool m_rebuildQueued = false;
    // Group rows that left the screen and still hold their tiles, the oldest first.
    QList<QPointer<ChannelRowModel>> m_leftRows;
};
