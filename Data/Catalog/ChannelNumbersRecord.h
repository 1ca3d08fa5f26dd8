#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

// A profile's channel numbers, stored as one compact JSON object from channel id to number,
// members in no defined order.
struct ChannelNumbersRecord
{
    QUuid profileID;
    QByteArray data;

    // None when an id cannot be written as text (a lone surrogate would come back as another
    // id): the caller fails rather than store a map that reads back differently.
    static std::optional<ChannelNumbersRecord> make(QUuid profileID, const QHash<QString, qint64> &numbers);

    // The empty map for empty data, data that is no JSON object, or a member that is no integer.
    QHash<QString, qint64> numbers() const;

    static std::optional<QByteArray> encode(const QHash<QString, qint64> &numbers);
    static QHash<QString, qint64> decode(const QByteArray &data);
};
