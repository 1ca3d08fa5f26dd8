#pragma once

#include "Core/Records/AppSettings.h"
#include "Core/Runtime/Instant.h"
#include "Data/Store/StoreConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One row of SettingsRecord: a settings document under its name. The program's settings are the
// newest row named "app".
struct SettingsRecord
{
    static QString appKey() { return QStringLiteral("app"); }

    qint64 rowID = 0;
    QString key;
    // The settings as compact UTF-8 JSON.
    QByteArray json;
    Instant updatedAt;

    // Throws JsonError when the document is no settings object.
    AppSettings settings() const;
    // Nothing where settings() throws.
    std::optional<AppSettings> readableSettings() const;
    // Throws JsonError (invalidValue) for a setting JSON cannot hold.
    static QByteArray encode(const AppSettings &settings);

    // The rows named key, newest first (rows of equal date in the order they were written).
    static QList<SettingsRecord> fetch(StoreConnection &db, const QString &key);
    // Every row, whatever its name.
    static QList<SettingsRecord> fetchAll(StoreConnection &db);

    void insert(StoreConnection &db);
    void update(StoreConnection &db) const;
    void remove(StoreConnection &db) const;
};
