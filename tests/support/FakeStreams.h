#pragma once

#include "Core/Runtime/Stream.h"

#include <QList>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace FakeStreams {

// Every element in order, then the end, or the failure when one is given: a source that breaks
// off after what it delivered.
template <class T> Stream<T> of(QList<T> elements, std::exception_ptr failure = nullptr)
{
    return Stream<T>::lazy(
        [elements = std::move(elements), failure, next = qsizetype(0)]() mutable -> std::optional<T> {
            if (next < elements.size())
                return elements[next++];
            if (failure)
                std::rethrow_exception(std::exchange(failure, nullptr));
            return std::nullopt;
        });
}

// A stream whose producer stops half-way until the test opens the gate: it yields `before`, waits,
// then yields `after` and ends (with the failure when one is given). Lets a test act while an
// import is reading its stream. Dropping the stream lets the waiting producer go.
template <class T> class Gate
{
public:
    Gate()
        : m_state(std::make_shared<State>())
    { }

    Stream<T> stream(QList<T> before, QList<T> after = {}, std::exception_ptr failure = nullptr)
    {
        return Stream<T>::fromWorker(
            [state = m_state, before = std::move(before), after = std::move(after), failure](StreamWriter<T> &writer) {
                for (const T &element : before) {
                    if (!writer.push(element))
                        return;
                }
                {
                    const CancellationRegistration registration = writer.token().onCancel([state] {
                        std::lock_guard lock(state->mutex);
                        state->cancelled = true;
                        state->changed.notify_all();
                    });
                    std::unique_lock lock(state->mutex);
                    state->changed.wait(lock, [&] { return state->open || state->cancelled; });
                    if (state->cancelled)
                        return;
                }
                for (const T &element : after) {
                    if (!writer.push(element))
                        return;
                }
                if (failure)
                    std::rethrow_exception(failure);
            });
    }

    void open()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool cancelled = false;
    };

    std::shared_ptr<State> m_state;
};

} // namespace FakeStreams
