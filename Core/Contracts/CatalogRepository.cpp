#include "Core/Contracts/CatalogRepository.h"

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
