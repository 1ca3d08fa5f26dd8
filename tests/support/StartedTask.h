#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <utility>

// Runs a coroutine from a test: it starts at once, the test can look whether it has ended, and
// result() waits for it (running the event loop) and gives its value or throws its failure.
// QCoro::waitFor alone never returns when the awaited task throws; here the failure is caught
// inside the task and thrown again outside it.
template <class T> class StartedTask
{
public:
    explicit StartedTask(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
        , m_runner(run(std::move(task), m_state))
    { }

    bool isDone() const { return m_state->done; }

    T result()
    {
        QCoro::waitFor(m_runner);
        if (m_state->failure)
            std::rethrow_exception(m_state->failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_state->value);
    }

    // Waits for the end and gives the failure, or nullptr after success.
    std::exception_ptr failure()
    {
        QCoro::waitFor(m_runner);
        return m_state->failure;
    }

private:
    struct State
    {
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
        std::exception_ptr failure;
        bool done = false;
    };

    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> m_state;
    QCoro::Task<> m_runner;
};

// Awaits a coroutine from a test: its value, or its failure thrown again.
template <class T> T awaitTask(QCoro::Task<T> task)
{
    return StartedTask<T>(std::move(task)).result();
}
