#pragma once

#include "Core/Records/Channel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the channel-number page decides: the channels matching the search, a typed number given
// to a channel (the catalog swaps it with a channel that holds it) and the renumbering of every
// channel by the user's group order. The page keeps its dialogs; the work is the live model's.
//
// Searches may end out of order while the user types: only the answer to the latest query is
// shown. Lives on the main thread; nothing throws.
class ChannelNumbersModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)
    // Rows keyed by channel id, titled with the display name, with the number (0 without one).
    Q_PROPERTY(RowList *results READ results CONSTANT)
    // Empty until a renumbering has returned; then what it did.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsFailure READ messageIsFailure NOTIFY messageChanged)

public:
    // The most rows one search shows.
    static constexpr qint64 kResultLimit = 40;

    static QString renumberedMessage();
    static QString renumberFailedMessage();
    // A decimal whole number: an optional sign, then ASCII digits only, within 64 bits; none for
    // anything else (blanks included).
    static std::optional<qint64> parseNumber(const QString &text);

    explicit ChannelNumbersModel(QObject *parent = nullptr);
    ~ChannelNumbersModel() override;

    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *live);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    RowList *results() const { return m_results; }
    const QList<Channel> &resultChannels() const { return m_resultChannels; }
    const QString &message() const { return m_message; }
    bool messageIsFailure() const { return m_messageIsFailure; }

    QCoro::Task<> search(QString query);
    // Numbers below 1 and texts that are no number save nothing.
    QCoro::Task<> saveNumber(QString channelID, QString text);
    QCoro::Task<> renumberAll();

    // What the page starts; each returns at once.
    Q_INVOKABLE void startSearch(const QString &query);
    Q_INVOKABLE void startSave(const QString &channelID, const QString &text);
    Q_INVOKABLE void startRenumber();

Q_SIGNALS:
    void liveChanged();
    void organizationChanged();
    void messageChanged();

private:
    void setResults(const QList<Channel> &channels);
    void setMessage(const QString &message, bool isFailure);

    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    RowList *const m_results;
    QList<Channel> m_resultChannels;
    QString m_query;
    quint64 m_searchGeneration = 0;
    QString m_message;
    bool m_messageIsFailure = false;
};
