#include "Data/Store/EncodedRows.h"
#include "Data/Store/LogFolder.h"
#include "Data/Store/StoreContainer.h"
#include "Data/Store/StoreError.h"
#include "Data/Store/StoreExecutor.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <sqlite3.h>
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

// The texts of the statements the connection holds prepared, in no particular order.
QStringList preparedTexts(const StoreConnection &db)
{
    const QVariant handle = db.database().driver()->handle();
    sqlite3 *database = *static_cast<sqlite3 *const *>(handle.constData());
    QStringList texts;
    for (sqlite3_stmt *statement = sqlite3_next_stmt(database, nullptr); statement;
         statement = sqlite3_next_stmt(database, statement))
        texts.append(QString::fromUtf8(sqlite3_sql(statement)));
    texts.sort();
    return texts;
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

    // A table dropped and made again under its name (an import's table) leaves no statement of the
    // old one behind, and one still in use when the name is forgotten finishes its rows; names
    // that only begin or end like the forgotten one are other tables.
    void statementsOfADroppedTableAreForgotten()
    {
        QTemporaryDir root;
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
        const QStringList tables { QStringLiteral("Item_1"), QStringLiteral("Item_10"), QStringLiteral("Item"),
            QStringLiteral("OldItem_1"), QStringLiteral("Item_1x") };
        const auto select = [](const QString &table) { return QStringLiteral("SELECT value FROM %1").arg(table); };
        executor.writeBlocking([&](StoreConnection &db) {
            for (const QString &table : tables) {
                db.execute(QStringLiteral("CREATE TABLE %1 (value TEXT)").arg(table));
                db.prepare(QStringLiteral("INSERT INTO %1 (value) VALUES (?)").arg(table)).bind(0, table).exec();
                db.prepare(QStringLiteral("INSERT INTO %1 (value) VALUES (?)").arg(table)).bind(0, table).exec();
            }
        });
        const QStringList kept = executor.readBlocking([&](StoreConnection &db) {
            for (const QString &table : tables) {
                SqlStatement statement = db.prepare(select(table));
                statement.exec();
            }
            return preparedTexts(db);
        });
        for (const QString &table : tables)
            QVERIFY2(kept.contains(select(table)), qPrintable(table));

        const auto mentioning = [](const QStringList &texts, const QString &table) {
            QStringList found;
            for (const QString &text : texts) {
                if (text.endsWith(u' ' + table) || text.contains(u' ' + table + u' '))
                    found.append(text);
            }
            return found;
        };
        executor.writeBlocking([&](StoreConnection &db) {
            // In use while the name is forgotten: it keeps its rows to the end.
            SqlStatement reading = db.prepare(select(QStringLiteral("Item_1")));
            reading.exec();
            QVERIFY(reading.next());
            db.forgetStatementsNaming(QStringLiteral("Item_1"));
            QVERIFY(reading.next());
            QCOMPARE(reading.text(0), QStringLiteral("Item_1"));
            QVERIFY(!reading.next());
        });
        const QStringList left = executor.writeBlocking([&](StoreConnection &db) {
            db.execute(QStringLiteral("DROP TABLE Item_1"));
            db.forgetStatementsNaming(QStringLiteral("Item_1"));
            return preparedTexts(db);
        });
        QCOMPARE(mentioning(left, QStringLiteral("Item_1")), QStringList());
        for (const QString &table : tables.mid(1))
            QVERIFY2(left.contains(select(table)), qPrintable(table));

        // A new table of the same name, of another shape, is written and read as any other.
        executor.writeBlocking([&](StoreConnection &db) {
            db.execute(QStringLiteral("CREATE TABLE Item_1 (number INTEGER, value TEXT NOT NULL)"));
            db.prepare(QStringLiteral("INSERT INTO Item_1 (number, value) VALUES (?, ?)"))
                .bind(0, qint64(7))
                .bind(1, QStringLiteral("neu"))
                .exec();
        });
        const QStringList values = executor.readBlocking([&](StoreConnection &db) {
            QStringList read;
            for (const QString &table : tables) {
                SqlStatement statement = db.prepare(select(table));
                statement.exec();
                while (statement.next())
                    read.append(statement.text(0));
            }
            return read;
        });
        QCOMPARE(values,
            QStringList({ QStringLiteral("neu"), QStringLiteral("Item_10"), QStringLiteral("Item_10"),
                QStringLiteral("Item"), QStringLiteral("Item"), QStringLiteral("OldItem_1"),
                QStringLiteral("OldItem_1"), QStringLiteral("Item_1x"), QStringLiteral("Item_1x") }));
    }

    // Text comes back as it was bound, whatever its characters; a null text is the empty one. A
    // lone surrogate, which no UTF-8 carries, comes back as the replacement character in its
    // place, the text around it unchanged.
    void textsComeBackAsBound()
    {
        const QString lost(QChar::ReplacementCharacter);
        const QList<QPair<QString, QString>> cases {
            { QStringLiteral("ascii"), QStringLiteral("SRF zwei") },
            { QStringLiteral("latin-1"), QStringLiteral("Zürich Télé") },
            { QStringLiteral("basic plane"), QStringLiteral("Канал €") },
            { QStringLiteral("pair"), QStringLiteral("Kanal \U0001D400 \U0001F600") },
            { QStringLiteral("nul inside"), QStringLiteral("a") + QChar(0) + QStringLiteral("b") },
            { QStringLiteral("empty"), QStringLiteral("") },
            { QStringLiteral("null"), QString() },
        };
        const QList<QPair<QString, QString>> lone {
            { QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
                QStringLiteral("a") + lost + QStringLiteral("b") },
            { QStringLiteral("a") + QChar(0xDC00), QStringLiteral("a") + lost },
            { QString(QChar(0xDC00)) + QChar(0xD800) + QStringLiteral("ü"), lost + lost + QStringLiteral("ü") },
        };
        QTemporaryDir root;
        StoreExecutor executor(StoreContainer::open(onDisk(root.path()), notesSchema(1)));
        executor.writeBlocking([&](StoreConnection &db) {
            // One statement for all, as an import binds them: each text replaces the one before.
            SqlStatement insert = db.prepare(QStringLiteral("INSERT INTO Note (text) VALUES (?)"));
            for (const auto &[name, text] : cases)
                insert.bind(0, text).exec();
            for (const auto &[text, readBack] : lone)
                insert.bind(0, text).exec();
            // The same texts made ready beforehand, as an import's rows are, and read in place.
            EncodedRows rows(1);
            for (const auto &[name, text] : cases)
                rows.add(text);
            for (const auto &[text, readBack] : lone)
                rows.add(text);
            for (qsizetype row = 0; row < rows.count(); ++row) {
                rows.bind(insert, row);
                insert.exec();
            }
        });
        const QStringList read = notes(executor);
        QCOMPARE(read.size(), 2 * (cases.size() + lone.size()));
        QCOMPARE(read.mid(cases.size() + lone.size()), read.first(cases.size() + lone.size()));
        for (const QString &text : read)
            QVERIFY(!text.isNull());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QVERIFY2(read.at(i) == cases.at(i).second, qPrintable(cases.at(i).first));
            QVERIFY2(!read.at(i).isNull(), qPrintable(cases.at(i).first));
        }
        for (qsizetype i = 0; i < lone.size(); ++i)
            QCOMPARE(read.at(cases.size() + i), lone.at(i).second);
    }

    void aFoldedLogStartsOverInsteadOfGrowing_data()
    {
        QTest::addColumn<bool>("folded");
        QTest::newRow("folded beside the writer") << true;
        QTest::newRow("not folded") << false;
    }

    void aFoldedLogStartsOverInsteadOfGrowing()
    {
        QFETCH(bool, folded);
        QTemporaryDir root;
        auto container = StoreContainer::open(onDisk(root.path()), notesSchema(1));
        StoreExecutor executor(container);
        const QString log = container->filePath() + QStringLiteral("-wal");
        executor.writeBlocking([](StoreConnection &db) { db.setCheckpointPages(0); });
        // About two megabytes per transaction.
        const auto write = [&executor] {
            executor.writeBlocking([](StoreConnection &db) {
                for (int i = 0; i < 500; ++i)
                    addNote(db, QString(4000, QChar(u'a' + i % 26)));
            });
        };
        write();
        const qint64 first = QFileInfo(log).size();
        QVERIFY(first > 2'000'000);
        {
            LogFolder folder(container->filePath());
            if (folded)
                folder.fold();
        }
        write();
        const qint64 second = QFileInfo(log).size();
        if (folded)
            QVERIFY2(second < first + first / 4, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(second)));
        else
            QVERIFY2(second > first + first / 2, qPrintable(QStringLiteral("%1 -> %2").arg(first).arg(second)));
        QCOMPARE(notes(executor).size(), 1000);
        executor.writeBlocking(
            [](StoreConnection &db) { db.setCheckpointPages(StoreConnection::kDefaultCheckpointPages); });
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
