#include "Data/Shelf/TopShelfStore.h"

#include "Core/Records/DeepLink.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Set in the reader child of the concurrent-read case: the file it reads until the stop file shows.
const char *const kReaderVariable = "ONDIVO_TEST_SHELF_READER";

TopShelfItem item(const QString &id, bool withExtras)
{
    TopShelfItem result;
    result.id = id;
    result.title = QStringLiteral("Titel \"%1\" \u00fc").arg(id);
    if (withExtras) {
        result.subtitle = QStringLiteral("Staffel 1");
        result.imageURL = *Url::parse(QStringLiteral("https://img.example.test/%1.jpg").arg(id));
    }
    result.progress = 0.25;
    result.deepLink = DeepLink::url(id);
    return result;
}

TopShelfSnapshot snapshot(QList<TopShelfItem> items, qint64 msecs = 1700000000123)
{
    TopShelfSnapshot result;
    result.items = std::move(items);
    result.updatedAt = Instant::fromMSecsSinceEpoch(msecs);
    return result;
}

QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TopShelfStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheShelfFormat()
    {
        QTemporaryDir folder;
        TopShelfStore store(folder.filePath(QStringLiteral("topshelf.json")));
        QVERIFY(!store.load());

        store.publish(snapshot({ item(QStringLiteral("a"), false), item(QStringLiteral("b"), true) }));
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(!bytes.contains(": "));
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        // Whole seconds in UTC, no fraction.
        QCOMPARE(object.value(QStringLiteral("updatedAt")).toString(), QStringLiteral("2023-11-14T22:13:20Z"));
        const QJsonArray items = object.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toObject().keys(),
            (QStringList { QStringLiteral("deepLink"), QStringLiteral("id"), QStringLiteral("progress"),
                QStringLiteral("title") }));
        QCOMPARE(items[1].toObject().value(QStringLiteral("subtitle")).toString(), QStringLiteral("Staffel 1"));
        QCOMPARE(items[1].toObject().value(QStringLiteral("imageURL")).toString(),
            QStringLiteral("https://img.example.test/b.jpg"));
        QCOMPARE(items[1].toObject().value(QStringLiteral("progress")).toDouble(), 0.25);

        // Read back to the second.
        QCOMPARE(store.load(),
            std::optional<TopShelfSnapshot>(
                snapshot({ item(QStringLiteral("a"), false), item(QStringLiteral("b"), true) }, 1700000000000)));

        store.publish(snapshot({}));
        QCOMPARE(readObject(store.filePath()).value(QStringLiteral("items")).toArray(), QJsonArray());
        QVERIFY(readObject(store.filePath()).contains(QStringLiteral("updatedAt")));
    }

    void failedWriteIsLoggedAndKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("topshelf.json"));
        TopShelfStore store(path);
        store.publish(snapshot({ item(QStringLiteral("alt"), false) }));
        const QJsonObject old = readObject(path);

        // A progress that JSON cannot carry fails the encoding.
        TopShelfSnapshot bad = snapshot({ item(QStringLiteral("neu"), false) });
        bad.items[0].progress = std::numeric_limits<double>::quiet_NaN();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Top Shelf nicht geschrieben: .+")));
        store.publish(bad);
        QCOMPARE(readObject(path), old);

        // A folder that does not exist fails the write; one line per attempt.
        TopShelfStore missing(folder.filePath(QStringLiteral("fehlt/topshelf.json")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Top Shelf nicht geschrieben: .+")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Top Shelf nicht geschrieben: .+")));
        missing.publish(snapshot({}));
        missing.publish(snapshot({}));
        QVERIFY(!QFile::exists(missing.filePath()));
        QVERIFY(!missing.load());
    }

    void loadRejectsBadFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not a date") << QByteArray("{\"items\":[],\"updatedAt\":\"gestern\"}");
        QTest::newRow("no items") << QByteArray("{\"updatedAt\":\"2023-11-14T22:13:20Z\"}");
        QTest::newRow("not json") << QByteArray("{\"items\":[");
    }

    void loadRejectsBadFiles()
    {
        QFETCH(QByteArray, data);
        QTemporaryDir folder;
        TopShelfStore store(folder.filePath(QStringLiteral("topshelf.json")));
        QFile file(store.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        QVERIFY_THROWS_EXCEPTION(AppError, store.load());
    }

    void createUsesTheGroupFolderOfTheProgramData()
    {
        QStandardPaths::setTestModeEnabled(true);
        const auto store = TopShelfStore::create();
        QVERIFY(store);
        QCOMPARE(store->filePath(),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                .filePath(QStringLiteral("group.ch.zuvo.ondivo/topshelf.json")));
        QVERIFY(QFileInfo(store->filePath()).dir().exists());
        QStandardPaths::setTestModeEnabled(false);
    }

    // A reader in another process, reading as fast as it can while the file is replaced again and
    // again, never sees a cut-off or mixed file.
    void readerInAnotherProcessSeesWholeFiles()
    {
        const QString readerPath = qEnvironmentVariable(kReaderVariable);
        if (!readerPath.isEmpty()) {
            const QString stop = readerPath + QStringLiteral(".stop");
            int reads = 0;
            while (!QFile::exists(stop)) {
                QFile file(readerPath);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                const QJsonDocument document = QJsonDocument::fromJson(bytes);
                QVERIFY2(document.isObject(), bytes.constData());
                const QJsonArray items = document.object().value(QStringLiteral("items")).toArray();
                // Every snapshot holds items named after its own round.
                for (const QJsonValue &value : items)
                    QCOMPARE(value.toObject().value(QStringLiteral("title")),
                        items[0].toObject().value(QStringLiteral("title")));
                ++reads;
            }
            QVERIFY(reads > 0);
            return;
        }

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("topshelf.json"));
        TopShelfStore store(path);
        store.publish(snapshot({}));
        QProcess reader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kReaderVariable), path);
        reader.setProcessEnvironment(environment);
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("TopShelfStoreTest"), QStringLiteral("readerInAnotherProcessSeesWholeFiles") });
        QVERIFY(reader.waitForStarted());
        for (int round = 0; round < 400; ++round) {
            QList<TopShelfItem> items;
            // Sizes vary so that a torn read would show as bad JSON or a mix of two rounds.
            for (int i = 0; i < 1 + round % 10; ++i) {
                TopShelfItem entry = item(QStringLiteral("r%1-%2").arg(round).arg(i), i % 2 == 0);
                entry.title = QStringLiteral("Runde %1 ").arg(round) + QString(round % 7 * 100, QLatin1Char('x'));
                items.append(entry);
            }
            store.publish(snapshot(items));
        }
        QFile stop(path + QStringLiteral(".stop"));
        QVERIFY(stop.open(QIODevice::WriteOnly));
        stop.close();
        QVERIFY(reader.waitForFinished(120000));
        const QByteArray output = reader.readAll();
        QVERIFY2(reader.exitCode() == 0, output.constData());
        QVERIFY2(
            output.contains("PASS   : TopShelfStoreTest::readerInAnotherProcessSeesWholeFiles"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TopShelfStoreTest)
#include "TopShelfStoreTest.moc"
