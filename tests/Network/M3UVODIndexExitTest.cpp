#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UVODIndexRegistry.h"
#include "Network/M3U/M3UVODProvider.h"
#include "tests/support/OwnApplication.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <optional>

// Runs without an application object of Qt Test's: each round makes one, uses the library
// indexes, drops everything and ends the application, as the program does at exit.
class M3UVODIndexExitTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Url m_playlist;
    Url m_other;

private Q_SLOTS:
    void initTestCase()
    {
        const QString file = m_dir.filePath(QStringLiteral("library.m3u"));
        const QString other = m_dir.filePath(QStringLiteral("other.m3u"));
        QVERIFY(QFile::copy(TestSupport::dataPath(QStringLiteral("m3u/library.m3u")), file));
        QVERIFY(QFile::copy(file, other));
        m_playlist = *Url::fromLocalFile(file);
        m_other = *Url::fromLocalFile(other);
    }

    // The indexes' threads and the pool's are ended before the application object goes, so that
    // none of them enters or posts into an event loop that is gone. A thread late at exit shows
    // only now and then: many rounds.
    void threadsEndBeforeTheApplication()
    {
        const QtMessageRecorder messages;
        const FileDownloader::Function download = FileDownloader::function();
        for (int round = 0; round < 100; ++round) {
            OwnApplication application;
            std::optional<M3UVODProvider> kept;
            std::optional<StartedTask<QList<VODItem>>> underWay;
            {
                M3UVODIndexRegistry indexes;
                const M3UVODProvider movies(m_playlist, indexes, download);
                StartedTask<QList<VODItem>> series(
                    M3UVODProvider(m_playlist, indexes, download).fetchItems(VODKind::series));
                QCOMPARE(waitForOutcome(movies.fetchItems(VODKind::movie)).value->size(), 3);
                QCOMPARE(series.outcome().value->size(), 2);

                kept.emplace(m_playlist, indexes, download);
                // Its load has yet to begin when the registry goes.
                underWay.emplace(M3UVODProvider(m_other, indexes, download).fetchItems(VODKind::movie));
            }
            // A request asked for before the registry went still gets its answer; one asked for
            // after it fails at once.
            QCOMPARE(underWay->outcome().value->size(), 3);
            QVERIFY(errorAs<CancelledError>(waitForOutcome(kept->fetchItems(VODKind::movie)).error));
        }
        QCOMPARE(WorkerPool::pool().activeThreadCount(), 0);
        QCOMPARE(messages.messages(), QStringList());
    }
};

QTEST_APPLESS_MAIN(M3UVODIndexExitTest)
#include "M3UVODIndexExitTest.moc"
