/*
 * Fills fake repositories with an invented, heavily customised profile and lists the gallery shots
 * that show it. organizationEditors() builds the data and returns the models as named properties,
 * which settingsPage() and listEditor() adapt to the screen being shot. A shot pairs such a
 * builder with a step that focuses a row or fakes a drag once the scene is up. These steps find
 * rows by names made from channel ids and group names, so reordering the channels or renaming a
 * group changes which row a shot points at.
 */
#include "Core/Records/PreferenceKey.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/RowList.h"
#include "gallery/GalleryShots.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QQuickItem>

// The favourites and folders page, the folder editor and the list editor over one profile that
// has made the program its own: favourites, three folders, own names, hidden channels and
// groups, its own order of the live groups and of the start page's rows.

namespace {

const QUuid kProfile = QUuid(QStringLiteral("{6f1c2a4e-0b7d-4c59-9a51-2d8e3f4b6a22}"));

struct Source
{
    const char *group;
    QStringList names;
};

// Sets the key and leaves the other fields at their defaults. To add to a key saved earlier, start
// from the stored record instead, or its earlier values are missing from the one saved.
Preference preference(const QString &key)
{
    Preference made;
    made.key = key;
    return made;
}

// The group name doubles as row id, and shots find rows by it, as in category-Deutschland. The
// value in extra lines up with the role name given to the constructor.
RowList *groupList(const QList<ChannelGroup> &groups, QObject *owner)
{
    auto *list = new RowList({ QByteArrayLiteral("channelCount") }, owner);
    QList<RowList::Row> rows;
    for (const ChannelGroup &group : groups) {
        RowList::Row row;
        row.id = group.name;
        row.title = group.name;
        row.extra = { group.channelCount };
        rows.append(row);
    }
    list->setRows(rows);
    return list;
}

// Gives repeatable, differing counts: the sum grows before it is used, so the first name gets 14 +
// 23 = 37, the second 60, the third 83.
QList<ChannelGroup> groupsNamed(const QStringList &names)
{
    QList<ChannelGroup> groups;
    qint64 count = 14;
    for (const QString &name : names)
        groups.append(ChannelGroup { name, count += 23 });
    return groups;
}

QVariantMap organizationEditors(GalleryFixtures &fixtures)
{
    Profile profile;
    profile.id = kProfile;
    profile.name = QStringLiteral("Zuhause");
    const QList<Source> sources {
        { "Schweiz",
            { "CH | SRF 1 HD", "CH | SRF zwei HD", "CH | SRF info", "CH | RTS 1", "CH | RSI LA 1", "CH | 3+",
                "CH | TV24", "CH | Blue Zoom" } },
        { "Deutschland", { "Das Erste HD", "ZDF HD", "3sat", "ARTE HD", "phoenix", "KiKA" } },
        { "Sport", { "Blue Sport 1", "Eurosport 1", "SPORT1", "DAZN 1", "MySports One" } },
        { "Nachrichten", { "n-tv", "WELT", "CNN International", "BBC World News", "France 24" } },
        { "Kinder", { "Super RTL", "Toggo plus", "Nick" } },
        { "Musik", { "MTV", "Deluxe Music" } },
    };
    QList<Channel> channels;
    QHash<QString, QString> ids;
    for (const Source &source : sources) {
        for (const QString &name : source.names) {
            // Ids count on across the groups: CH | SRF 1 HD is ch-1, Das Erste HD, after eight
            // Swiss channels, ch-9, and Eurosport 1 ch-16. The hash is keyed by the name alone, so
            // a name may stand in one group only; a repeat would replace the earlier id.
            const QString id = QStringLiteral("ch-%1").arg(channels.size() + 1);
            ids.insert(name, id);
            channels.append(
                RecordBuilders::channel(id, QString::fromLatin1(source.group), std::nullopt, std::nullopt, name));
        }
    }
    auto catalog = std::make_shared<FakeCatalogRepository>();
    awaitTask(catalog->importChannels(profile.id, FakeStreams::of(channels)));

    auto store = std::make_shared<FakeOrganizationRepository>();
    const QStringList favourites { "CH | SRF 1 HD", "Das Erste HD", "Blue Sport 1", "ARTE HD", "ZDF HD" };
    for (qsizetype i = 0; i < favourites.size(); ++i) {
        // A name that is not in sources gives an empty id without any error, so the spelling here
        // and in the lists below has to match exactly.
        Preference favourite = preference(PreferenceKey::channel(ids.value(favourites.at(i))));
        favourite.isFavorite = true;
        favourite.favoriteOrder = i;
        awaitTask(store->savePreference(favourite, profile.id));
    }
    const QList<std::pair<QString, QString>> ownNames { { "CH | SRF 1 HD", "SRF 1" },
        { "CH | SRF zwei HD", "SRF zwei" }, { "ARTE HD", "Arte" } };
    for (const auto &[name, own] : ownNames) {
        const QString key = PreferenceKey::channel(ids.value(name));
        // CH | SRF 1 HD and ARTE HD are favourites already; starting from their stored records
        // keeps isFavorite and favoriteOrder beside the new name. CH | SRF zwei HD has none yet
        // and takes the fallback.
        Preference named = awaitTask(store->preferences(profile.id)).value(key, preference(key));
        named.customName = own;
        awaitTask(store->savePreference(named, profile.id));
    }
    for (const QString name : { "CH | 3+", "CH | TV24", "DAZN 1" }) {
        Preference hidden = preference(PreferenceKey::channel(ids.value(name)));
        hidden.isHidden = true;
        awaitTask(store->savePreference(hidden, profile.id));
    }
    Preference music = preference(PreferenceKey::group(GroupArea::live, QStringLiteral("Musik")));
    music.isHidden = true;
    awaitTask(store->savePreference(music, profile.id));
    Preference news = preference(PreferenceKey::group(GroupArea::live, QStringLiteral("Nachrichten")));
    news.customName = QStringLiteral("News");
    awaitTask(store->savePreference(news, profile.id));
    const QStringList liveOrder { "Sport", "Schweiz", "Deutschland", "Nachrichten", "Kinder", "Musik" };
    for (qsizetype i = 0; i < liveOrder.size(); ++i) {
        const QString key = PreferenceKey::group(GroupArea::live, liveOrder.at(i));
        // Musik was hidden and Nachrichten renamed just before, so their records are read back:
        // Musik stays hidden and gets sortIndex 5, Nachrichten stays News and gets 3.
        Preference placed = awaitTask(store->preferences(profile.id)).value(key, preference(key));
        placed.sortIndex = i;
        awaitTask(store->savePreference(placed, profile.id));
    }
    for (const QString name : { "Erotik", "Bollywood" }) {
        Preference hidden = preference(PreferenceKey::group(GroupArea::movie, name));
        hidden.isHidden = true;
        awaitTask(store->savePreference(hidden, profile.id));
    }
    Preference action = preference(PreferenceKey::group(GroupArea::movie, QStringLiteral("Action & Abenteuer")));
    action.customName = QStringLiteral("Action");
    awaitTask(store->savePreference(action, profile.id));

    const QList<std::pair<QString, QStringList>> folders {
        { "Sport & Spiel", { "Blue Sport 1", "Eurosport 1", "MySports One" } },
        { "Abends", { "ARTE HD", "3sat", "CH | SRF 1 HD" } },
        { "Kinder", { "KiKA", "Toggo plus" } },
    };
    for (const auto &[name, members] : folders) {
        ChannelFolder folder;
        // The id is new on every call, so a shot cannot name a folder row in advance;
        // firstFolderRow() reads it from the model.
        folder.id = QUuid::createUuid();
        folder.name = name;
        for (const QString &member : members)
            folder.channelIDs.append(ids.value(member));
        awaitTask(store->saveFolder(folder, profile.id));
    }

    auto *organization = new OrganizationModel(profile, store, catalog, &fixtures.keeper);
    awaitTask(organization->reload());

    auto *settings
        = new SettingsModel(std::make_shared<FakeSettingsRepository>(), fixtures.clock, 0.4, &fixtures.keeper);
    // These changes go through the model and not through stored preferences. A toggle flips the
    // state it finds, so a second call for the same section would undo the first.
    settings->moveHomeSections({ int(HomeSection::favorites) }, 0);
    settings->toggleHomeSection(QStringLiteral("lastChannel"));
    settings->toggleHomeSection(QStringLiteral("series"));

    // The catalogue was filled with live channels only, so movie and series groups are made from
    // bare names. Action & Abenteuer, Bollywood and Erotik have to stay here, as preferences above
    // refer to them.
    const QStringList movies { "Neu im Kino", "Action & Abenteuer", "Komödie", "Drama", "Dokumentarfilm", "Familie",
        "Krimi", "Thriller", "Science-Fiction", "Klassiker", "Bollywood", "Erotik" };
    const QStringList series { "Krimiserien", "Comedy", "Doku-Serien", "Anime" };
    return { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization) },
        { QStringLiteral("settings"), QVariant::fromValue<QObject *>(settings) },
        { QStringLiteral("liveGroups"),
            QVariant::fromValue<QObject *>(groupList(awaitTask(catalog->groups(profile.id)), &fixtures.keeper)) },
        { QStringLiteral("movieGroups"),
            QVariant::fromValue<QObject *>(groupList(groupsNamed(movies), &fixtures.keeper)) },
        { QStringLiteral("seriesGroups"),
            QVariant::fromValue<QObject *>(groupList(groupsNamed(series), &fixtures.keeper)) } };
}

// The page of the settings takes no settings model.
QVariantMap settingsPage(GalleryFixtures &fixtures)
{
    QVariantMap properties = organizationEditors(fixtures);
    properties.remove(QStringLiteral("settings"));
    return properties;
}

std::function<QVariantMap(GalleryFixtures &)> listEditor(const QString &page, bool closable)
{
    // The map is built when the function is called, not when the shots are listed, so each call
    // makes its own stores and models. The arguments are gone by then, hence the captures by copy.
    return [page, closable](GalleryFixtures &fixtures) {
        QVariantMap properties = organizationEditors(fixtures);
        properties.insert(QStringLiteral("page"), page);
        properties.insert(QStringLiteral("closable"), closable);
        return properties;
    };
}

// A drag in progress: the row under the pointer shows where the dragged one would land.
void dragOver(ScreenScene &scene, const QString &row)
{
    // The row may not exist yet, so it is awaited and then looked up again; if it is still
    // missing, nothing is marked. A row passed here needs a dropTarget property that holds an
    // object.
    ScreenScene::waitFor([&] { return scene.find(row) != nullptr; });
    if (QQuickItem *target = scene.find(row))
        target->property("dropTarget").value<QObject *>()->setProperty("targeted", true);
}

void focus(ScreenScene &scene, const QString &name)
{
    // With the tab reason, Qt Quick Controls take the focus as coming from the keyboard and set
    // visualFocus, which the default reason does not do.
    ScreenScene::waitFor([&] { return scene.find(name) != nullptr; });
    if (QQuickItem *item = scene.find(name))
        item->forceActiveFocus(Qt::TabFocusReason);
}

QString firstFolderRow(ScreenScene &scene)
{
    auto *organization = scene.root()->property("organization").value<OrganizationModel *>();
    return QStringLiteral("folder-") + organization->folderRows()->rows().first().id;
}

} // namespace

QList<GalleryShot> organizationShots()
{
    return {
        { QStringLiteral("organization-settings"), QStringLiteral("OrganizationSettingsShot"), settingsPage,
            [](ScreenScene &scene) { focus(scene, QStringLiteral("favorite-ch-9")); } },
        { QStringLiteral("organization-settings-hidden"), QStringLiteral("OrganizationSettingsShot"), settingsPage,
            [](ScreenScene &scene) { focus(scene, QStringLiteral("hidden-group:live:Musik")); } },
        { QStringLiteral("folder-editor"), QStringLiteral("OrganizationSettingsShot"), settingsPage,
            [](ScreenScene &scene) {
                // Return goes to the focused item, so the folder row needs the focus first. ch-16
                // is Eurosport 1, a member of Sport & Spiel, and its row is sought once the editor
                // is open.
                focus(scene, firstFolderRow(scene));
                scene.press(Qt::Key_Return);
                ScreenScene::waitFor([&] { return scene.find(QStringLiteral("folderEditor")) != nullptr; });
                focus(scene, QStringLiteral("folderChannel-ch-16"));
            } },
        { QStringLiteral("list-editor-categories"), QStringLiteral("ListEditorShot"),
            listEditor(QStringLiteral("categories"), true),
            [](ScreenScene &scene) { dragOver(scene, QStringLiteral("category-Deutschland")); } },
        { QStringLiteral("list-editor-movies"), QStringLiteral("ListEditorShot"),
            listEditor(QStringLiteral("categories"), false),
            [](ScreenScene &scene) {
                // Erotik is a movie group, so its row cannot turn up while the editor lists the
                // live groups. It is also hidden by its preference.
                if (QObject *editor = scene.findObject(QStringLiteral("categoryEditor")))
                    editor->setProperty("area", int(GroupArea::movie));
                focus(scene, QStringLiteral("eye-Erotik"));
            } },
        { QStringLiteral("list-editor-channels"), QStringLiteral("ListEditorShot"),
            listEditor(QStringLiteral("channels"), true),
            [](ScreenScene &scene) {
                QObject *channels = scene.findObject(QStringLiteral("channelEditorModel"));
                // The method is called by name at run time, so the compiler does not notice a
                // rename or another argument type. ch-2 and ch-3 both belong to Schweiz, so the
                // chosen source has to list that group.
                QMetaObject::invokeMethod(channels, "chooseSource", Q_ARG(int, 2));
                ScreenScene::waitFor([&] { return channels->property("count").toInt() > 0; });
                dragOver(scene, QStringLiteral("channel-ch-3"));
                focus(scene, QStringLiteral("star-ch-2"));
            } },
        { QStringLiteral("list-editor-favorites"), QStringLiteral("ListEditorShot"),
            listEditor(QStringLiteral("channels"), true), [](ScreenScene &) {} },
        { QStringLiteral("list-editor-home"), QStringLiteral("ListEditorShot"),
            listEditor(QStringLiteral("home"), true),
            [](ScreenScene &scene) { dragOver(scene, QStringLiteral("home-onAir")); } },
    };
}
