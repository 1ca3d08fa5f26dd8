#include "Data/Store/StoreContainer.h"
#include "Data/Store/StoreError.h"
#include "Data/Store/StoreExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <sys/stat.h>

namespace {

StoreSchema notesSchema(int steps)
{
    StoreSchema schema;
    schema.storeName = QStringLiteral("Notes");
    schema.steps.append(QStringList { QStringLiteral("CREATE TABLE Note (text TEXT NOT NULL)") });
    if (steps > 1)
        schema.steps.append(
            QStringList { QStringLiteral("ALTER TABLE Note ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("CREATE UNIQUE INDEX NoteByText ON Note (text)") });
    return schema;
}

StoreConfiguration onDisk(const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("Notes");
    configuration.folder = folder;
    return configuration;
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 0777;
}

int userVersionOf(const QString &path)
{
    int version = -1;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        database.setDatabaseName(path);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
                version = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return version;
}

QStringList notes(StoreExecutor &executor)
{
    return executor.readBlocking([](StoreConnection &db) {
        SqlStatement statement = db.prepare(QStringLiteral("SELECT text FROM Note ORDER BY rowid"));
        statement.exec();
        QStringList result;
        while (statement.next())
            result.append(statement.text(0));
        return result;
    });
}

void addNote(StoreConnection &db, const QString &text)
{
    db.prepare(QStringLiteral("INSERT INTO Note (text) VALUES (?)")).bind(0, text).exec();
}

StoreError::Case openFailureOf(const StoreConfiguration &configuration, const StoreSchema &schema)
{
    try {
        StoreExecutor executor(StoreContainer::open(configuration, schema));
    } catch (const StoreError &error) {
        return error.errorCase();
    }
    return StoreError::Case(-1);
}

} // namespace

class StoreFoundationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderAndFilesArePrivateFromTheStart()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("a/b"));
        StoreExecutor executor(StoreContainer::open(onDisk(folder), notesSchema(1)));
        executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("x")); });

        QCOMPARE(modeOf(root.filePath(QStringLiteral("a"))), mode_t(0700));
        QCOMPARE(modeOf(folder), mode_t(0700));
        const QString file = folder + QStringLiteral("/Notes.sqlite");
        QCOMPARE(modeOf(file), mode_t(0600));
        // The journal files are made by the database beside the file, with the file's mode.
        QCOMPARE(modeOf(file + QStringLiteral("-wal")), mode_t(0600));
        QCOMPARE(modeOf(file + QStringLiteral("-shm")), mode_t(0600));
    }

    void writeAheadJournalWithNormalSyncAndAnUnmappedBoundedPageCache()
    {
        QTemporaryDir root;
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
        const auto settings = [&executor] {
            return executor.readBlocking([](StoreConnection &db) {
                QStringList result;
                for (const QString &pragma :
                    { QStringLiteral("PRAGMA journal_mode"), QStringLiteral("PRAGMA synchronous"),
                        QStringLiteral("PRAGMA mmap_size"), QStringLiteral("PRAGMA cache_size") }) {
                    SqlStatement statement = db.prepare(pragma);
                    statement.exec();
                    result.append(statement.next() ? statement.text(0) : QString());
                }
                return result;
            });
        };
        // synchronous NORMAL is 1; a negative cache size counts KiB. No page of the file is
        // mapped, also not after a write.
        const QStringList expected { QStringLiteral("wal"), QStringLiteral("1"), QStringLiteral("0"),
            QStringLiteral("-4096") };
        QCOMPARE(settings(), expected);
        executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("geschrieben")); });
        QCOMPARE(settings(), expected);
        QCOMPARE(notes(executor), QStringList({ QStringLiteral("geschrieben") }));
    }

    void rowsOutliveTheExecutorOnDiskButNotInMemory()
    {
        QTemporaryDir root;
        {
            StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
            executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("kept")); });
        }
        StoreExecutor reopened(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
        QCOMPARE(notes(reopened), QStringList({ QStringLiteral("kept") }));

        StoreConfiguration memory = onDisk(QString());
        memory.inMemory = true;
        {
            StoreExecutor executor(StoreContainer::open(memory, notesSchema(1)));
            executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("gone")); });
            QCOMPARE(notes(executor), QStringList({ QStringLiteral("gone") }));
        }
        StoreExecutor fresh(StoreContainer::open(memory, notesSchema(1)));
        QVERIFY(notes(fresh).isEmpty());
    }

    void schemaStepsBringAnOlderFileUpToDate()
    {
        QTemporaryDir root;
        {
            StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
            executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("old")); });
        }
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(2)));
        QCOMPARE(notes(executor), QStringList({ QStringLiteral("old") }));
        executor.writeBlocking(
            [](StoreConnection &db) { db.prepare(QStringLiteral("UPDATE Note SET pinned = 1")).exec(); });
        QCOMPARE(userVersionOf(root.filePath(QStringLiteral("Notes.sqlite"))), 2);
    }

    void newerFileIsRefusedAndLeftAlone()
    {
        QTemporaryDir root;
        {
            StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(2)));
            executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("from the future")); });
        }
        try {
            StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
            QFAIL("a file of a newer schema was opened");
        } catch (const StoreError &error) {
            QCOMPARE(error.errorCase(), StoreError::Case::newerSchema);
            QCOMPARE(error.userMessage(),
                QStringLiteral("Die gespeicherten Daten stammen von einer neueren Version des Programms."));
        }
        QCOMPARE(userVersionOf(root.filePath(QStringLiteral("Notes.sqlite"))), 2);
        StoreExecutor again(StoreContainer::open(onDisk(root.path()), notesSchema(2)));
        QCOMPARE(notes(again), QStringList({ QStringLiteral("from the future") }));
    }

    void unreadableFileIsRefused()
    {
        QTemporaryDir root;
        QFile file(root.filePath(QStringLiteral("Notes.sqlite")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QCOMPARE(openFailureOf(onDisk(root.path()), notesSchema(1)), StoreError::Case::openFailed);

        // A folder that cannot be made: its parent is a file.
        QCOMPARE(openFailureOf(onDisk(root.filePath(QStringLiteral("Notes.sqlite/sub"))), notesSchema(1)),
            StoreError::Case::openFailed);
    }

    void failedOperationLeavesNothingForALaterCommit()
    {
        QTemporaryDir root;
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(2)));
        executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("a")); });
        bool failed = false;
        try {
            executor.writeBlocking([](StoreConnection &db) {
                addNote(db, QStringLiteral("b"));
                addNote(db, QStringLiteral("a"));
            });
        } catch (const StoreError &error) {
            failed = error.errorCase() == StoreError::Case::statementFailed;
        }
        QVERIFY(failed);
        executor.writeBlocking([](StoreConnection &db) { addNote(db, QStringLiteral("c")); });
        QCOMPARE(notes(executor), QStringList({ QStringLiteral("a"), QStringLiteral("c") }));
    }

    void errorsNameNoBoundValue()
    {
        QTemporaryDir root;
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(2)));
        const QString secret = QStringLiteral("http://user:geheim@example.com/live/user/geheim/1.ts");
        executor.writeBlocking([&](StoreConnection &db) { addNote(db, secret); });
        try {
            executor.writeBlocking([&](StoreConnection &db) { addNote(db, secret); });
            QFAIL("a duplicate was accepted");
        } catch (const StoreError &error) {
            const QString text = error.debugDescription() + error.userMessage() + QString::fromUtf8(error.what());
            QVERIFY2(!text.contains(QStringLiteral("geheim")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("example.com")), qPrintable(text));
            // Still says what failed.
            QVERIFY2(text.contains(QStringLiteral("INSERT INTO Note")), qPrintable(text));
        }
    }
};

QTEST_MAIN(StoreFoundationTest)
#include "StoreFoundationTest.moc"
