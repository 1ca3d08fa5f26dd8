#pragma once

#include "Core/Runtime/JsonError.h"
#include "Network/Xtream/XtreamError.h"

#include <QByteArray>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Reading portal answers. Answers are outside input: a catalogue can hold tens of thousands of
// entries, so it is decoded and mapped off the caller's (usually the main) thread, and a body
// beyond any sensible size is refused before anyone parses it.
class XtreamDecoding
{
public:
    // The largest answer that is decoded at all.
    static constexpr qint64 kMaxAnswerBytes = qint64(256) * 1024 * 1024;

    // Throws XtreamError::unexpectedResponse when the body is larger than maxBytes.
    static void requireAnswerSize(const QByteArray &body, qint64 maxBytes);

    // Starts job() on the shared worker pool. Awaiting the future (which needs an event loop on
    // the awaiting thread) gives its result there. A JsonError becomes
    // XtreamError::unexpectedResponse, the reader's own error being dropped; any other exception
    // arrives as the very exception job() threw.
    //
    // A plain function rather than a coroutine: GCC 12 mis-copies a closure passed by value into a
    // coroutine frame. Keep the future in a named variable before co_await for the same reason.
    template <class F> static QFuture<std::invoke_result_t<F &>> onWorker(F job)
    {
        using Result = std::invoke_result_t<F &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QThreadPool::globalInstance()->start([promise, job = std::move(job)]() mutable {
            try {
                promise->addResult(job());
            } catch (const JsonError &) {
                promise->setException(std::make_exception_ptr(XtreamError::unexpectedResponse()));
            } catch (...) {
                // QPromise keeps the exception_ptr, so the awaiting side rethrows the original
                // exception rather than a QUnhandledException.
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }
};
