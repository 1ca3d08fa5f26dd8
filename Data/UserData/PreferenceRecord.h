#pragma once

#include "Core/Records/Preference.h"
#include "Core/Runtime/Instant.h"
#include "Data/Store/StoreConnection.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One row of PreferenceRecord: a stored Preference of one profile. Two rows may carry one key;
// every operation says which of them it uses.
struct PreferenceRecord
{
    qint64 rowID = 0;
    QUuid profileID;
    QString key;
    bool isFavorite = false;
    qint64 favoriteOrder = 0;
    bool isHidden = false;
    std::optional<QString> customName;
    std::optional<qint64> sortIndex;
    // When the row was made or last changed; decides between two rows of one key.
    Instant updatedAt;

    static PreferenceRecord make(QUuid profileID, const Preference &preference, Instant now);
    // Takes the preference's values; the row keeps its profile and key.
    void apply(const Preference &preference, Instant now);
    Preference preference() const;

    // The rows of one profile (all rows without one), in the order they were written.
    static QList<PreferenceRecord> fetch(StoreConnection &db, std::optional<QUuid> profileID);
    // The first row of the profile with that key, in the order they were written.
    static std::optional<PreferenceRecord> fetchFirst(StoreConnection &db, QUuid profileID, const QString &key);

    void insert(StoreConnection &db);
    void update(StoreConnection &db) const;
    void remove(StoreConnection &db) const;
};
