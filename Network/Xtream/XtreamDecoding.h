#pragma once

#include "Core/Runtime/JsonError.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Xtream/XtreamError.h"

#include <QByteArray>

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

    // job() on the worker pool (WorkerPool::run), awaited in a named variable. A JsonError
    // becomes XtreamError::unexpectedResponse, the reader's own error being dropped; any other
    // exception arrives as the very exception job() threw.
    template <class F> static auto onWorker(F job)
    {
        return WorkerPool::run([job = std::move(job)]() mutable {
            try {
                return job();
            } catch (const JsonError &) {
                throw XtreamError::unexpectedResponse();
            }
        });
    }
};
