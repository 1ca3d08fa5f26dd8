/*
 * Keeps the app settings as a JSON document under one key, for which several rows may exist.
 * Loading takes the first row fetched; saving writes to the first readable row, drops the other
 * readable ones and leaves the unreadable ones alone.
 */
#include "Data/UserData/SettingsActor.h"

#include "Core/Runtime/JsonError.h"
#include "Core/Runtime/Log.h"
#include "Data/UserData/UpdateStamp.h"

SettingsActor::SettingsActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

QList<SettingsRecord> SettingsActor::settingsRecords()
{
    return connection().readTransaction(
        [](StoreConnection &db) { return SettingsRecord::fetch(db, SettingsRecord::appKey()); });
}

AppSettings SettingsActor::loadSettings()
{
    const QList<SettingsRecord> records = settingsRecords();
    // Defaults are returned only when no row exists; an unreadable first document throws instead.
    if (records.isEmpty())
        return AppSettings();
    return records.first().settings();
}

void SettingsActor::saveSettings(const AppSettings &settings)
{
    // Encoding comes first, so a failure there happens before a transaction is open.
    const QByteArray json = SettingsRecord::encode(settings);
    connection().transaction([&](StoreConnection &db) {
        QList<SettingsRecord> records = settingsRecords();
        // Unreadable documents stay; whatever is written must come after every one of them.
        QList<SettingsRecord> readable;
        std::optional<Instant> latestUnreadable;
        for (const SettingsRecord &record : records) {
            try {
                // The result is dropped; the call only tests whether the document can be read.
                record.settings();
                readable.append(record);
            } catch (const JsonError &error) {
                qCWarning(logStore, "Einstellungen nicht lesbar, sie bleiben erhalten: %s",
                    qPrintable(error.debugDescription()));
                if (!latestUnreadable || *latestUnreadable < record.updatedAt)
                    latestUnreadable = record.updatedAt;
            }
        }
        // Readable rows needn't be considered, as they are overwritten or removed below.
        const Instant stamp = nextUpdateStamp(m_clock->now(), { latestUnreadable });
        if (readable.isEmpty()) {
            SettingsRecord record;
            record.key = SettingsRecord::appKey();
            record.json = json;
            record.updatedAt = stamp;
            record.insert(db);
            return;
        }
        // Taken out of the list so that the loop below can't remove it: of three readable rows,
        // the first is updated and two are deleted.
        SettingsRecord newest = readable.takeFirst();
        newest.json = json;
        newest.updatedAt = stamp;
        newest.update(db);
        for (const SettingsRecord &older : readable)
            older.remove(db);
    });
}
