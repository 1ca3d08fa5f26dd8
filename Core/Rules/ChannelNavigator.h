#pragma once

#include "Core/Runtime/Instant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Zapping state of the live TV screen: the groups, the channels of the shown group in number
// order, the current and previous channel and a channel number being typed. A plain value: it
// never looks anything up and never plays anything; the owner acts on the ids and numbers it
// answers with, and passes the time of each typed digit in, so no timer lives here.
struct ChannelNavigator
{
    struct Item
    {
        QString id;
        qint64 number = 0;

        friend bool operator==(const Item &, const Item &) = default;
    };

    struct GroupPosition
    {
        QString name;
        qsizetype position = 0; // 1-based
        qsizetype count = 0;

        friend bool operator==(const GroupPosition &, const GroupPosition &) = default;
    };

    // How long after the last typed digit the typed number is due.
    static constexpr double digitTimeout = 2.0;
    static constexpr qsizetype maxDigits = 4;

    QStringList groups;
    std::optional<QString> currentGroup;
    QList<Item> items;
    std::optional<QString> currentID;
    std::optional<QString> previousID;
    QString digits;
    std::optional<Instant> lastDigitAt;

    ChannelNavigator() = default;
    explicit ChannelNavigator(QStringList groupNames)
        : groups(std::move(groupNames))
    { }

    std::optional<Item> current() const;

    // Items may come in any order; they are kept sorted by number, equal numbers in the given order.
    std::optional<Item> load(
        std::optional<QString> group, QList<Item> newItems, const std::optional<QString> &preferredID = std::nullopt);
    std::optional<Item> makeCurrent(const std::optional<Item> &item);
    std::optional<Item> step(qint64 offset);
    std::optional<Item> select(const QString &id);
    std::optional<Item> selectPrevious();

    // Tells which group lies offset steps away; loading it is the owner's decision.
    std::optional<GroupPosition> groupPosition(qint64 offset) const;
    std::optional<GroupPosition> currentGroupPosition() const;

    bool hasPendingDigits() const { return !digits.isEmpty(); }
    void appendDigit(int digit, Instant at);
    std::optional<Instant> digitDeadline() const;
    std::optional<qint64> commitDigits();
    void clearDigits();

    friend bool operator==(const ChannelNavigator &, const ChannelNavigator &) = default;
};

size_t qHash(const ChannelNavigator::Item &item, size_t seed = 0) noexcept;
