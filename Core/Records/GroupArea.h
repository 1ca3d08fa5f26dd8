#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// Which catalogue a group belongs to. The raw value is part of the parental lock key and of the
// preference key of a group.
class GroupArea
{
    Q_GADGET

public:
    enum Value : quint8 { live, movie, series };
    Q_ENUM(Value)

    constexpr GroupArea() = default;
    constexpr GroupArea(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    static std::optional<GroupArea> fromRawValue(QStringView rawValue);
    static QList<GroupArea> allCases();

    QString title() const;

    friend constexpr bool operator==(GroupArea, GroupArea) = default;

private:
    Value m_value = live;
};

size_t qHash(GroupArea area, size_t seed = 0) noexcept;
