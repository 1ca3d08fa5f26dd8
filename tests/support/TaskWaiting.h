#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The one way tests wait for a coroutine. QCoro 0.8's waitFor never comes back from a task that
// throws, so the failure is caught inside a task of our own and handed out as a value.

// The failure as E, when it is an E.
template <class E> std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) { }
    return std::nullopt;
}

// How a task ended: its value, or its failure.
template <class T> struct TaskOutcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;

    template <class E> std::optional<E> errorAs() const { return ::errorAs<E>(error); }
};

// A coroutine started from a test: it runs at once, the test can look whether it has ended, and
// each of outcome(), result() and failure() waits for its end, running the event loop.
template <class T> class StartedTask
{
public:
    explicit StartedTask(QCoro::Task<T> task)
        : m_outcome(std::make_shared<TaskOutcome<T>>())
        , m_done(std::make_shared<bool>(false))
        , m_runner(run(std::move(task), m_outcome, m_done))
    { }

    bool isDone() const { return *m_done; }

    TaskOutcome<T> outcome()
    {
        QCoro::waitFor(m_runner);
        return std::move(*m_outcome);
    }

    // The value, or the failure thrown again.
    T result()
    {
        QCoro::waitFor(m_runner);
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_outcome->value);
    }

    // The failure, or nullptr after success.
    std::exception_ptr failure()
    {
        QCoro::waitFor(m_runner);
        return m_outcome->error;
    }

private:
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome, std::shared_ptr<bool> done)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                outcome->value.emplace();
            } else {
                outcome->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        *done = true;
    }

    std::shared_ptr<TaskOutcome<T>> m_outcome;
    std::shared_ptr<bool> m_done;
    QCoro::Task<> m_runner;
};

// Waits for a task and gives how it ended.
template <class T> TaskOutcome<T> waitForOutcome(QCoro::Task<T> task)
{
    return StartedTask<T>(std::move(task)).outcome();
}

// Waits for a task: its value, or its failure thrown again.
template <class T> T awaitTask(QCoro::Task<T> task)
{
    return StartedTask<T>(std::move(task)).result();
}
