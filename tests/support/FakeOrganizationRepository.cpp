/*
 * Keeps preferences and folders in two hashes keyed by profile, so one profile's records stay
 * apart from another's. Each operation first passes through throwIfFailing(), so a failing call
 * leaves both hashes as they were. Reads return copies, empty for an unknown profile, and writes
 * edit the hashes in place.
 */
#include "tests/support/FakeOrganizationRepository.h"

#include "Core/Records/PreferenceKey.h"

void FakeOrganizationRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

QCoro::Task<QHash<QString, Preference>> FakeOrganizationRepository::preferences(QUuid profileID)
{
    throwIfFailing();
    co_return m_preferences.value(profileID);
}

QCoro::Task<> FakeOrganizationRepository::savePreference(Preference preference, QUuid profileID)
{
    throwIfFailing();
    // A default preference is kept as absence, so its key is removed; find() rather than
    // operator[] avoids adding an empty entry for an unknown profile.
    if (preference.isDefault()) {
        const auto found = m_preferences.find(profileID);
        if (found != m_preferences.end())
            found->remove(preference.key);
    } else {
        m_preferences[profileID].insert(preference.key, preference);
    }
    co_return;
}

QCoro::Task<> FakeOrganizationRepository::reorderFavorites(QStringList channelIDs, QUuid profileID)
{
    throwIfFailing();
    const auto found = m_preferences.find(profileID);
    if (found == m_preferences.end())
        co_return;
    // Positions count the whole given list: for a, b, c where b is no favorite, a gets 0 and c
    // gets 2. Favorites left out of the list keep their old order.
    for (qsizetype position = 0; position < channelIDs.size(); ++position) {
        const auto preference = found->find(PreferenceKey::channel(channelIDs[position]));
        if (preference != found->end() && preference->isFavorite)
            preference->favoriteOrder = position;
    }
}

QCoro::Task<QList<ChannelFolder>> FakeOrganizationRepository::folders(QUuid profileID)
{
    throwIfFailing();
    co_return m_folders.value(profileID);
}

QCoro::Task<> FakeOrganizationRepository::saveFolder(ChannelFolder folder, QUuid profileID)
{
    throwIfFailing();
    QList<ChannelFolder> &folders = m_folders[profileID];
    // A folder with a known id is replaced where it stands, so an edit keeps its place; a new one
    // goes last.
    for (ChannelFolder &stored : folders) {
        if (stored.id == folder.id) {
            stored = std::move(folder);
            co_return;
        }
    }
    folders.append(std::move(folder));
}

QCoro::Task<> FakeOrganizationRepository::deleteFolder(QUuid folderID, QUuid profileID)
{
    throwIfFailing();
    const auto found = m_folders.find(profileID);
    if (found != m_folders.end())
        found->removeIf([&](const ChannelFolder &folder) { return folder.id == folderID; });
    co_return;
}

QCoro::Task<> FakeOrganizationRepository::deleteAll(QUuid profileID)
{
    throwIfFailing();
    m_preferences.remove(profileID);
    m_folders.remove(profileID);
    co_return;
}
