#pragma once

#include <QHashFunctions>
#include <QList>

#include <optional>

// Feeds the fields of a record into one hash in their declared order. An optional goes in as a
// presence marker followed by its value, a list as its length followed by its elements, so that
// records whose fields merely shift between neighbours do not collide by construction. Equal
// records hash equally as long as every field's own qHash does.
class RecordHasher
{
public:
    explicit RecordHasher(size_t seed)
        : m_seed(seed)
    { }

    template <typename T> RecordHasher &add(const T &value)
    {
        m_seed = qHashMulti(m_seed, value);
        return *this;
    }

    template <typename T> RecordHasher &add(const std::optional<T> &value)
    {
        add(quint8(value.has_value() ? 1 : 0));
        if (value)
            add(*value);
        return *this;
    }

    template <typename T> RecordHasher &add(const QList<T> &list)
    {
        add(qint64(list.size()));
        for (const T &element : list)
            add(element);
        return *this;
    }

    size_t result() const { return m_seed; }

private:
    size_t m_seed;
};
