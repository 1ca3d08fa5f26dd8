/*
 * Talks to a portal's player_api.php: it builds the requests, maps failures to XtreamError and
 * turns the answers into accounts, channels, movies, series and details. The public methods start
 * static coroutines on a copy of the client; these await requestWith() or requestInto() and decode
 * the answer in a job, where the make functions turn wire records into app records. The channel,
 * movie and series lists can be mapped while they arrive, with a decode of the whole body as the
 * fallback. Category names are fetched first, because an entry needs its group name when it is
 * made.
 */
#include "Network/Xtream/XtreamClient.h"

#include "Core/Records/PlaybackTarget.h"
#include "Core/Runtime/Text.h"
#include "Core/Runtime/Url.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Http/URLError.h"
#include "Network/Xtream/XtreamError.h"
#include "Network/Xtream/XtreamListReader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sys/mman.h>
#include <utility>

namespace {

// A text counts only when it has at least one character; texts are not trimmed.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> nonEmpty(const std::optional<LossyString> &text)
{
    if (!text)
        return std::nullopt;
    return nonEmpty(std::optional<QString>(text->value));
}

// The name when it has one, else the word and the id; the fallback is only built when needed.
QString named(const std::optional<QString> &name, const QString &word, qint64 id)
{
    if (name && !name->isEmpty())
        return *name;
    return word + QString::number(id);
}

std::optional<Url> address(const std::optional<QString> &text)
{
    if (const std::optional<QString> present = nonEmpty(text))
        return Url::parse(*present);
    return std::nullopt;
}

// Absent and unreadable text both end as nullopt, so callers apply one default to both cases.
std::optional<qint64> integer(const std::optional<LossyString> &text)
{
    if (!text)
        return std::nullopt;
    return Text::strictInteger(text->value);
}

std::optional<double> decimal(const std::optional<LossyString> &text)
{
    if (!text)
        return std::nullopt;
    return Text::strictDecimal(text->value);
}

// Portals send 0 for "not rated".
std::optional<double> positiveRating(const std::optional<LossyString> &text)
{
    // Negative ratings are dropped along with 0: "7.5" gives 7.5, while "0" and "-1" give no
    // rating.
    const std::optional<double> rating = decimal(text);
    if (rating && *rating > 0)
        return rating;
    return std::nullopt;
}

// Ids are compared as text, so a 7 sent as a number in one answer matches a "7" sent as a string
// in the other. An entry without a category, or with one that is not in the map, goes to the
// default group.
QString groupName(const std::optional<LossyString> &categoryId, const QHash<QString, QString> &groups)
{
    if (categoryId) {
        const auto found = groups.constFind(categoryId->value);
        if (found != groups.constEnd())
            return found.value();
    }
    return Channel::defaultGroupName();
}

// Only the first address counts: when it is empty or does not parse, the later ones are not tried.
std::optional<Url> firstBackdrop(const std::optional<LossyStrings> &backdrops)
{
    if (!backdrops || backdrops->values.isEmpty())
        return std::nullopt;
    return address(backdrops->values.first());
}

QString categoryAction(VODKind kind)
{
    return kind == VODKind::movie ? QStringLiteral("get_vod_categories") : QStringLiteral("get_series_categories");
}

// Built outside the coroutines: GCC 12 cannot take a braced map of QStringLiterals in a coroutine.
QMap<QString, QString> idParameter(const QString &key, qint64 id)
{
    return { { key, QString::number(id) } };
}

QString listAction(VODKind kind)
{
    return kind == VODKind::movie ? QStringLiteral("get_vod_streams") : QStringLiteral("get_series");
}

} // namespace

XtreamClient::XtreamClient(XtreamCredentials credentials, std::shared_ptr<HTTPClient> http, qint64 maxAnswerBytes)
    : m_credentials(std::move(credentials))
    , m_http(std::move(http))
    , m_maxAnswerBytes(maxAnswerBytes)
{ }

// This and the other public methods are plain functions that copy *this into a static coroutine.
// The coroutine's frame then owns its client, so a request under way does not depend on this
// object; a member coroutine would hold only the this pointer across its awaits.
QCoro::Task<XtreamAccountInfo> XtreamClient::authenticate() const
{
    return authenticateWith(*this);
}

QCoro::Task<XtreamAccountInfo> XtreamClient::readAccount() const
{
    return readAccountWith(*this);
}

QCoro::Task<QList<Channel>> XtreamClient::fetchLiveChannels() const
{
    return fetchLiveChannelsWith(*this);
}

QCoro::Task<QList<VODItem>> XtreamClient::fetchItems(VODKind kind) const
{
    return fetchItemsWith(*this, kind);
}

QCoro::Task<MovieDetail> XtreamClient::fetchMovieDetail(VODItem item) const
{
    return fetchMovieDetailWith(*this, item.sourceID);
}

QCoro::Task<SeriesDetail> XtreamClient::fetchSeriesDetail(VODItem item) const
{
    return fetchSeriesDetailWith(*this, item.sourceID);
}

QCoro::Task<QByteArray> XtreamClient::requestData(
    std::optional<QString> action, QMap<QString, QString> parameters) const
{
    return requestWith(*this, std::move(action), std::move(parameters));
}

// Values are percent-encoded so that a "&" or "=" inside a password cannot split the query. The
// action and the parameter names go in as they are, so callers must pass names that need no
// encoding. Parameters follow in key order, as QMap iterates.
HTTPRequest XtreamClient::makeRequest(
    const std::optional<QString> &action, const QMap<QString, QString> &parameters) const
{
    QString query = QStringLiteral("username=") + URLSafeCharacters::percentEncode(m_credentials.username)
        + QStringLiteral("&password=") + URLSafeCharacters::percentEncode(m_credentials.password);
    if (action)
        query += QStringLiteral("&action=") + *action;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query += u'&' + it.key() + u'=' + URLSafeCharacters::percentEncode(it.value());

    std::optional<Url> url = m_credentials.serverURL.withPath(QStringLiteral("/player_api.php"));
    if (url)
        url = url->withQuery(query);
    // Covers both steps above, setting the path and setting the query, and throws before anything
    // is sent.
    if (!url)
        throw XtreamError::invalidServerURL();

    HTTPRequest request;
    request.url = *std::move(url);
    request.headers = { { QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json") } };
    request.timeout = kRequestTimeout;
    return request;
}

// Gives the body of a 2xx answer and turns transport failures and other statuses into XtreamError.
// The arguments are taken by value because the coroutine may still be suspended when the caller's
// own are gone.
QCoro::Task<QByteArray> XtreamClient::requestWith(
    XtreamClient client, std::optional<QString> action, QMap<QString, QString> parameters)
{
    const HTTPRequest request = client.makeRequest(action, parameters);
    HTTPClient::Result result;
    // Only URLError is translated; another exception type passes through to the caller unchanged.
    try {
        result = co_await client.m_http->fetchData(request);
    } catch (const URLError &error) {
        // A transport that stops an answer for its size has seen one far past what is decoded.
        if (error.code() == URLError::dataLengthExceedsMaximum)
            throw XtreamError::unexpectedResponse();
        throw XtreamError::network(error.code());
    }
    const int status = result.response.statusCode;
    // The status is judged before the body is handed out, so callers never decode an error page:
    // 401 and 403 mean refused credentials, while 404 or 500 is reported with its number.
    if (status < 200 || status > 299) {
        if (status == 401 || status == 403)
            throw XtreamError::invalidCredentials();
        throw XtreamError::httpStatus(status);
    }
    co_return result.body;
}

// Counterpart of requestWith() for long lists: the body goes to the receiver and only the status
// is judged here, by the same rules. A bad status throws, so callers must look at what the
// receiver collected only after this has returned normally.
QCoro::Task<void> XtreamClient::requestInto(
    XtreamClient client, QString action, std::shared_ptr<HTTPClient::BodyReceiver> receiver)
{
    const HTTPRequest request = client.makeRequest(action, {});
    HTTPResponse response;
    try {
        response = co_await client.m_http->fetchInto(request, std::move(receiver));
    } catch (const URLError &error) {
        if (error.code() == URLError::dataLengthExceedsMaximum)
            throw XtreamError::unexpectedResponse();
        throw XtreamError::network(error.code());
    }
    const int status = response.statusCode;
    if (status < 200 || status > 299) {
        if (status == 401 || status == 403)
            throw XtreamError::invalidCredentials();
        throw XtreamError::httpStatus(status);
    }
}

// Signing in is the request without an action. An account that is not active is an error here,
// while readAccountWith() sends the same request and returns such an account with its status.
QCoro::Task<XtreamAccountInfo> XtreamClient::authenticateWith(XtreamClient client)
{
    const QByteArray body = co_await requestWith(client, std::nullopt, {});
    XtreamDecoding::requireAnswerSize(body, client.m_maxAnswerBytes);
    // The job captures the body by value, which for a QByteArray shares the bytes, so it does not
    // rely on this coroutine's frame for its data.
    auto decoded = XtreamDecoding::onWorker([body] { return makeAccountInfo(XtreamLoginResponse::read(body)); });
    co_return co_await decoded;
}

QCoro::Task<XtreamAccountInfo> XtreamClient::readAccountWith(XtreamClient client)
{
    const QByteArray body = co_await requestWith(client, std::nullopt, {});
    XtreamDecoding::requireAnswerSize(body, client.m_maxAnswerBytes);
    auto decoded = XtreamDecoding::onWorker([body] { return makeAccountSummary(XtreamLoginResponse::read(body)); });
    co_return co_await decoded;
}

QCoro::Task<QList<Channel>> XtreamClient::fetchLiveChannelsWith(XtreamClient client)
{
    QByteArray categories = co_await requestWith(client, QStringLiteral("get_live_categories"), {});
    // The streams are read while they arrive once the categories have read, and the failures
    // keep their order: categories too large, cut short or unreadable take the plain road below,
    // where they fail after the streams' request as before.
    std::optional<QHash<QString, QString>> groups;
    if (categories.size() <= client.m_maxAnswerBytes && !XtreamDecoding::isCutShort(categories)) {
        // This first reading of the categories turns a JsonError into "no names" instead of
        // failing. The plain road then decodes the same bytes again, and there the error gets out.
        auto names = WorkerPool::run([categories]() -> std::optional<QHash<QString, QString>> {
            try {
                return decodeCategoryNames(categories);
            } catch (const JsonError &) {
                return std::nullopt;
            }
        });
        groups = co_await names;
    }
    if (groups) {
        // The stream is shared by this coroutine, the request that feeds it and the job that
        // empties it, so it lives in a shared_ptr. Its mapping function holds its own copy of the
        // names, because it must work for as long as the stream does.
        const auto stream = std::make_shared<XtreamListReader::MapStream<XtreamLiveStreamDTO, Channel>>(
            [names = *groups](XtreamLiveStreamDTO &&stream) { return makeChannel(stream, names); },
            client.m_maxAnswerBytes);
        co_await requestInto(client, QStringLiteral("get_live_streams"), stream);
        // Must come after the request has ended well and before the job calls take(); a failed
        // request throws past both.
        stream->finish();
        const qint64 maxBytes = client.m_maxAnswerBytes;
        auto decoded = XtreamDecoding::onWorker([stream, categories, maxBytes] {
            // A list from take() is the finished result. Without one, the collected body is
            // checked for size and decoded whole, with the categories read once more for their
            // names.
            if (std::optional<QList<Channel>> channels = stream->take())
                return *std::move(channels);
            QByteArray streams = stream->takeBody();
            XtreamDecoding::requireAnswerSize(streams, maxBytes);
            return decodeLiveChannels(categories, std::move(streams));
        });
        co_return co_await decoded;
    }

    QByteArray streams = co_await requestWith(client, QStringLiteral("get_live_streams"), {});
    // The categories are checked before the streams, so when both answers are too large the
    // failure is that of the categories.
    XtreamDecoding::requireAnswerSize(categories, client.m_maxAnswerBytes);
    XtreamDecoding::requireAnswerSize(streams, client.m_maxAnswerBytes);
    // Held once and taken by the job, so that the list is the job's only copy: the reader pads it
    // in place and lets it go once parsed, however often the job itself is copied.
    const auto bodies = std::make_shared<std::pair<QByteArray, QByteArray>>(std::move(categories), std::move(streams));
    auto decoded = XtreamDecoding::onWorker(
        [bodies] { return decodeLiveChannels(std::move(bodies->first), std::move(bodies->second)); });
    co_return co_await decoded;
}

// Fetches the movies or the series in two requests, categories and then list. Unlike the live
// channels, there is no second road for broken categories: their failure ends the fetch at once.
QCoro::Task<QList<VODItem>> XtreamClient::fetchItemsWith(XtreamClient client, VODKind kind)
{
    // The category names are read before the list is asked for: a broken category answer ends
    // the fetch without the (large) list request.
    QByteArray categories = co_await requestWith(client, categoryAction(kind), {});
    XtreamDecoding::requireAnswerSize(categories, client.m_maxAnswerBytes);
    // The holder lets the job move the bytes out. A QByteArray captured directly would be const
    // inside the lambda, and std::move would then quietly copy it. The job can run only once, as
    // the holder is empty afterwards.
    const auto categoryBody = std::make_shared<QByteArray>(std::move(categories));
    auto names = XtreamDecoding::onWorker([categoryBody] { return decodeCategoryNames(std::move(*categoryBody)); });
    const QHash<QString, QString> groups = co_await names;

    // The list is read while it arrives; its size and shape are judged once it is complete, as
    // for a list read whole.
    std::shared_ptr<XtreamListReader::Stream<VODItem>> stream;
    // The kind picks the wire record and its mapping; both streams yield VODItem, so the steps
    // after this are the same for movies and series.
    if (kind == VODKind::movie) {
        stream = std::make_shared<XtreamListReader::MapStream<XtreamVODStreamDTO, VODItem>>(
            [groups](XtreamVODStreamDTO &&movie) { return makeMovieItem(movie, groups); }, client.m_maxAnswerBytes);
    } else {
        stream = std::make_shared<XtreamListReader::MapStream<XtreamSeriesDTO, VODItem>>(
            [groups](XtreamSeriesDTO &&series) { return makeSeriesItem(series, groups); }, client.m_maxAnswerBytes);
    }
    co_await requestInto(client, listAction(kind), stream);
    stream->finish();
    const qint64 maxBytes = client.m_maxAnswerBytes;
    // The job keeps kind and groups only for the fallback, which decodes the whole list again when
    // take() gives nothing.
    auto decoded = XtreamDecoding::onWorker([stream, groups, kind, maxBytes] {
        if (std::optional<QList<VODItem>> items = stream->take())
            return *std::move(items);
        QByteArray list = stream->takeBody();
        XtreamDecoding::requireAnswerSize(list, maxBytes);
        return decodeItems(kind, std::move(list), groups);
    });
    co_return co_await decoded;
}

// Movie 42 is asked for with action=get_vod_info and vod_id=42. The answer is small enough to be
// read whole, without a stream.
QCoro::Task<MovieDetail> XtreamClient::fetchMovieDetailWith(XtreamClient client, qint64 sourceID)
{
    const QByteArray body
        = co_await requestWith(client, QStringLiteral("get_vod_info"), idParameter(QStringLiteral("vod_id"), sourceID));
    XtreamDecoding::requireAnswerSize(body, client.m_maxAnswerBytes);
    auto decoded = XtreamDecoding::onWorker([body] { return makeMovieDetail(XtreamVODInfoDTO::read(body)); });
    co_return co_await decoded;
}

QCoro::Task<SeriesDetail> XtreamClient::fetchSeriesDetailWith(XtreamClient client, qint64 sourceID)
{
    const QByteArray body = co_await requestWith(
        client, QStringLiteral("get_series_info"), idParameter(QStringLiteral("series_id"), sourceID));
    XtreamDecoding::requireAnswerSize(body, client.m_maxAnswerBytes);
    auto decoded = XtreamDecoding::onWorker([body] { return makeSeriesDetail(XtreamSeriesInfoDTO::read(body)); });
    co_return co_await decoded;
}

QHash<QString, QString> XtreamClient::decodeCategoryNames(QByteArray categories)
{
    return makeCategoryNames(XtreamListReader::readList<XtreamCategoryDTO>(std::move(categories)));
}

QList<Channel> XtreamClient::decodeLiveChannels(QByteArray categories, QByteArray streams)
{
    // Read before the streams, so unreadable categories fail without the larger list being parsed.
    const QHash<QString, QString> groups = decodeCategoryNames(std::move(categories));
    // Each stream becomes its channel as it is read, so that no list of wire records is ever held.
    return XtreamListReader::mapList<XtreamLiveStreamDTO, Channel>(
        std::move(streams), [&groups](XtreamLiveStreamDTO &&stream) { return makeChannel(stream, groups); });
}

// Decodes a complete list body in one go. The mapping functions may hold groups by reference
// because mapList() returns the finished list before this call ends.
QList<VODItem> XtreamClient::decodeItems(VODKind kind, QByteArray list, const QHash<QString, QString> &groups)
{
    if (kind == VODKind::movie) {
        return XtreamListReader::mapList<XtreamVODStreamDTO, VODItem>(
            std::move(list), [&groups](XtreamVODStreamDTO &&movie) { return makeMovieItem(movie, groups); });
    }
    return XtreamListReader::mapList<XtreamSeriesDTO, VODItem>(
        std::move(list), [&groups](XtreamSeriesDTO &&series) { return makeSeriesItem(series, groups); });
}

// Adds the demand for an active account to the summary. Letter case does not matter: "ACTIVE"
// passes, while "Expired" or an empty status throws and carries the text as the portal sent it.
XtreamAccountInfo XtreamClient::makeAccountInfo(const XtreamLoginResponse &response)
{
    XtreamAccountInfo info = makeAccountSummary(response);
    if (info.status.toLower() != u"active")
        throw XtreamError::accountInactive(info.status);
    return info;
}

// Reads the account without judging its status. It still throws for an answer without a user
// block, for refused credentials and for a missing user name.
XtreamAccountInfo XtreamClient::makeAccountSummary(const XtreamLoginResponse &response)
{
    if (!response.userInfo)
        throw XtreamError::unexpectedResponse();
    const XtreamLoginResponse::UserInfo &user = *response.userInfo;

    // Checked before the user name: a refused sign-in often comes with an empty user block.
    if (user.auth && (user.auth->value == u"0" || user.auth->value.toLower() == u"false"))
        throw XtreamError::invalidCredentials();
    // Also reached when auth is missing or holds something other than "0" or "false"; only those
    // two refuse. The user name must be present but may be empty.
    if (!user.username)
        throw XtreamError::unexpectedResponse();

    // Only a missing status counts as active. An empty one stays empty and is turned down by
    // makeAccountInfo().
    const QString status = user.status ? user.status->value : QStringLiteral("Active");

    std::optional<Instant> expiration;
    // A missing or unreadable expiry date leaves the account without one instead of failing the
    // sign-in.
    if (const std::optional<double> seconds = decimal(user.expDate))
        expiration = Instant(*seconds);

    std::optional<QString> timeZone;
    if (response.serverInfo && response.serverInfo->timezone)
        timeZone = response.serverInfo->timezone->value;

    // The values are matched to the fields by position, so their order must follow the struct. A
    // trial flag sent as 1, "1" or true counts, since LossyString reads true as "1"; other values
    // mean no trial.
    return XtreamAccountInfo {
        user.username->value,
        status,
        expiration,
        user.isTrial && user.isTrial->value == u"1",
        integer(user.activeCons),
        integer(user.maxConnections),
        user.allowedOutputFormats.value_or(QStringList()),
        timeZone,
    };
}

// The first name of an id wins, and entries without a name are passed over: for id 5 with no name,
// then "News", then "Sport", the map holds "News". An empty name counts as a name.
QHash<QString, QString> XtreamClient::makeCategoryNames(const QList<XtreamCategoryDTO> &categories)
{
    QHash<QString, QString> names;
    names.reserve(categories.size());
    for (const XtreamCategoryDTO &category : categories) {
        if (category.categoryName && !names.contains(category.categoryId.value))
            names.insert(category.categoryId.value, *category.categoryName);
    }
    return names;
}

// Gives nullopt for a stream whose id is not an integer, which leaves that one entry out instead
// of failing the list. Other unreadable fields only lose their value or take a default.
std::optional<Channel> XtreamClient::makeChannel(
    const XtreamLiveStreamDTO &stream, const QHash<QString, QString> &groups)
{
    const std::optional<qint64> streamID = Text::strictInteger(stream.streamId.value);
    if (!streamID)
        return std::nullopt;

    std::optional<qint64> archiveDays;
    // An archive exists only when the flag is "1", and it then lasts at least one day: a duration
    // of "7" gives 7, while "0", a negative number or a missing duration gives 1.
    if (stream.tvArchive && stream.tvArchive->value == u"1")
        archiveDays = std::max<qint64>(integer(stream.tvArchiveDuration).value_or(1), 1);

    std::optional<qint64> sourceNumber = integer(stream.num);
    // Only numbers from 1 up are kept as the channel's number; 0 and below count as none.
    if (sourceNumber && *sourceNumber <= 0)
        sourceNumber.reset();

    // Filled by position, so a new field in Channel must be matched here or later values shift.
    // The id is written anew from the parsed integer, and a stream 17 without a name is called
    // "Sender 17".
    return Channel {
        QString::number(*streamID),
        named(stream.name, QStringLiteral("Sender "), *streamID),
        ChannelSource::xtream(*streamID),
        address(stream.streamIcon),
        groupName(stream.categoryId, groups),
        nonEmpty(stream.epgChannelId),
        archiveDays,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        sourceNumber,
    };
}

// Leaves out a movie whose id is not an integer, as makeChannel() does for streams. An unreadable
// date of addition only leaves addedAt empty.
std::optional<VODItem> XtreamClient::makeMovieItem(
    const XtreamVODStreamDTO &movie, const QHash<QString, QString> &groups)
{
    const std::optional<qint64> sourceID = Text::strictInteger(movie.streamId.value);
    if (!sourceID)
        return std::nullopt;

    std::optional<Instant> addedAt;
    if (const std::optional<double> seconds = decimal(movie.added))
        addedAt = Instant(*seconds);

    return VODItem {
        VODKind::movie,
        *sourceID,
        named(movie.name, QStringLiteral("Film "), *sourceID),
        address(movie.streamIcon),
        groupName(movie.categoryId, groups),
        positiveRating(movie.rating),
        nonEmpty(movie.year),
        nonEmpty(movie.containerExtension),
        addedAt,
        std::nullopt,
        std::nullopt,
    };
}

std::optional<VODItem> XtreamClient::makeSeriesItem(
    const XtreamSeriesDTO &series, const QHash<QString, QString> &groups)
{
    const std::optional<qint64> sourceID = Text::strictInteger(series.seriesId.value);
    if (!sourceID)
        return std::nullopt;

    // Portals send a full date ("2019-05-01") or a bare year; the year is its first four characters.
    std::optional<QString> year;
    // "2019-05-01" and "2019" both give "2019". A text such as "May 2019" starts with "May ",
    // which is no integer, so the year stays empty.
    if (series.releaseDate) {
        const QString prefix = series.releaseDate->value.left(4);
        if (!prefix.isEmpty() && Text::strictInteger(prefix))
            year = prefix;
    }

    // The two values after the year are the container extension and the date of addition, which
    // stay empty for a series; the extension is set for each episode in makeSeriesDetail().
    return VODItem {
        VODKind::series,
        *sourceID,
        named(series.name, QStringLiteral("Serie "), *sourceID),
        address(series.cover),
        groupName(series.categoryId, groups),
        positiveRating(series.rating),
        year,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::nullopt,
    };
}

// Both blocks of the answer are optional and read independently: without them the detail keeps its
// defaults, and no missing field is an error.
MovieDetail XtreamClient::makeMovieDetail(const XtreamVODInfoDTO &answer)
{
    MovieDetail detail;
    if (answer.info) {
        const XtreamVODInfoDTO::Info &info = *answer.info;
        detail.plot = nonEmpty(info.plot);
        detail.genre = nonEmpty(info.genre);
        detail.cast = nonEmpty(info.cast);
        detail.director = nonEmpty(info.director);
        detail.durationSeconds = integer(info.durationSecs);
        detail.rating = positiveRating(info.rating);
        detail.releaseDate = nonEmpty(info.releasedate);
        detail.backdropURL = firstBackdrop(info.backdropPath);
    }
    // The extension comes from the movie block, so it is filled even when the info block is
    // missing.
    if (answer.movieData)
        detail.containerExtension = nonEmpty(answer.movieData->containerExtension);
    return detail;
}

// Groups the flat list of episodes into seasons, then sorts the episodes within each season.
// Seasons come only from episodes, so none is ever empty.
SeriesDetail XtreamClient::makeSeriesDetail(const XtreamSeriesInfoDTO &answer)
{
    SeriesDetail detail;
    if (answer.info) {
        const XtreamSeriesInfoDTO::Info &info = *answer.info;
        detail.plot = nonEmpty(info.plot);
        detail.genre = nonEmpty(info.genre);
        detail.cast = nonEmpty(info.cast);
        detail.director = nonEmpty(info.director);
        detail.rating = positiveRating(info.rating);
        detail.releaseDate = nonEmpty(info.releaseDate);
        detail.backdropURL = firstBackdrop(info.backdropPath);
    }

    // Ordered by season number, negative numbers and 0 included.
    QMap<qint64, QList<Episode>> seasons;
    for (const XtreamSeriesInfoDTO::EpisodeEntry &entry : answer.episodes) {
        const XtreamEpisodeDTO &source = entry.episode;
        const std::optional<qint64> id = Text::strictInteger(source.id.value);
        // An episode without an integer id is skipped and the rest of the series is kept.
        if (!id)
            continue;
        // The episode's own season wins, then the fallback of its entry, then 1: with an
        // unreadable season and a fallback of 3 the episode goes to season 3.
        const qint64 seasonNumber = integer(source.season).value_or(entry.fallbackSeason.value_or(1));
        // An episode without a readable number gets 0, so it sorts before those numbered from 1
        // and, lacking a title, is called "Episode 0".
        const qint64 episodeNumber = integer(source.episodeNum).value_or(0);

        // The extension always has a value here, with the default standing in for a missing or
        // empty one; a movie detail leaves it absent instead.
        Episode episode {
            *id,
            seasonNumber,
            episodeNumber,
            nonEmpty(source.title).value_or(QStringLiteral("Episode ") + QString::number(episodeNumber)),
            std::nullopt,
            std::nullopt,
            std::nullopt,
            nonEmpty(source.containerExtension).value_or(PlaybackTarget::defaultContainerExtension.toString()),
            std::nullopt,
        };
        if (source.info) {
            episode.plot = nonEmpty(source.info->plot);
            episode.durationSeconds = integer(source.info->durationSecs);
            episode.imageURL = address(source.info->movieImage);
        }
        // The subscript creates the season's list at its first episode.
        seasons[seasonNumber].append(std::move(episode));
    }

    detail.seasons.reserve(seasons.size());
    // QMap iterates in key order, so the seasons are appended in ascending order. The iterator is
    // not const because each list is sorted in place and then moved out, leaving the map of no
    // further use.
    for (auto it = seasons.begin(); it != seasons.end(); ++it) {
        QList<Episode> &episodes = it.value();
        // Equal numbers are ordered by id: two episodes numbered 0 with the ids 9 and 4 come out
        // as 4, 9. Entries equal in both keep the order of the answer, since the sort is stable.
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode &a, const Episode &b) {
            if (a.episodeNumber != b.episodeNumber)
                return a.episodeNumber < b.episodeNumber;
            return a.id < b.id;
        });
        detail.seasons.append(Season { it.key(), std::move(episodes) });
    }
    return detail;
}
