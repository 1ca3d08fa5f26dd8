#pragma once

#include "Data/Store/StoreConfiguration.h"
#include "Data/Store/StoreSchema.h"

#include <QString>

#include <memory>

// One named store: its file (or its private in-memory database) and its schema. Every executor
// of the store opens its own connection to it on its own thread.
//
// On disk the store is "<folder>/<name>.sqlite". The folder is created 0700 and the file 0600
// before the database opens it, so neither is ever wider; the journal files take the file's mode.
class StoreContainer
{
public:
    // Creates what is missing of the folder and the file; throws StoreError (openFailed).
    static std::shared_ptr<StoreContainer> open(StoreConfiguration configuration, StoreSchema schema);

    // The program's data folder.
    static QString defaultFolder();
    static QString fileName(const QString &storeName);

    const StoreConfiguration &configuration() const { return m_configuration; }
    const StoreSchema &schema() const { return m_schema; }
    const QString &name() const { return m_configuration.name; }
    // Empty for a store in memory.
    const QString &filePath() const { return m_filePath; }
    // What the database driver opens.
    const QString &databaseName() const { return m_databaseName; }
    const QString &connectOptions() const { return m_connectOptions; }

private:
    StoreContainer() = default;

    StoreConfiguration m_configuration;
    StoreSchema m_schema;
    QString m_filePath;
    QString m_databaseName;
    QString m_connectOptions;
};
