/*
 * Fallbacks for catalogs that override only the required operations: the batch lookup awaits
 * channel() once per distinct id, and the number operations find and change nothing.
 */
#include "Core/Contracts/CatalogRepository.h"

#include <QSet>

QCoro::Task<QHash<QString, Channel>> CatalogRepository::channels(QStringList channelIDs, QUuid profileID)
{
    QHash<QString, Channel> found;
    QSet<QString> asked;
    for (const QString &id : std::as_const(channelIDs)) {
        // A repeated id, found or not, costs no second lookup: a, b, a asks twice.
        if (asked.contains(id))
            continue;
        asked.insert(id);
        // A failure here ends the whole call, so no partial map is returned.
        std::optional<Channel> channel = co_await this->channel(id, profileID);
        if (channel)
            found.insert(id, std::move(*channel));
    }
    co_return found;
}

QCoro::Task<std::optional<Channel>> CatalogRepository::channelWithNumber(qint64, QUuid)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<Channel>> CatalogRepository::firstNumberedChannel(QUuid)
{
    co_return std::nullopt;
}

QCoro::Task<> CatalogRepository::setChannelNumber(qint64, QString, QUuid)
{
    co_return;
}

QCoro::Task<> CatalogRepository::renumberByGroups(QStringList, QUuid)
{
    co_return;
}
