#include "Core/Runtime/Stream.h"

#include "Core/Runtime/TemporaryFile.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

class PortalError : public AppError
{
public:
    explicit PortalError(int status)
        : status(status)
    { }
    int status;
};

// What a consumer saw: the elements, the failure that ended the stream if any, and whether
// every resumption happened on the thread that started pulling.
template <class T> struct Drained
{
    QList<T> elements;
    std::exception_ptr failure;
    bool stayedOnThread = true;
};

template <class T> QCoro::Task<Drained<T>> drain(Stream<T> *stream, std::atomic<int> *consumed = nullptr)
{
    Drained<T> drained;
    QThread *const thread = QThread::currentThread();
    try {
        while (std::optional<T> element = co_await stream->next()) {
            drained.stayedOnThread = drained.stayedOnThread && QThread::currentThread() == thread;
            drained.elements.append(std::move(*element));
            if (consumed)
                ++*consumed;
        }
    } catch (...) {
        drained.failure = std::current_exception();
    }
    drained.stayedOnThread = drained.stayedOnThread && QThread::currentThread() == thread;
    co_return drained;
}

template <class T> QCoro::Task<Drained<T>> pullOne(Stream<T> *stream)
{
    Drained<T> drained;
    try {
        if (std::optional<T> element = co_await stream->next())
            drained.elements.append(std::move(*element));
    } catch (...) {
        drained.failure = std::current_exception();
    }
    co_return drained;
}

QList<int> range(int count)
{
    QList<int> numbers;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i)
        numbers.append(i);
    return numbers;
}

int portalStatus(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PortalError &error) {
        return error.status;
    } catch (...) {
        return -1;
    }
}

bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

class StreamTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }

    void throwingStreamFromList_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("large") << 100000;
    }

    void throwingStreamFromList()
    {
        QFETCH(int, count);
        Stream<int> stream = makeThrowingStream(range(count));
        const Drained<int> drained = QCoro::waitFor(drain(&stream));
        QVERIFY(!drained.failure);
        QCOMPARE(drained.elements, range(count));
        // The end stays the end.
        QCOMPARE(stream.nextBlocking(), std::nullopt);
        QCOMPARE(QCoro::waitFor(stream.next()), std::nullopt);
    }

    void defaultAndMovedFromStreamsEnd()
    {
        Stream<QString> empty;
        QCOMPARE(empty.nextBlocking(), std::nullopt);
        Stream<QString> source = Stream<QString>::fromList({ QStringLiteral("a") });
        Stream<QString> target = std::move(source);
        QCOMPARE(QCoro::waitFor(source.next()), std::nullopt);
        QCOMPARE(target.nextBlocking(), std::optional<QString>(QStringLiteral("a")));
    }

    void lazyProducesOnTheConsumersThread()
    {
        int calls = 0;
        QThread *producedOn = nullptr;
        Stream<int> stream = Stream<int>::lazy([&calls, &producedOn]() -> std::optional<int> {
            producedOn = QThread::currentThread();
            if (++calls > 3)
                return std::nullopt;
            return calls * 10;
        });
        QCOMPARE(calls, 0);
        const Drained<int> drained = QCoro::waitFor(drain(&stream));
        QVERIFY(!drained.failure);
        QCOMPARE(drained.elements, (QList<int> { 10, 20, 30 }));
        QCOMPARE(producedOn, QThread::currentThread());
        QCOMPARE(stream.nextBlocking(), std::nullopt);
        QCOMPARE(calls, 4);
    }

    void lazyFailureComesAfterItsElements()
    {
        int calls = 0;
        Stream<int> stream = Stream<int>::lazy([&calls]() -> std::optional<int> {
            if (++calls > 2)
                throw PortalError(404);
            return calls;
        });
        const Drained<int> drained = QCoro::waitFor(drain(&stream));
        QCOMPARE(drained.elements, (QList<int> { 1, 2 }));
        QCOMPARE(portalStatus(drained.failure), 404);
        // Failed once; afterwards the stream is over and the producer is not asked again.
        QCOMPARE(stream.nextBlocking(), std::nullopt);
        QCOMPARE(calls, 3);
    }

    void droppingALazyStreamRemovesItsFile()
    {
        auto file = TemporaryFile::create(TemporaryFile::Kind::xml);
        const QString path = file.path();
        {
            Stream<int> stream = Stream<int>::lazy([file = std::move(file)]() -> std::optional<int> { return 1; });
            QCOMPARE(stream.nextBlocking(), std::optional<int>(1));
            QVERIFY(QFile::exists(path));
        }
        QVERIFY(!QFile::exists(path));
    }

    void workerKeepsToItsCapacity()
    {
        static constexpr int count = 10000;
        static constexpr std::size_t capacity = 4;
        std::atomic<int> produced = 0;
        std::atomic<int> consumed = 0;
        std::atomic<int> mostOutstanding = 0;
        QSemaphore pushed;
        std::atomic<QThread *> producerThread = nullptr;
        Stream<int> stream = Stream<int>::fromWorker(
            [&](StreamWriter<int> &writer) {
                producerThread = QThread::currentThread();
                for (int i = 0; i < count; ++i) {
                    if (!writer.push(i))
                        return;
                    // Counted once the element is in the queue; the consumer counts once it has it.
                    const int outstanding = ++produced - consumed.load();
                    mostOutstanding = std::max(mostOutstanding.load(), outstanding);
                    pushed.release();
                }
            },
            capacity);
        // Let the queue fill before the first pull, so the bound is really met.
        pushed.acquire(int(capacity));

        const Drained<int> drained = QCoro::waitFor(drain(&stream, &consumed));
        QVERIFY(!drained.failure);
        QCOMPARE(drained.elements, range(count));
        QVERIFY(drained.stayedOnThread);
        QVERIFY(producerThread.load() != QThread::currentThread());
        QVERIFY2(mostOutstanding.load() >= int(capacity), qPrintable(QString::number(mostOutstanding.load())));
        // The consumer takes the queue in one go, so it may hold as many as the queue again.
        QVERIFY2(mostOutstanding.load() <= 2 * int(capacity) + 1, qPrintable(QString::number(mostOutstanding.load())));
    }

    void workerFailureComesAfterItsElements()
    {
        auto file = TemporaryFile::create(TemporaryFile::Kind::download);
        const QString path = file.path();
        Stream<QString> stream = Stream<QString>::fromWorker(
            [file = std::move(file)](StreamWriter<QString> &writer) {
                for (const char *name : { "a", "b", "c" })
                    writer.push(QString::fromLatin1(name));
                throw PortalError(500);
            },
            2);
        const Drained<QString> drained = QCoro::waitFor(drain(&stream));
        QCOMPARE(drained.elements, (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
        QCOMPARE(portalStatus(drained.failure), 500);
        QVERIFY(drained.stayedOnThread);
        // The producer's file is gone by the time the consumer sees the end.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(stream.nextBlocking(), std::nullopt);
    }

    void batchesArriveInOrderBetweenSingleElements_data()
    {
        QTest::addColumn<int>("batchSize");
        QTest::addColumn<int>("capacity");
        QTest::newRow("batches below the capacity") << 3 << 16;
        QTest::newRow("batches above the capacity") << 50 << 4;
        QTest::newRow("batches of one") << 1 << 1;
    }

    // Batches and single elements of one producer keep their order, the queue's bound holds
    // up to one batch, and a failure still comes after every element handed over before it.
    void batchesArriveInOrderBetweenSingleElements()
    {
        QFETCH(int, batchSize);
        QFETCH(int, capacity);
        static constexpr int count = 5000;
        std::atomic<int> produced = 0;
        std::atomic<int> consumed = 0;
        std::atomic<int> mostOutstanding = 0;
        std::atomic<bool> emptyBatchAccepted = false;
        Stream<QString> stream = Stream<QString>::fromWorker(
            [&, batchSize](StreamWriter<QString> &writer) {
                std::vector<QString> batch;
                emptyBatchAccepted = writer.pushAll(batch);
                for (int i = 0; i < count;) {
                    // Every fourth round a single element, so that both kinds of hand-over mix.
                    if ((i / batchSize) % 4 == 3) {
                        if (!writer.push(QString::number(i++)))
                            return;
                        ++produced;
                    } else {
                        for (int j = 0; j < batchSize && i < count; ++j)
                            batch.push_back(QString::number(i++));
                        const int handed = int(batch.size());
                        if (!writer.pushAll(batch) || !batch.empty())
                            return;
                        produced += handed;
                    }
                    mostOutstanding = std::max(mostOutstanding.load(), produced.load() - consumed.load());
                }
                throw PortalError(503);
            },
            std::size_t(capacity));
        QList<QString> expected;
        for (int i = 0; i < count; ++i)
            expected.append(QString::number(i));
        Drained<QString> drained;
        try {
            while (std::optional<QString> element = stream.nextBlocking()) {
                drained.elements.append(std::move(*element));
                ++consumed;
            }
        } catch (...) {
            drained.failure = std::current_exception();
        }
        QCOMPARE(drained.elements, expected);
        QCOMPARE(portalStatus(drained.failure), 503);
        QVERIFY(emptyBatchAccepted);
        // The queue and what the consumer took at once, each at most a batch over the bound.
        QVERIFY2(mostOutstanding.load() <= 2 * (capacity + batchSize) + 1,
            qPrintable(QString::number(mostOutstanding.load())));
    }

    void batchToAConsumerThatHasGoneIsRefused()
    {
        std::atomic<bool> refused = false;
        std::atomic<bool> leftEmpty = false;
        {
            Stream<int> stream = Stream<int>::fromWorker(
                [&](StreamWriter<int> &writer) {
                    for (int round = 0;; ++round) {
                        std::vector<int> batch { round, round, round };
                        if (!writer.pushAll(batch)) {
                            refused = true;
                            leftEmpty = batch.empty();
                            return;
                        }
                    }
                },
                2);
            QCOMPARE(stream.nextBlocking(), std::optional<int>(0));
        }
        QVERIFY(refused);
        QVERIFY(leftEmpty);
    }

    void droppingAWorkerStreamCancelsItsProducer_data()
    {
        QTest::addColumn<bool>("blockedInPush");
        QTest::newRow("waiting for room") << true;
        QTest::newRow("waiting on its own") << false;
    }

    void droppingAWorkerStreamCancelsItsProducer()
    {
        QFETCH(bool, blockedInPush);
        struct Seen
        {
            std::atomic<bool> pushRefused = false;
            std::atomic<bool> cancelled = false;
            std::atomic<bool> ended = false;
        } seen;
        auto file = TemporaryFile::create(TemporaryFile::Kind::download);
        const QString path = file.path();
        {
            Stream<int> stream = Stream<int>::fromWorker(
                [&seen, blockedInPush, file = std::move(file)](StreamWriter<int> &writer) {
                    if (blockedInPush) {
                        for (int i = 0;; ++i) {
                            if (!writer.push(i)) {
                                seen.pushRefused = true;
                                break;
                            }
                        }
                    } else {
                        writer.push(1);
                        // A long read that only cancellation interrupts.
                        QSemaphore interrupted;
                        const auto registration = writer.token().onCancel([&interrupted] { interrupted.release(); });
                        interrupted.acquire();
                    }
                    seen.cancelled = writer.isCancelled();
                    seen.ended = true;
                },
                2);
            QCOMPARE(stream.nextBlocking(), std::optional<int>(blockedInPush ? 0 : 1));
        }
        // Dropping waited for the producer: all of this happened before the drop returned.
        QVERIFY(seen.ended);
        QVERIFY(seen.cancelled);
        QCOMPARE(seen.pushRefused.load(), blockedInPush);
        QVERIFY(!QFile::exists(path));
    }

    void pendingPullEndsWithCancellationWhenDropped()
    {
        auto stream = std::make_unique<Stream<int>>(Stream<int>::fromWorker([](StreamWriter<int> &writer) {
            QSemaphore interrupted;
            const auto registration = writer.token().onCancel([&interrupted] { interrupted.release(); });
            interrupted.acquire();
        }));
        QCoro::Task<Drained<int>> pending = pullOne(stream.get());
        QVERIFY(!pending.isReady());
        stream.reset();
        const Drained<int> drained = QCoro::waitFor(pending);
        QVERIFY(drained.elements.isEmpty());
        QVERIFY(isCancellation(drained.failure));
    }

    void blockingConsumerOnAWorkerThread()
    {
        Stream<int> stream = Stream<int>::fromWorker(
            [](StreamWriter<int> &writer) {
                for (int i = 0; i < 1000; ++i)
                    writer.push(i);
                throw PortalError(502);
            },
            8);
        QList<int> elements;
        std::exception_ptr failure;
        std::thread consumer([&] {
            try {
                while (std::optional<int> element = stream.nextBlocking())
                    elements.append(*element);
            } catch (...) {
                failure = std::current_exception();
            }
        });
        consumer.join();
        QCOMPARE(elements, range(1000));
        QCOMPARE(portalStatus(failure), 502);
    }
};

QTEST_GUILESS_MAIN(StreamTest)
#include "StreamTest.moc"
