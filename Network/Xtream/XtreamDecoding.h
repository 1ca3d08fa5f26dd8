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

    // Throws XtreamError::unexpectedResponse when the body is larger than maxBytes, and
    // XtreamError::network (URLError::networkConnectionLost) when it stops before its outermost
    // list or object has closed: an answer cut off on its way is a broken transfer, not a sign
    // of a wrong address.
    static void requireAnswerSize(const QByteArray &body, qint64 maxBytes);
    // Whether the body opens a list or an object whose closing bracket is not its last character
    // apart from white space. Looks at both ends only: a cut answer cannot decode anyway, this
    // only chooses the words for its failure.
    static bool isCutShort(const QByteArray &body);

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
