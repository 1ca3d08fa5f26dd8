#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// One case of an enumeration whose cases are written to files by a raw value and shown with a
// German title. The title is UTF-8 and translated in the enumeration's own context; it is null
// where the enumeration has no titles.
template <typename Value> struct EnumerationCase
{
    Value value;
    QStringView rawValue;
    const char *title = nullptr;
};

// The shared behaviour of such enumerations, from their case table in declaration order. Each
// enumeration class keeps its own value type (a Q_ENUM, so QML sees the cases) and forwards to
// these.
namespace Enumeration {

template <typename Value>
const EnumerationCase<Value> &caseOf(std::span<const EnumerationCase<Value>> cases, Value value)
{
    for (const EnumerationCase<Value> &entry : cases) {
        if (entry.value == value)
            return entry;
    }
    Q_UNREACHABLE();
    return cases.front();
}

template <typename Value> QString rawValue(std::span<const EnumerationCase<Value>> cases, Value value)
{
    const QStringView raw = caseOf(cases, value).rawValue;
    // The table's literals live for the whole program: no copy is needed.
    return QString::fromRawData(raw.data(), raw.size());
}

template <typename Value> QString title(const char *context, std::span<const EnumerationCase<Value>> cases, Value value)
{
    return QCoreApplication::translate(context, caseOf(cases, value).title);
}

// Exact and case-sensitive: any other text is none.
template <typename Enum, typename Value>
std::optional<Enum> fromRawValue(std::span<const EnumerationCase<Value>> cases, QStringView rawValue)
{
    for (const EnumerationCase<Value> &entry : cases) {
        if (entry.rawValue == rawValue)
            return Enum(entry.value);
    }
    return std::nullopt;
}

template <typename Enum, typename Value> QList<Enum> allCases(std::span<const EnumerationCase<Value>> cases)
{
    QList<Enum> all;
    all.reserve(qsizetype(cases.size()));
    for (const EnumerationCase<Value> &entry : cases)
        all.append(Enum(entry.value));
    return all;
}

}
