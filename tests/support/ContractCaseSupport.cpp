/*
 * Flattens records, and failures caught as exception pointers, into plain strings, so that the
 * contract cases can compare order and content in a single QCOMPARE. The list helpers keep the
 * input order and drop nothing, so a duplicate or a misplaced record shows up as a difference.
 */
#include "tests/support/ContractCaseSupport.h"

#include "Core/Runtime/AppError.h"

namespace ContractCaseSupport {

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
        result.append(
            channel.id + QLatin1Char('=') + (channel.number ? QString::number(*channel.number) : QStringLiteral("-")));
    return result;
}

QStringList titles(const QList<EPGProgramme> &programmes)
{
    QStringList result;
    for (const EPGProgramme &programme : programmes)
        result.append(programme.channelID + QLatin1Char(' ') + programme.title);
    return result;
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
    // An exception_ptr shows its type only when rethrown. Handlers are tried from top to bottom,
    // so AppError stands before the general std::exception to give its user message instead of
    // what().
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
