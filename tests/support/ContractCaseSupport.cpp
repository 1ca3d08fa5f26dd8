#include "tests/support/ContractCaseSupport.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Url.h"

namespace ContractCaseSupport {

Channel channel(const QString &id, const QString &group, std::optional<qint64> sourceNumber,
    std::optional<QString> epgChannelID, const QString &name)
{
    Channel result;
    result.id = id;
    result.name = name.isEmpty() ? QStringLiteral("Channel ") + id : name;
    result.source = ChannelSource::url(*Url::parse(QStringLiteral("http://example.test/live/") + id + QStringLiteral(".ts")));
    result.groupName = group;
    result.epgChannelID = std::move(epgChannelID);
    result.sourceNumber = sourceNumber;
    return result;
}

QStringList ids(const QList<Channel> &channels)
{
    QStringList result;
    for (const Channel &channel : channels)
        result.append(channel.id);
    return result;
}

QStringList numbered(const QList<Channel> &channels)
{
    QStringList result;
    for (const Channel &channel : channels)
        result.append(channel.id + QLatin1Char('=') + (channel.number ? QString::number(*channel.number) : QStringLiteral("-")));
    return result;
}

Instant at(int hour, int minute)
{
    // 2024-03-01T00:00:00Z
    return Instant(1'709'251'200).addingSeconds(hour * 3600.0 + minute * 60.0);
}

EPGProgramme programme(const QString &channelID, Instant start, Instant stop, const QString &title)
{
    EPGProgramme result;
    result.channelID = channelID;
    result.start = start;
    result.stop = stop;
    result.title = title.isEmpty() ? channelID + QLatin1Char('@') + start.toIso8601() : title;
    return result;
}

QStringList titles(const QList<EPGProgramme> &programmes)
{
    QStringList result;
    for (const EPGProgramme &programme : programmes)
        result.append(programme.channelID + QLatin1Char(' ') + programme.title);
    return result;
}

VODItem vodItem(VODKind kind, qint64 sourceID, const QString &group, std::optional<Instant> addedAt, const QString &name)
{
    VODItem item;
    item.kind = kind;
    item.sourceID = sourceID;
    item.name = name.isEmpty() ? kind.rawValue() + QLatin1Char(' ') + QString::number(sourceID) : name;
    item.groupName = group;
    item.addedAt = addedAt;
    return item;
}

QStringList sourceIDs(const QList<VODItem> &items)
{
    QStringList result;
    for (const VODItem &item : items)
        result.append(QString::number(item.sourceID));
    return result;
}

QString messageOf(std::exception_ptr failure)
{
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.userMessage();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace ContractCaseSupport
