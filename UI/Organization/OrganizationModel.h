#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Records/Channel.h"
#include "Core/Records/ChannelFolder.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/Preference.h"
#include "Core/Records/Profile.h"
#include "UI/Organization/OrganizationPendingEdit.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <set>

// One profile's own arrangement of its channel lists: favourites and their order, folders,
// hidden channels and groups, own names and the own order of channels and groups. Every list a
// screen shows passes through the queries here. Lives on the main thread and stores nothing
// itself: every change goes to the organization store first.
//
// Edits run one after another through one queue, and each builds what it saves from the state at
// the moment it writes, so two quick edits of one channel or folder both survive. A reload that
// started before a later local change or reload drops its results.
//
// Queries read only the preferences; views that bind to them pass revision along, which rises
// after every rebuild and every saved order.
//
// Failures never reach the caller: they are logged and shown through errorMessage.
//
// Views name channels by id and folders by their id's text; a channel verb finds its channel in
// the catalog first and does nothing for an id the catalog does not know.
class OrganizationModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own organization model.")
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString pendingEditID READ pendingEditID NOTIFY pendingEditChanged)
    Q_PROPERTY(EditKind pendingEditKind READ pendingEditKind NOTIFY pendingEditChanged)
    // The text the name sheet starts with.
    Q_PROPERTY(QString pendingEditText READ pendingEditText NOTIFY pendingEditChanged)
    // The name sheet's title, and whether an empty name is an answer (it brings the provider's
    // name back).
    Q_PROPERTY(QString pendingEditTitle READ pendingEditTitle NOTIFY pendingEditChanged)
    Q_PROPERTY(bool pendingEditAllowsEmpty READ pendingEditAllowsEmpty NOTIFY pendingEditChanged)
    // The favourites in their order: id, shown name, group as subtitle, logo.
    Q_PROPERTY(RowList *favoriteRows READ favoriteRows CONSTANT)
    // The folders in stored order, with the count of their channels.
    Q_PROPERTY(RowList *folderRows READ folderRows CONSTANT)
    Q_PROPERTY(RowList *hiddenChannelRows READ hiddenChannelRows CONSTANT)

public:
    using PendingEdit = OrganizationPendingEdit;

    // The pending edit's case as the name sheet tells it apart; none without one.
    enum class EditKind { none, renameChannel, renameGroup, newFolder, renameFolder };
    Q_ENUM(EditKind)

    static QString loadFailedMessage();
    static QString saveFailedMessage();
    static QString reorderFailedMessage();
    static QString folderSaveFailedMessage();
    static QString folderDeleteFailedMessage();

    OrganizationModel(Profile profile, std::shared_ptr<OrganizationRepository> repository,
        std::shared_ptr<CatalogRepository> catalog, QObject *parent = nullptr);
    ~OrganizationModel() override;

    const Profile &profile() const { return m_profile; }
    // The profile's catalog, which editors read a group's channels from.
    const std::shared_ptr<CatalogRepository> &catalog() const { return m_catalog; }

    // Each under its own key; a preference that says nothing is not kept after a local save.
    const QHash<QString, Preference> &preferences() const { return m_preferences; }
    // In stored order.
    const QList<ChannelFolder> &folders() const { return m_folders; }
    // The favourites the catalog knows, in favourite order.
    const QList<Channel> &favorites() const { return m_favorites; }
    // Per folder id, its channels the catalog knows, in the folder's order.
    const QHash<QUuid, QList<Channel>> &folderChannels() const { return m_folderChannels; }
    // The hidden channels the catalog knows, by preference key.
    const QList<Channel> &hiddenChannels() const { return m_hiddenChannels; }
    qint64 revision() const { return m_revision; }

    const std::optional<PendingEdit> &pendingEdit() const { return m_pendingEdit; }
    QString pendingEditID() const { return m_pendingEdit ? m_pendingEdit->id() : QString(); }
    EditKind pendingEditKind() const;
    QString pendingEditText() const;
    QString pendingEditTitle() const;
    bool pendingEditAllowsEmpty() const;
    // Whether the name sheet may save the text: always when an empty name is an answer, else
    // when something other than spaces and tabs is left (the edit itself trims line breaks too).
    Q_INVOKABLE static bool acceptsName(const QString &text, bool allowsEmpty);
    void setPendingEdit(const std::optional<PendingEdit> &edit);

    RowList *favoriteRows() const { return m_favoriteRows.get(); }
    RowList *folderRows() const { return m_folderRows.get(); }
    RowList *hiddenChannelRows() const { return m_hiddenChannelRows.get(); }

    // Queries. An item without a preference is visible, no favourite, keeps its own name and its
    // source's position.
    QList<ChannelGroup> orderedGroups(const QList<ChannelGroup> &groups, GroupArea area) const;
    QList<ChannelGroup> visibleGroups(const QList<ChannelGroup> &groups, GroupArea area) const;
    QString groupName(const QString &name, GroupArea area) const;
    Q_INVOKABLE QString groupName(const QString &name, GroupArea::Value area) const
    {
        return groupName(name, GroupArea(area));
    }
    bool isGroupHidden(const QString &name, GroupArea area) const;
    Q_INVOKABLE bool isGroupHidden(const QString &name, GroupArea::Value area) const
    {
        return isGroupHidden(name, GroupArea(area));
    }
    // The names in the user's order, from the catalog's names in the catalog's order.
    Q_INVOKABLE QStringList orderedGroupNames(GroupArea::Value area, const QStringList &groupNames) const;
    Q_INVOKABLE bool hasCustomGroupOrderOf(GroupArea::Value area, const QStringList &groupNames) const;
    bool hasCustomGroupOrder(GroupArea area, const QList<ChannelGroup> &groups) const;
    QList<Channel> orderedChannels(const QList<Channel> &channels) const;
    // Keeps the given order.
    QList<Channel> visibleChannels(const QList<Channel> &channels) const;
    QString displayName(const Channel &channel) const;
    // The user's own name of the channel, else `name`, its name in the source.
    Q_INVOKABLE QString channelName(const QString &channelID, const QString &name) const;
    Q_INVOKABLE QString liveGroupName(const QString &name) const { return groupName(name, GroupArea::live); }
    bool isHidden(const Channel &channel) const;
    Q_INVOKABLE bool isHidden(const QString &channelID) const;
    bool isFavorite(const Channel &channel) const;
    Q_INVOKABLE bool isFavorite(const QString &channelID) const;
    Preference channelPreference(const Channel &channel) const;
    Preference groupPreference(const QString &name, GroupArea area) const;
    // Keys of the hidden preferences that begin with the prefix, in code-point order.
    QStringList hiddenKeys(const QString &prefix) const;

    // Reads preferences and folders, then rebuilds. A failure leaves everything as it was.
    QCoro::Task<> reload();
    // Recomputes the favourites, hidden channels and folder channels from the catalog.
    QCoro::Task<> rebuild();
    // The channels the catalog knows, in the order of the ids; unknown ids are left out.
    QCoro::Task<QList<Channel>> resolveChannels(QStringList ids);
    // Stores one preference; on success updates preferences and, when asked, rebuilds.
    QCoro::Task<> savePreference(Preference preference, bool rebuild);

    void report(const QString &message, const std::exception_ptr &error);

    // Edits. Each waits for the edits before it, then works on the state of that moment.
    QCoro::Task<> toggleFavorite(Channel channel);
    QCoro::Task<> moveFavorites(QList<int> sources, int destination);
    QCoro::Task<> moveFavorite(Channel channel, int step);
    QCoro::Task<> dropFavorite(QString dragged, QString target);
    QCoro::Task<> dropChannel(QString dragged, QString target, QList<Channel> channels);
    QCoro::Task<> moveChannels(QList<Channel> channels, QList<int> sources, int destination);
    QCoro::Task<> saveChannelOrder(QStringList ids);
    QCoro::Task<> moveGroups(GroupArea area, QList<ChannelGroup> groups, QList<int> sources, int destination);
    QCoro::Task<> moveGroup(QString name, GroupArea area, QList<ChannelGroup> groups, int step);
    QCoro::Task<> saveGroupOrder(QStringList names, GroupArea area);
    QCoro::Task<> resetGroupOrder(GroupArea area, QList<ChannelGroup> groups);
    QCoro::Task<> setChannelHidden(bool hidden, Channel channel);
    QCoro::Task<> setGroupHidden(bool hidden, QString name, GroupArea area);
    QCoro::Task<> unhide(QString key);
    QCoro::Task<> renameChannel(Channel channel, std::optional<QString> name);
    QCoro::Task<> renameGroup(QString groupName, GroupArea area, std::optional<QString> name);
    QCoro::Task<> createFolder(QString name, std::optional<Channel> channel);
    QCoro::Task<> renameFolder(ChannelFolder folder, QString name);
    QCoro::Task<> deleteFolder(ChannelFolder folder);
    QCoro::Task<> addToFolder(Channel channel, ChannelFolder folder);
    QCoro::Task<> removeFromFolder(Channel channel, ChannelFolder folder);
    QCoro::Task<> moveFolderChannel(Channel channel, ChannelFolder folder, int step);
    QCoro::Task<> dropFolderChannel(QString dragged, QString target, ChannelFolder folder);
    QCoro::Task<> saveFolder(ChannelFolder folder);

    // The edits as views start them.
    Q_INVOKABLE void reloadNow();
    Q_INVOKABLE void toggleFavorite(const QString &channelID);
    Q_INVOKABLE void moveFavorite(const QString &channelID, int step);
    Q_INVOKABLE void moveFavoriteRows(const QList<int> &sources, int destination);
    Q_INVOKABLE void setChannelHidden(bool hidden, const QString &channelID);
    Q_INVOKABLE void unhideKey(const QString &key);
    // The empty name brings the provider's back.
    Q_INVOKABLE void renameChannel(const QString &channelID, const QString &name);
    Q_INVOKABLE void setGroupHiddenByName(bool hidden, const QString &name, GroupArea::Value area);
    Q_INVOKABLE void renameGroupByName(const QString &groupName, GroupArea::Value area, const QString &name);
    Q_INVOKABLE void moveGroupByName(
        const QString &name, GroupArea::Value area, const QStringList &groupNames, int step);
    Q_INVOKABLE void moveGroupRows(
        GroupArea::Value area, const QStringList &groupNames, const QList<int> &sources, int destination);
    Q_INVOKABLE void resetGroupOrderOf(GroupArea::Value area, const QStringList &groupNames);
    // Without a channel id the new folder starts empty.
    Q_INVOKABLE void createFolder(const QString &name, const QString &channelID);
    Q_INVOKABLE void renameFolder(const QString &folderID, const QString &name);
    Q_INVOKABLE void deleteFolder(const QString &folderID);
    Q_INVOKABLE void addToFolder(const QString &channelID, const QString &folderID);
    Q_INVOKABLE void removeFromFolder(const QString &channelID, const QString &folderID);
    Q_INVOKABLE void moveFolderChannel(const QString &channelID, const QString &folderID, int step);
    // Reorders the channels of a row or list as shown (its ids in the user's order); the offsets
    // and drops are those of DragReorder.
    Q_INVOKABLE void moveChannelRows(const QStringList &channelIDs, const QList<int> &sources, int destination);
    Q_INVOKABLE void dropChannelOnto(const QString &dragged, const QString &target, const QStringList &channelIDs);
    Q_INVOKABLE void dropFavoriteOnto(const QString &dragged, const QString &target);
    Q_INVOKABLE void dropFolderChannelOnto(const QString &dragged, const QString &target, const QString &folderID);

    // The name sheet: each opener sets the pending edit, save runs it with the typed text and
    // closes the sheet at once, before the edit's work.
    Q_INVOKABLE void editChannelName(const QString &channelID);
    Q_INVOKABLE void editGroupName(GroupArea::Value area, const QString &groupName);
    Q_INVOKABLE void startNewFolder(const QString &channelID);
    Q_INVOKABLE void editFolderName(const QString &folderID);
    Q_INVOKABLE void savePendingEdit(const QString &text);
    Q_INVOKABLE void dismissPendingEdit();

    // The list row move of list views: the elements at the sources, in their order, go in front
    // of the element that stood at the destination (at the end when it equals the length).
    static QStringList moveRows(const QStringList &list, const QList<int> &sources, int destination);
    // The single source and the destination that put the dragged id in the target's place; none
    // when either is missing or they are the same.
    struct Drop
    {
        int source;
        int destination;
    };
    static std::optional<Drop> dropMove(const QStringList &ids, const QString &dragged, const QString &target);

Q_SIGNALS:
    void preferencesChanged();
    void foldersChanged();
    void favoritesChanged();
    void folderChannelsChanged();
    void hiddenChannelsChanged();
    void revisionChanged();
    void pendingEditChanged();

private:
    // Waits until the queue lets this edit run; false when the model is going away.
    struct Turn
    {
        OrganizationModel *model;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting);
        bool await_resume() const { return !model->m_closing; }
    };
    Turn turn() { return Turn { this }; }
    void endTurn();

    // What a channel verb of the views does once its channel is found.
    enum class ChannelEdit {
        toggleFavorite,
        moveFavorite,
        hide,
        show,
        rename,
        createFolder,
        addToFolder,
        removeFromFolder,
        moveInFolder,
        editName,
        newFolder,
    };
    struct ChannelEditArguments
    {
        QString text;
        int step = 0;
        QString folderID;
    };
    QCoro::Task<> editChannel(ChannelEdit edit, QString channelID, ChannelEditArguments arguments);
    std::optional<ChannelFolder> heldFolder(const QString &folderID) const;
    static QList<ChannelGroup> groupsNamed(const QStringList &names);
    // Channels that carry only their ids: the order operations read nothing else of them.
    static QList<Channel> channelsWithIDs(const QStringList &ids);
    void showRows();

    void raiseRevision();
    void assignPreferences(QHash<QString, Preference> preferences);
    void assignFolders(QList<ChannelFolder> folders);
    // The stored preference under the key, or a fresh one that says nothing.
    Preference preferenceAt(const QString &key) const;
    std::optional<qint64> sortIndex(const QString &key) const;
    // The catalog's channels of the ids, by id, in one lookup; should that fail, one lookup per
    // id, each failure logged and left out.
    QCoro::Task<QHash<QString, Channel>> lookUpChannels(QStringList ids);
    // The looked-up channels in the order of the ids, repeated ids repeated, unknown ones left out.
    static QList<Channel> channelsInOrder(const QStringList &ids, const QHash<QString, Channel> &known);

    // The bodies of the edits, run while holding the queue's turn.
    QCoro::Task<> storePreference(Preference preference, bool rebuild);
    QCoro::Task<> writeFavoriteOrder(QStringList ids);
    QCoro::Task<> writeChannelOrder(QStringList ids);
    QCoro::Task<> writeGroupOrder(QStringList names, GroupArea area);
    QCoro::Task<> writeFolder(ChannelFolder folder);
    // The folder as the model holds it now, or the caller's value when the model holds none.
    ChannelFolder currentFolder(const ChannelFolder &folder) const;

    const Profile m_profile;
    const std::shared_ptr<OrganizationRepository> m_repository;
    const std::shared_ptr<CatalogRepository> m_catalog;

    QHash<QString, Preference> m_preferences;
    QList<ChannelFolder> m_folders;
    QList<Channel> m_favorites;
    QHash<QUuid, QList<Channel>> m_folderChannels;
    QList<Channel> m_hiddenChannels;
    qint64 m_revision = 0;
    std::optional<PendingEdit> m_pendingEdit;
    const std::unique_ptr<RowList> m_favoriteRows;
    const std::unique_ptr<RowList> m_folderRows;
    const std::unique_ptr<RowList> m_hiddenChannelRows;

    // Rises with every reload started; a reload whose number is no longer current drops what it
    // read.
    quint64 m_reloadGeneration = 0;
    // Rises with every change stored from here; a reload that read across one reads again, as
    // what it read may predate the change.
    quint64 m_localChanges = 0;
    // Rises with every rebuild started; only the latest one assigns its lists.
    quint64 m_rebuildGeneration = 0;

    bool m_editRunning = false;
    bool m_closing = false;
    std::deque<std::coroutine_handle<>> m_waitingEdits;
};
