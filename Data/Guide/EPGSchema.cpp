#include "Data/Guide/EPGSchema.h"

StoreSchema EPGSchema::schema()
{
    StoreSchema schema;
    schema.storeName = storeName();
    schema.steps.append(QStringList {
        // Instants are seconds since 1970 as REAL, which keeps every fraction and compares exactly.
        QStringLiteral("CREATE TABLE ProgrammeRecord ("
                       "profileID BLOB NOT NULL, importID INTEGER NOT NULL, channelID TEXT NOT NULL, "
                       "start REAL NOT NULL, stop REAL NOT NULL, title TEXT NOT NULL, subtitle TEXT, "
                       "programmeDescription TEXT, category TEXT, iconURLString TEXT, foldedTitle TEXT NOT NULL)"),
        QStringLiteral(
            "CREATE INDEX ProgrammeRecordByChannel ON ProgrammeRecord (profileID, importID, channelID, start)"),
        // Title searches walk the window by start and stop at their limit.
        QStringLiteral("CREATE INDEX ProgrammeRecordByStart ON ProgrammeRecord (profileID, importID, start)"),
        QStringLiteral("CREATE TABLE EPGStateRecord ("
                       "profileID BLOB NOT NULL, importID INTEGER NOT NULL, updatedAt REAL NOT NULL)"),
    });
    // The window of a channel ends its index range by start but is cut by stop as well: with
    // stop in the index, the programmes before the window are passed over without reading rows.
    schema.steps.append(QStringList {
        QStringLiteral("DROP INDEX ProgrammeRecordByChannel"),
        QStringLiteral(
            "CREATE INDEX ProgrammeRecordByChannel ON ProgrammeRecord (profileID, importID, channelID, start, stop)"),
    });
    // A title search tests every programme of its window until it has its results; with stop
    // and the folded title in the index, the ones that do not match are passed over without
    // reading their rows.
    schema.steps.append(QStringList {
        QStringLiteral("DROP INDEX ProgrammeRecordByStart"),
        QStringLiteral("CREATE INDEX ProgrammeRecordByStart ON ProgrammeRecord (profileID, importID, start, stop, "
                       "foldedTitle)"),
    });
    // The longest programme of an import bounds how long before a window a programme that still
    // overlaps it can have begun, so a query seeks straight to the window instead of passing over
    // every earlier programme of the channel. Imports written before know none (NULL).
    schema.steps.append(QStringList {
        QStringLiteral("ALTER TABLE EPGStateRecord ADD COLUMN longestProgramme REAL"),
    });
    // Each import writes a table of its own, without indexes while its rows arrive, and builds
    // them once it has all of them: building an index over a finished table is several times
    // faster than keeping two indexes up to date row by row. This table names the import tables
    // and their profiles, so that a killed import's table is found again. The guide stored before
    // stays in ProgrammeRecord and is read from there until the profile's next import replaces it.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE ProgrammeTableRecord (importID INTEGER PRIMARY KEY, profileID BLOB NOT NULL)"),
    });
    return schema;
}

QString EPGSchema::importTable(qint64 importID)
{
    return QStringLiteral("ProgrammeRecord_%1").arg(importID);
}

QString EPGSchema::createTable(const QString &table)
{
    return QStringLiteral("CREATE TABLE %1 ("
                          "profileID BLOB NOT NULL, importID INTEGER NOT NULL, channelID TEXT NOT NULL, "
                          "start REAL NOT NULL, stop REAL NOT NULL, title TEXT NOT NULL, subtitle TEXT, "
                          "programmeDescription TEXT, category TEXT, iconURLString TEXT, foldedTitle TEXT NOT NULL)")
        .arg(table);
}

QStringList EPGSchema::createIndexes(const QString &table)
{
    return {
        QStringLiteral("CREATE INDEX %1 ON %2 (profileID, importID, channelID, start, stop)")
            .arg(byChannel(table), table),
        QStringLiteral("CREATE INDEX %1 ON %2 (profileID, importID, start, stop, foldedTitle)")
            .arg(byStart(table), table),
    };
}
