/*
 * Turns stored groups, favourites, folders and the last channel into section rows and category
 * rows, and hands out a tile model for a section key. The setters lead to connectSources(), which
 * ties the sources' change signals to a queued rebuild() and also rebuilds at once. rebuild()
 * fills the last, favourites and folder tile models itself. Group tile models are made on demand
 * by rowModel() and get just their channel count from a rebuild, and rowActiveChanged() decides
 * which of them give up their tiles.
 */
#include "UI/Live/LiveChannelRows.h"

#include "Core/Records/GroupArea.h"
#include "Core/Runtime/Text.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"

#include <QQmlEngine>
#include <QTimer>

namespace {

// The first two words serve both as section id and as kind. The prefixes keep user and provider
// names apart from them: a group called "last" gets the id "group:last".
const QString kLast = QStringLiteral("last");
const QString kFavorites = QStringLiteral("favorites");
const QString kFolderPrefix = QStringLiteral("folder:");
const QString kGroupPrefix = QStringLiteral("group:");

RowList::Row section(const QString &id, const QString &title, const QString &kind)
{
    RowList::Row row;
    row.id = id;
    row.title = title;
    // The values follow the role order given to m_sections in the constructor: kind, groupName,
    // channelCount, isLocked, folderID. rebuild() relies on that order when it writes index 4 for
    // a folder.
    row.extra = { kind, QString(), 0, false, QString() };
    return row;
}

} // namespace

QString LiveChannelRows::lastChannelTitle()
{
    return tr("Zuletzt gesehen");
}

QString LiveChannelRows::favoritesTitle()
{
    return tr("Favoriten");
}

LiveChannelRows::LiveChannelRows(QObject *parent)
    : QObject(parent)
    , m_sections(
          new RowList({ QByteArrayLiteral("kind"), QByteArrayLiteral("groupName"), QByteArrayLiteral("channelCount"),
                          QByteArrayLiteral("isLocked"), QByteArrayLiteral("folderID") },
              this))
    , m_categories(new RowList({ QByteArrayLiteral("channelCount"), QByteArrayLiteral("isLocked") }, this))
    , m_lastRow(makeRow())
    , m_favoritesRow(makeRow())
{ }

LiveChannelRows::~LiveChannelRows() = default;

// The row becomes a direct child of this object, which is how connectSources() finds it again when
// a source is replaced. The two rows made during construction still get null sources and receive
// the real ones there.
ChannelRowModel *LiveChannelRows::makeRow()
{
    auto *row = new ChannelRowModel(this);
    // Raw pointers to the row stay in the members and hashes, so the QML engine must not take it
    // over when rowModel() returns it.
    QQmlEngine::setObjectOwnership(row, QQmlEngine::CppOwnership);
    row->setLive(m_live);
    row->setOrganization(m_organization);
    row->setParental(m_parental);
    connect(row, &ChannelRowModel::isReadingChanged, this, &LiveChannelRows::rowReadingChanged);
    return row;
}

void LiveChannelRows::setLive(LiveTVViewModel *live)
{
    if (m_live == live)
        return;
    m_live = live;
    connectSources();
}

void LiveChannelRows::setOrganization(OrganizationModel *organization)
{
    if (m_organization == organization)
        return;
    m_organization = organization;
    connectSources();
}

void LiveChannelRows::setParental(ParentalControl *parental)
{
    if (m_parental == parental)
        return;
    m_parental = parental;
    connectSources();
}

void LiveChannelRows::connectSources()
{
    // Without this a replaced source would go on triggering rebuilds, and setting one source would
    // connect the other two a second time.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // Reaches the last, favourites, folder and group rows alike, since makeRow() gives them all
    // this parent.
    for (ChannelRowModel *row : findChildren<ChannelRowModel *>(Qt::FindDirectChildrenOnly)) {
        row->setLive(m_live);
        row->setOrganization(m_organization);
        row->setParental(m_parental);
    }
    // Several sources often change together (an import, an edit that saves and rebuilds): the
    // lists are rebuilt once for them, after the current event.
    const auto queue = [this] {
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so that a change signalled while it runs queues another
            // one instead of being swallowed.
            m_rebuildQueued = false;
            rebuild();
        });
    };
    if (m_live) {
        m_connections.append(connect(m_live, &LiveTVViewModel::groupsChanged, this, queue));
        m_connections.append(connect(m_live, &LiveTVViewModel::lastChannelChanged, this, queue));
    }
    if (m_organization) {
        m_connections.append(connect(m_organization, &OrganizationModel::revisionChanged, this, queue));
        m_connections.append(connect(m_organization, &OrganizationModel::favoritesChanged, this, queue));
        m_connections.append(connect(m_organization, &OrganizationModel::foldersChanged, this, queue));
        m_connections.append(connect(m_organization, &OrganizationModel::folderChannelsChanged, this, queue));
        m_connections.append(connect(m_organization, &OrganizationModel::preferencesChanged, this, queue));
    }
    if (m_parental)
        m_connections.append(connect(m_parental, &ParentalControl::revisionChanged, this, queue));
    Q_EMIT sourcesChanged();
    rebuild();
}

void LiveChannelRows::rebuild()
{
    // Until all three sources are set, or once one of them is destroyed and its QPointer reads
    // null, the lists stay as they are.
    if (!m_live || !m_organization || !m_parental)
        return;
    const OrganizationModel &organization = *m_organization;
    const ParentalControl &parental = *m_parental;
    QList<RowList::Row> sections;

    const std::optional<Channel> &last = m_live->lastChannel();
    // A last channel in a locked group gets no section, and its row is emptied as well, so a view
    // that still holds the row shows nothing of it.
    if (last && !parental.isLocked(GroupArea::live, last->groupName)) {
        sections.append(section(kLast, lastChannelTitle(), kLast));
        // The live model asks for the last channel's now and next itself.
        m_lastRow->setFixedChannels({ *last }, false);
    } else {
        m_lastRow->setFixedChannels({}, false);
    }

    if (!organization.favorites().isEmpty())
        sections.append(section(kFavorites, favoritesTitle(), kFavorites));
    m_favoritesRow->setFixedChannels(
        ChannelRowModel::allowedChannels(organization.favorites(), organization, parental));

    for (const ChannelFolder &folder : organization.folders()) {
        const QString folderID = Text::uuidString(folder.id);
        const QList<Channel> channels
            = ChannelRowModel::allowedChannels(organization.folderChannels().value(folder.id), organization, parental);
        // A new key starts as a null pointer. The reference stays valid through makeRow(), which
        // does not touch this hash.
        ChannelRowModel *&row = m_folderRows[folderID];
        if (!row)
            row = makeRow();
        // Set before the empty check: a folder that lost its last allowed channel drops its
        // section, but its model must lose the old tiles too. The model stays in the hash and is
        // filled again later.
        row->setFixedChannels(channels);
        if (channels.isEmpty())
            continue;
        RowList::Row folderSection = section(kFolderPrefix + folderID, folder.name, QStringLiteral("folder"));
        folderSection.extra[4] = folderID;
        sections.append(std::move(folderSection));
    }

    QStringList names;
    // Names and counts come from the full group list, hidden groups included, while the sections
    // and categories below come from the visible ones.
    m_groupCounts.clear();
    for (const ChannelGroup &group : m_live->groups()) {
        names.append(group.name);
        m_groupCounts.insert(group.name, int(group.channelCount));
    }
    QList<RowList::Row> categories;
    for (const ChannelGroup &group : organization.visibleGroups(m_live->groups(), GroupArea::live)) {
        const bool locked = parental.isLocked(GroupArea::live, group.name);
        const QString title = organization.groupName(group.name, GroupArea::live);
        RowList::Row groupSection = section(kGroupPrefix + group.name, title, QStringLiteral("group"));
        groupSection.extra = { QStringLiteral("group"), group.name, int(group.channelCount), locked, QString() };
        sections.append(std::move(groupSection));
        RowList::Row category;
        category.id = group.name;
        category.title = title;
        category.extra = { int(group.channelCount), locked };
        categories.append(std::move(category));
        // value() adds no entry for a group whose row was never asked for. storeReads()
        // dereferences each stored pointer, so a null one must not get in.
        if (ChannelRowModel *row = m_groupRows.value(group.name))
            row->setChannelCount(int(group.channelCount));
    }
    m_sections->setRows(std::move(sections));
    m_categories->setRows(std::move(categories));
    if (names != m_groupNames) {
        m_groupNames = std::move(names);
        Q_EMIT groupNamesChanged();
    }
}

// A folder key is answered from what rebuild() made, so an unknown folder gives null. A group key
// makes its row at once, even for a name that is not listed, whose count is then 0. For example
// "group:News" loses its six-character prefix and looks up "News".
ChannelRowModel *LiveChannelRows::rowModel(const QString &sectionID)
{
    if (sectionID == kLast)
        return m_lastRow;
    if (sectionID == kFavorites)
        return m_favoritesRow;
    if (sectionID.startsWith(kFolderPrefix))
        return m_folderRows.value(sectionID.mid(kFolderPrefix.size()));
    if (!sectionID.startsWith(kGroupPrefix))
        return nullptr;
    const QString name = sectionID.mid(kGroupPrefix.size());
    ChannelRowModel *&row = m_groupRows[name];
    if (!row) {
        row = makeRow();
        row->setChannelCount(m_groupCounts.value(name));
        row->setGroupName(name);
        // The lambda needs a copy of the pointer: row refers into the hash, and a later insertion
        // may move that entry.
        ChannelRowModel *made = row;
        connect(made, &ChannelRowModel::activeChanged, this, [this, made] { rowActiveChanged(made); });
    }
    return row;
}

// Removing the row first keeps it in the list at most once and moves it to the end when it leaves
// again. With eight rows waiting, a ninth that leaves packs the one that left longest ago, and a
// row that comes back is no longer a candidate.
void LiveChannelRows::rowActiveChanged(ChannelRowModel *row)
{
    m_leftRows.removeAll(row);
    if (row->active())
        return;
    m_leftRows.append(row);
    while (m_leftRows.size() > kUnpackedRows) {
        // The list holds weak pointers, so an entry whose row is gone reads null and is merely
        // dropped.
        if (ChannelRowModel *oldest = m_leftRows.takeFirst())
            oldest->pack();
    }
}

int LiveChannelRows::storeReads() const
{
    int reads = 0;
    for (const ChannelRowModel *row : m_groupRows)
        reads += row->storeReads();
    return reads;
}
