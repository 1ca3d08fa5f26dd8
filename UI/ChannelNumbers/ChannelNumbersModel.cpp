/*
 * Runs the searches, number changes and renumberings of the channel-number page against the live
 * model. The start methods hand a coroutine to launch(); saving and renumbering end by running the
 * last query again, so that the rows show the numbers as they then are. The rows and
 * m_resultChannels are replaced together, and a save looks its channel up in that list, so only a
 * channel of the current result can be given a number.
 */
#include "UI/ChannelNumbers/ChannelNumbersModel.h"

#include "Core/Records/GroupArea.h"

#include <QRegularExpression>

QString ChannelNumbersModel::renumberedMessage()
{
    return tr("Neu nummeriert.");
}

QString ChannelNumbersModel::renumberFailedMessage()
{
    return tr("Die Sender konnten nicht neu nummeriert werden.");
}

std::optional<qint64> ChannelNumbersModel::parseNumber(const QString &text)
{
    // \A and \z tie the pattern to the whole text, a trailing line break included. It is needed
    // because toLongLong() alone ignores blanks around a number and would take " 12 ".
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // Digits can still exceed 64 bits: 9223372036854775808 matches the pattern but fails here.
    if (!ok)
        return std::nullopt;
    return number;
}

ChannelNumbersModel::ChannelNumbersModel(QObject *parent)
    : ScreenModel(parent)
    , m_results(new RowList({ QByteArrayLiteral("number") }, this))
{ }

ChannelNumbersModel::~ChannelNumbersModel() = default;

// Starts no search: rows found through the former live model stay until the next one.
void ChannelNumbersModel::setLive(LiveTVViewModel *live)
{
    if (live == m_live)
        return;
    m_live = live;
    Q_EMIT liveChanged();
}

void ChannelNumbersModel::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    m_organization = organization;
    Q_EMIT organizationChanged();
}

void ChannelNumbersModel::startSearch(const QString &query)
{
    launch(search(query));
}

void ChannelNumbersModel::startSave(const QString &channelID, const QString &text)
{
    launch(saveNumber(channelID, text));
}

void ChannelNumbersModel::startRenumber()
{
    launch(renumberAll());
}

QCoro::Task<> ChannelNumbersModel::search(QString query)
{
    m_query = query;
    // With "a" as generation 1 and "ab" as 2, a late answer to "a" compares 1 with 2 and is
    // dropped.
    const quint64 generation = ++m_searchGeneration;
    QPointer<ChannelNumbersModel> self(this);
    QList<Channel> found;
    if (m_live) {
        try {
            found = co_await m_live->search(query, kResultLimit);
        } catch (...) {
            // A failed search shows an empty list.
            found.clear();
        }
    }
    if (self && generation == self->m_searchGeneration)
        self->setResults(found);
}

QCoro::Task<> ChannelNumbersModel::saveNumber(QString channelID, QString text)
{
    // The channel and the text are taken as they were when "Speichern" was pressed: the dialog
    // is gone by the time the catalog answers.
    const std::optional<qint64> number = parseNumber(text);
    if (!number || *number < 1 || !m_live)
        co_return;
    std::optional<Channel> channel;
    // Copied out of the list, because a search ending during the wait below may replace
    // m_resultChannels.
    for (const Channel &listed : m_resultChannels) {
        if (listed.id == channelID)
            channel = listed;
    }
    if (!channel)
        co_return;
    QPointer<ChannelNumbersModel> self(this);
    co_await m_live->setNumber(*number, *channel);
    // m_query is read after the wait, so a query typed meanwhile is the one repeated.
    if (self)
        co_await self->search(self->m_query);
}

QCoro::Task<> ChannelNumbersModel::renumberAll()
{
    if (!m_live || !m_organization)
        co_return;
    QStringList order;
    for (const ChannelGroup &group : m_organization->visibleGroups(m_live->groups(), GroupArea::live))
        order.append(group.name);
    QPointer<ChannelNumbersModel> self(this);
    const bool renumbered = co_await m_live->renumberAll(order);
    if (!self)
        co_return;
    // A renumbering that failed must not read as done: the numbers are still the old ones.
    setMessage(renumbered ? renumberedMessage() : renumberFailedMessage(), !renumbered);
    // Runs after a failure too.
    co_await search(m_query);
}

void ChannelNumbersModel::setResults(const QList<Channel> &channels)
{
    m_resultChannels = channels;
    QList<RowList::Row> rows;
    for (const Channel &channel : channels) {
        RowList::Row row;
        row.id = channel.id;
        // Without an organization the rows carry the channel's own name.
        row.title = m_organization ? m_organization->displayName(channel) : channel.name;
        row.extra = { channel.number.value_or(0) };
        rows.append(row);
    }
    m_results->setRows(rows);
}

void ChannelNumbersModel::setMessage(const QString &message, bool isFailure)
{
    if (message == m_message && isFailure == m_messageIsFailure)
        return;
    m_message = message;
    m_messageIsFailure = isFailure;
    Q_EMIT messageChanged();
}
