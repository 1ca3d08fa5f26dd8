#pragma once

#include "Core/Contracts/LiveChannelProviding.h"
#include "Core/Contracts/VODProviding.h"
#include "Core/Contracts/XtreamAuthenticating.h"
#include "Core/Records/Channel.h"
#include "Core/Records/MovieDetail.h"
#include "Core/Records/SeriesDetail.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Records/XtreamAccountInfo.h"
#include "Core/Records/XtreamCredentials.h"
#include "Network/Http/HTTPClient.h"
#include "Network/Xtream/XtreamCategoryDTO.h"
#include "Network/Xtream/XtreamDecoding.h"
#include "Network/Xtream/XtreamLiveStreamDTO.h"
#include "Network/Xtream/XtreamLoginResponse.h"
#include "Network/Xtream/XtreamSeriesDTO.h"
#include "Network/Xtream/XtreamSeriesInfoDTO.h"
#include "Network/Xtream/XtreamVODInfoDTO.h"
#include "Network/Xtream/XtreamVODStreamDTO.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// The client of a portal's player API, the JSON interface under "/player_api.php": sign-in, the
// live channel list, and the movie and series catalogues with their details. It keeps no state
// beyond its credentials and transport, and caches nothing: every call makes fresh requests.
//
// Every failure that the portal or the transport reports arrives as an XtreamError; a
// CancelledError of the transport passes through unchanged. Request addresses carry the user name
// and password, so no address of a request ever enters a log line or an error.
//
// A call works on copies of the credentials and the transport: the client may be dropped while
// the returned task is still running.
class XtreamClient final : public XtreamAuthenticating, public LiveChannelProviding, public VODProviding
{
public:
    // What each request asks of the transport; the transport may apply a shorter limit of its own.
    static constexpr double kRequestTimeout = 60;

    // maxAnswerBytes: the largest body that is decoded; a larger one fails as unexpectedResponse.
    XtreamClient(XtreamCredentials credentials, std::shared_ptr<HTTPClient> http,
        qint64 maxAnswerBytes = XtreamDecoding::kMaxAnswerBytes);

    const XtreamCredentials &credentials() const { return m_credentials; }
    const std::shared_ptr<HTTPClient> &http() const { return m_http; }

    // Checks the credentials and reads the account summary.
    QCoro::Task<XtreamAccountInfo> authenticate() const override;
    // The account summary whatever the account's status, so that an expired or blocked account
    // can be told from a portal that does not answer. Fails like authenticate() otherwise.
    QCoro::Task<XtreamAccountInfo> readAccount() const;
    // Every live channel in the portal's stream order, categories requested first.
    QCoro::Task<QList<Channel>> fetchLiveChannels() const override;
    // The whole movie or series catalogue, in the portal's order.
    QCoro::Task<QList<VODItem>> fetchItems(VODKind kind) const override;
    // Only the item's sourceID is used.
    QCoro::Task<MovieDetail> fetchMovieDetail(VODItem item) const override;
    QCoro::Task<SeriesDetail> fetchSeriesDetail(VODItem item) const override;

    // The one request-and-status step of every call: sends the request of makeRequest and returns
    // the body of an answer with a status from 200 to 299. A transport failure becomes
    // XtreamError::network with its code, except a body too large for the transport, which is
    // unexpectedResponse like any answer too large to decode; 401 and 403 become
    // invalidCredentials, any other status outside 200-299 httpStatus.
    QCoro::Task<QByteArray> requestData(std::optional<QString> action, QMap<QString, QString> parameters) const;

    // GET <base>/player_api.php?username=…&password=…[&action=…][&key=value…], with user name,
    // password and parameter values percent-encoded over the 66 unreserved characters, the extra
    // parameters in ascending key order, a 60-second time-out and "Accept: application/json".
    // Throws XtreamError::invalidServerURL when the base address cannot take that path and query.
    HTTPRequest makeRequest(const std::optional<QString> &action, const QMap<QString, QString> &parameters) const;

    // The rules that turn answers into records, each pure and callable from any thread.

    // The decoding of the list answers as the calls do it, each body taken by value and dropped
    // once read. They throw JsonError for an answer that does not read; the calls turn it into
    // unexpectedResponse.
    static QHash<QString, QString> decodeCategoryNames(QByteArray categories);
    static QList<Channel> decodeLiveChannels(QByteArray categories, QByteArray streams);
    static QList<VODItem> decodeItems(VODKind kind, QByteArray list, const QHash<QString, QString> &groups);

    // Throws unexpectedResponse without a user block or user name, invalidCredentials for an auth
    // flag "0" or "false" (any case), accountInactive for a status other than "active" (any case).
    static XtreamAccountInfo makeAccountInfo(const XtreamLoginResponse &response);
    // The same without the status test.
    static XtreamAccountInfo makeAccountSummary(const XtreamLoginResponse &response);
    // Category id text to name; categories without a name are skipped and the first of an id wins.
    static QHash<QString, QString> makeCategoryNames(const QList<XtreamCategoryDTO> &categories);
    // None when the stream id is not a whole decimal integer.
    static std::optional<Channel> makeChannel(const XtreamLiveStreamDTO &stream, const QHash<QString, QString> &groups);
    static std::optional<VODItem> makeMovieItem(const XtreamVODStreamDTO &movie, const QHash<QString, QString> &groups);
    static std::optional<VODItem> makeSeriesItem(const XtreamSeriesDTO &series, const QHash<QString, QString> &groups);
    static MovieDetail makeMovieDetail(const XtreamVODInfoDTO &answer);
    // Seasons ascending by number, episodes by number and then id; episodes without a usable id
    // are left out.
    static SeriesDetail makeSeriesDetail(const XtreamSeriesInfoDTO &answer);

private:
    static QCoro::Task<QByteArray> requestWith(
        XtreamClient client, std::optional<QString> action, QMap<QString, QString> parameters);
    // The same request and status step, the body handed to receiver as it arrives.
    static QCoro::Task<void> requestInto(
        XtreamClient client, QString action, std::shared_ptr<HTTPClient::BodyReceiver> receiver);
    static QCoro::Task<XtreamAccountInfo> authenticateWith(XtreamClient client);
    static QCoro::Task<XtreamAccountInfo> readAccountWith(XtreamClient client);
    static QCoro::Task<QList<Channel>> fetchLiveChannelsWith(XtreamClient client);
    static QCoro::Task<QList<VODItem>> fetchItemsWith(XtreamClient client, VODKind kind);
    static QCoro::Task<MovieDetail> fetchMovieDetailWith(XtreamClient client, qint64 sourceID);
    static QCoro::Task<SeriesDetail> fetchSeriesDetailWith(XtreamClient client, qint64 sourceID);

    XtreamCredentials m_credentials;
    std::shared_ptr<HTTPClient> m_http;
    qint64 m_maxAnswerBytes;
};
