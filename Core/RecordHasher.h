#pragma once

#include <QHashFunctions>

#include <optional>

// Feeds a record's fields into one hash in declared order. An optional field contributes a
// 0 marker when absent and a 1 marker followed by its value when present, so that an absent
// value and a present default value (0, empty text) never hash alike by construction.
class RecordHasher
{
public:
    explicit RecordHasher(size_t seed) noexcept
        : m_seed(seed)
    { }

    template <typename T> RecordHasher &add(const T &value) noexcept(noexcept(qHashMulti(size_t(0), value)))
    {
        m_seed = qHashMulti(m_seed, value);
        return *this;
    }

    template <typename T>
    RecordHasher &add(const std::optional<T> &value) noexcept(noexcept(qHashMulti(size_t(0), *value)))
    {
        if (!value)
            return add(0);
        add(1);
        return add(*value);
    }

    size_t result() const noexcept { return m_seed; }

private:
    size_t m_seed;
};
