#include "Core/Runtime/SettlingScope.h"

#include <utility>

namespace {

thread_local std::vector<std::function<void()>> *settlingCalls = nullptr;

} // namespace

SettlingScope::SettlingScope()
    : m_outermost(settlingCalls == nullptr)
{
    if (m_outermost)
        settlingCalls = &m_calls;
}

SettlingScope::~SettlingScope()
{
    if (!m_outermost)
        return;
    // A call may post again (a coroutine that ends resumes the one awaiting it); the scope stays
    // open until nothing is left.
    while (!m_calls.empty()) {
        std::vector<std::function<void()>> calls = std::exchange(m_calls, {});
        for (auto &call : calls)
            call();
    }
    settlingCalls = nullptr;
}

bool SettlingScope::isActive()
{
    return settlingCalls != nullptr;
}

void SettlingScope::take(std::function<void()> call)
{
    settlingCalls->push_back(std::move(call));
}
