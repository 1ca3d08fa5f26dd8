/*
 * Keeps the group list, the chosen group and its posters in step with the catalog, the
 * organization and the parental control. The setters, a new choice and the sources' change signals
 * all lead to update(), which rebuilds the group rows and derives a load key from the current
 * state. A key that differs from the stored one goes to startLoad(), which clears the posters or
 * runs load() as a coroutine. A load writes its result only while its generation number is still
 * the current one.
 */
#include "UI/Library/CategorySplitModel.h"

#include "Core/Runtime/SettlingScope.h"
#include "UI/Library/VODDetailPages.h"

#include <QMetaObject>

CategorySplitModel::CategorySplitModel(QObject *parent)
    : QObject(parent)
    , m_groups(new RowList({ "count", "isLocked" }, this))
    , m_items(new PosterList(this))
{ }

CategorySplitModel::~CategorySplitModel()
{
    // The pause of a load under way ends here, not on a turn of the event loop that may never
    // come; the load then sees its cancel and leaves the dying model alone.
    SettlingScope settling;
    m_loadStop.cancel();
}

void CategorySplitModel::setCatalog(VODCatalogModel *catalog)
{
    if (catalog == m_catalog)
        return;
    // Without this the previous source would go on triggering update() after it has been replaced.
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = catalog;
    if (catalog) {
        connect(catalog, &VODCatalogModel::groupsChanged, this, &CategorySplitModel::catalogGroupsChanged);
        connect(catalog, &VODCatalogModel::groupsChanged, this, &CategorySplitModel::update);
    }
    Q_EMIT catalogChanged();
    // allGroupNames reads from the catalog, so swapping the catalog changes it even though the new
    // one has not signalled anything itself.
    Q_EMIT catalogGroupsChanged();
    update();
}

void CategorySplitModel::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    if (m_organization)
        disconnect(m_organization, nullptr, this, nullptr);
    m_organization = organization;
    if (organization)
        connect(organization, &OrganizationModel::revisionChanged, this, &CategorySplitModel::update);
    Q_EMIT organizationChanged();
    update();
}

void CategorySplitModel::setParental(QObject *parental)
{
    if (parental == m_parental)
        return;
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = parental;
    // The parental control raises its revision on every change of what it locks: the PIN, the
    // unlock window, the locked list.
    if (parental && parental->metaObject()->indexOfSignal("revisionChanged()") >= 0)
        connect(parental, SIGNAL(revisionChanged()), this, SLOT(update()));
    Q_EMIT parentalChanged();
    update();
}

GroupArea CategorySplitModel::area() const
{
    // Without a catalog the area is movie.
    return m_catalog && m_catalog->kind() == VODKind::series ? GroupArea::series : GroupArea::movie;
}

QStringList CategorySplitModel::allGroupNames() const
{
    QStringList names;
    if (m_catalog) {
        for (const ChannelGroup &group : m_catalog->groups())
            names.append(group.name);
    }
    return names;
}

void CategorySplitModel::setSelectedID(const QString &id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
    update();
}

QList<ChannelGroup> CategorySplitModel::visibleGroups() const
{
    if (!m_catalog)
        return {};
    if (!m_organization)
        return m_catalog->groups();
    return m_organization->visibleGroups(m_catalog->groups(), area());
}

bool CategorySplitModel::isLocked(const QString &groupName) const
{
    bool locked = false;
    if (m_parental) {
        // The call goes by name because only a plain QObject is known here. It must be direct, as
        // the result is read on return; if the call does not go through, locked stays false.
        QMetaObject::invokeMethod(m_parental.data(), "isLocked", Qt::DirectConnection, Q_RETURN_ARG(bool, locked),
            Q_ARG(GroupArea::Value, area().value()), Q_ARG(QString, groupName));
    }
    return locked;
}

void CategorySplitModel::componentComplete()
{
    // Until this flag is set, update() returns at once, so the properties set while the component
    // is being built cause one listing and one load here instead of one each.
    m_complete = true;
    update();
}

void CategorySplitModel::update()
{
    if (!m_complete)
        return;
    const QList<ChannelGroup> visible = visibleGroups();
    QList<RowList::Row> rows;
    rows.reserve(visible.size());
    std::optional<ChannelGroup> selected;
    for (const ChannelGroup &group : visible) {
        RowList::Row row;
        row.id = group.name;
        row.title = m_organization ? m_organization->groupName(group.name, area()) : group.name;
        row.extra = { group.channelCount, isLocked(group.name) };
        rows.append(std::move(row));
        if (!selected && group.name == m_selectedID)
            selected = group;
    }
    // The fallback leaves m_selectedID alone. If the chosen group "B" gets hidden, the first
    // visible group "A" is shown, and "B" is selected again as soon as it is back in the list.
    if (!selected && !visible.isEmpty())
        selected = visible.first();
    m_groups->setRows(std::move(rows));

    LoadKey key;
    key.group = selected;
    key.isLocked = selected && isLocked(selected->name);
    key.revision = m_organization ? m_organization->revision() : 0;
    // The first pass must go through even without groups: its key then equals the default m_key,
    // and only m_started tells the two apart.
    if (m_started && key == m_key)
        return;
    // A change of the revision alone, say from 4 to 5, reloads the posters but does not announce a
    // new selection.
    const bool selectionMoved = !m_started || key.group != m_key.group || key.isLocked != m_key.isLocked;
    // Stored before the signal, because selectedName and isSelectedLocked read from m_key.
    m_key = key;
    m_started = true;
    if (selectionMoved)
        Q_EMIT selectionChanged();
    startLoad();
}

void CategorySplitModel::startLoad()
{
    m_loadStop.cancel();
    m_loadStop = CancellationSource();
    // Raised even when no load follows, so a fetch still under way cannot fill in posters after
    // the group was locked or vanished.
    const quint64 generation = ++m_generation;
    if (!m_key.group || m_key.isLocked) {
        setShownItems({});
        return;
    }
    // The coroutine starts running at once and continues after this task object is gone; dropping
    // the task does not cancel it.
    QCoro::Task<> running = load(QPointer<CategorySplitModel>(this), generation, m_key.group->name, m_loadStop.token());
}

QCoro::Task<> CategorySplitModel::load(
    QPointer<CategorySplitModel> self, quint64 generation, QString groupName, CancellationToken token)
{
    // The shared pointer keeps the clock alive through the pause, even if the model or the catalog
    // goes meanwhile.
    const std::shared_ptr<Clock> clock = self->m_catalog ? self->m_catalog->clock() : nullptr;
    if (clock) {
        try {
            co_await clock->sleep(loadPause, token);
        } catch (...) {
            // A cancelled pause ends below, as every stale load does.
        }
    }
    // The token first: inside the model's destructor the pointer still holds it.
    if (token.isCancelled() || !self || generation != self->m_generation || !self->m_catalog)
        co_return;
    QList<VODItem> found;
    bool failed = false;
    try {
        found = co_await self->m_catalog->items(std::move(groupName));
    } catch (...) {
        failed = true;
    }
    // The fetch takes no token, so the number decides: if load 7 is waiting here when startLoad()
    // raises the generation to 8, load 7 ends without writing.
    if (!self || generation != self->m_generation)
        co_return;
    if (!failed)
        self->setShownItems(found);
    self->setLoadFailed(failed);
}

ScreenModel *CategorySplitModel::openItem(const QString &itemID, VODPlayerModel *player, QObject *page)
{
    for (const VODItem &item : m_shownItems) {
        if (item.id() == itemID)
            return openVODDetail(item, m_catalog, player, page);
    }
    return nullptr;
}

void CategorySplitModel::setShownItems(const QList<VODItem> &items)
{
    // Kept beside the poster rows so that openItem() can find the full item behind a row's id.
    m_shownItems = items;
    m_items->setItems(items);
}

void CategorySplitModel::setLoadFailed(bool failed)
{
    if (failed == m_loadFailed)
        return;
    m_loadFailed = failed;
    Q_EMIT loadFailedChanged();
}
