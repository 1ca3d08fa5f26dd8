/*
 * Drives XtreamClient through its public calls and checks the request it sends, the values it
 * decodes and the errors it reports. Most tests first script answers on a loopback HTTP server,
 * keyed by query or given as one fallback, then call the client and block in wait() until the
 * coroutine ends with a value or a stored exception. Tests that need a particular transport error
 * swap the network for a scripted transport instead. A new server is made before each test run and
 * deleted after it, so routes and request counts never carry over. Answers must be in place before
 * the call, because the request goes out while wait() runs.
 */
#include "Network/Xtream/XtreamClient.h"

#include "Core/Records/PlaybackTarget.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Http/URLError.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/Xtream/XtreamError.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QtTest>

#include <exception>
#include <functional>
#include <limits>

using Response = LoopbackHttpServer::Response;
using Parameters = QMap<QString, QString>;

// Test data columns keep their values by metatype; each of the types declared here is the type of
// a column further down.
Q_DECLARE_METATYPE(XtreamError)
Q_DECLARE_METATYPE(std::optional<XtreamError>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<MovieDetail>)
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// Holds characters that would break a query if sent raw: & and = are delimiters, + can be read as
// a blank, and ä takes two bytes in UTF-8. Encoded it is p%26ss%3D%20%2B%C3%A4. That form is typed
// out by hand in actionQuery, requestOnTheWire and signIn, so a change here has to be repeated
// there.
const QString kPassword = QStringLiteral("p&ss= +\u00e4");

template <class T> using Outcome = TaskOutcome<T>;

// Turns a coroutine into a plain result, so a test can look at a failure without its own try
// block. The outcome carries either the value or the exception; on success errorAs on its error
// gives an empty optional, which signInDecisions relies on.
template <class T> Outcome<T> wait(QCoro::Task<T> task)
{
    // The task is moved on because it has a single owner; the caller's temporary is used up here.
    return waitForOutcome(std::move(task));
}

// A transport that fails or answers as scripted, without a network.
class ScriptedHTTPClient : public HTTPClient
{
public:
    // Must be set before the first request, since calling an empty std::function throws. It may
    // return a result or throw, and a throw stands for a transport failure.
    std::function<HTTPClient::Result(const HTTPRequest &)> answer;

    // The answer runs inside the coroutine, so an exception from it is stored in the task and
    // surfaces where the client awaits it, as a real transport failure would. The cancellation
    // token is ignored.
    QCoro::Task<Result> fetchData(HTTPRequest request, CancellationToken) override { co_return answer(request); }
};

// The status is 200 and the header says JSON whatever the body holds. Tests use that to send HTML
// or cut-off text under a JSON header, so the outcome hangs on the body alone.
Response json(const QByteArray &body)
{
    return Response { 200, {}, { { "Content-Type", "application/json" } }, body };
}

Response fixture(const QString &name)
{
    return json(TestSupport::readFile(TestSupport::dataPath(QStringLiteral("xtream/") + name)));
}

// Reads from a different data root than fixture(). The tests on these files pin sizes and a few
// chosen fields, not the full decoded result.
Response sharedAnswer(const QString &name)
{
    return json(TestSupport::readFile(TestSupport::realDataPath(QStringLiteral("xtream/fishit-player/") + name)));
}

// Sends no Content-Type header, and an empty body unless one is given.
Response status(int code, const QByteArray &body = {})
{
    return Response { code, {}, {}, body };
}

// Builds the exact query the client has to send: user, password, action, then the extra part,
// which brings its own leading ampersand. With get_vod_info and "&vod_id=1234" it ends in
// action=get_vod_info&vod_id=1234. The credentials are written out already encoded, so the
// client's encoder is not checked against itself.
QString actionQuery(const QString &action, const QString &extra = QString())
{
    return QStringLiteral("username=anna&password=p%26ss%3D%20%2B%C3%A4&action=") + action + extra;
}

// Builds an expected channel. The text id and the stream number are passed separately, so a test
// checks both. The three empty values before the source number are fields that every channel
// expected here leaves unset.
Channel channel(const QString &id, const QString &name, qint64 streamID, std::optional<QString> logo,
    const QString &group, std::optional<QString> epg, std::optional<qint64> archiveDays,
    std::optional<qint64> sourceNumber)
{
    // The logo is unwrapped only when present; dereferencing an empty optional would be undefined.
    return Channel { id, name, ChannelSource::xtream(streamID), logo ? std::optional<Url>(url(*logo)) : std::nullopt,
        group, epg, archiveDays, std::nullopt, std::nullopt, std::nullopt, sourceNumber };
}

// Leaves the optional fields unset; tests that expect a plot, duration or image add them to the
// returned copy. The extension is mp4 unless a test names another, such as mkv or avi.
Episode episode(qint64 id, qint64 season, qint64 number, const QString &title, const QString &extension = "mp4")
{
    return Episode { id, season, number, title, std::nullopt, std::nullopt, std::nullopt, extension, std::nullopt };
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init and cleanup run around every single row.
class XtreamClientTest : public QObject
{
    Q_OBJECT

private:
    // Valid only between init and cleanup, null outside. Its request count therefore starts at
    // zero for each row, which the exact counts in catalogueFailures depend on.
    LoopbackHttpServer *m_server = nullptr;

    // Each call makes a separate client with its own transport, using the password that needs
    // escaping. The server must already be listening, because its address is read here. The byte
    // limit is a parameter so that answerSizeLimit can place it exactly at the edge.
    XtreamClient client(qint64 maxAnswerBytes = XtreamDecoding::kMaxAnswerBytes) const
    {
        return XtreamClient(XtreamCredentials { url(m_server->address()), QStringLiteral("anna"), kPassword },
            std::make_shared<URLSessionHTTPClient>(20), maxAnswerBytes);
    }

    // Routes the answer to one player-API action (no action: the sign-in).
    void answer(const QString &query, const Response &response)
    {
        // Routing the same query again replaces the earlier answer; liveChannelFailures uses this
        // to go through several cases on one server.
        m_server->route(QStringLiteral("/player_api.php"), query, response);
    }

    // Only for actions without further parameters. The detail calls add an id to the query and are
    // routed directly.
    void answerAction(const QString &action, const Response &response) { answer(actionQuery(action), response); }

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        // When this check fails, Qt Test skips the test function, so no test runs against a server
        // that is not listening.
        QVERIFY(m_server->listen());
    }

    // Deleting the server here also drops the fallback handlers. Many of them capture locals of
    // the finished test by reference, so none may be called after the test function returns.
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    void requestForm_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<std::optional<QString>>("action");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QString>("expected");
        // Without an action the query stops after the password; no empty action key is sent. This
        // is the form authenticate() uses.
        QTest::newRow("sign-in has no action")
            << "http://portal.example:8080"
            << "anna"
            << "secret" << std::optional<QString>() << Parameters()
            << "http://portal.example:8080/player_api.php?username=anna&password=secret";
        // Only letters, digits and - . _ ~ stay as they are. A blank becomes %20 rather than a
        // plus sign, a real plus becomes %2B, the slash becomes %2F, and ä becomes its two UTF-8
        // bytes %C3%A4.
        QTest::newRow("credentials encoded over the unreserved characters")
            << "https://portal.example" << QString::fromUtf8("an na@x") << QString::fromUtf8("p&ss=+ ä-._~/")
            << std::optional<QString>(QStringLiteral("get_live_streams")) << Parameters()
            << "https://portal.example/player_api.php?username=an%20na%40x&password=p%26ss%3D%2B%20%C3%A4-._~%2F"
               "&action=get_live_streams";
        // The map sorts by key, so series_id, b, a as written go out as a, b, series_id. The fixed
        // order makes a query predictable enough to route on. The ampersand inside the value x&y
        // is escaped to %26 and cannot start a new parameter.
        QTest::newRow("parameters after the action in key order")
            << "http://portal.example"
            << "u"
            << "p" << std::optional<QString>(QStringLiteral("get_series_info"))
            << Parameters { { "series_id", "7" }, { "b", "x&y" }, { "a", "1" } }
            << "http://portal.example/player_api.php?username=u&password=p&action=get_series_info&a=1&b=x%26y"
               "&series_id=7";
        // The endpoint sits at the root of the host: /sub/dir and token=1 both vanish, and only
        // scheme, host and port of the given address survive.
        QTest::newRow("path and query of the base replaced")
            << "http://portal.example/sub/dir?token=1"
            << "u"
            << "p" << std::optional<QString>() << Parameters()
            << "http://portal.example/player_api.php?username=u&password=p";
    }

    void requestForm()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(std::optional<QString>, action);
        QFETCH(Parameters, parameters);
        QFETCH(QString, expected);
        // A null transport is enough because makeRequest only builds the request and sends
        // nothing.
        const XtreamClient client(XtreamCredentials { url(server), user, password }, nullptr);
        const HTTPRequest request = client.makeRequest(action, parameters);
        QCOMPARE(request.url.text(), expected);
        QCOMPARE(request.method, QByteArray("GET"));
        // This limit belongs to the request and is separate from the number given to the
        // transport. In transportFailures the transport's 0.2 ends the call long before 60 would.
        QCOMPARE(request.timeout, std::optional<double>(60));
        QCOMPARE(request.headers.size(), 1);
        QCOMPARE(request.headers.first().first, QByteArray("Accept"));
        QCOMPARE(request.headers.first().second, QByteArray("application/json"));
    }

    // The action is not escaped the way credentials and parameter values are: the # does not
    // become %23, and the request is refused. The error is the one for a bad server address,
    // although the address itself is fine.
    void requestThatCannotBeFormedIsAnInvalidServerAddress()
    {
        const XtreamClient client(XtreamCredentials { url("http://portal.example"), "u", "p" }, nullptr);
        try {
            client.makeRequest(QStringLiteral("get#live"), {});
            // Reached only when nothing was thrown.
            QFAIL("formed a request with a fragment delimiter in its query");
        } catch (const XtreamError &error) {
            QCOMPARE(error, XtreamError::invalidServerURL());
        }
    }

    // What arrives at the portal: the path, the query byte for byte and the one header.
    void requestOnTheWire()
    {
        answer(QStringLiteral("username=anna&password=p%26ss%3D%20%2B%C3%A4"), fixture("login.json"));
        // No assertion compares the query here. The answer is routed under the exact encoded
        // query, so getting a value is what shows that the query matched.
        QVERIFY(wait(client().authenticate()).value);
        // Checked before the request is taken from the list, since first() needs a non-empty list.
        // It also shows that a sign-in costs exactly one request.
        QCOMPARE(m_server->requestCount(), 1);
        const LoopbackHttpServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("/player_api.php"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    void statuses_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<XtreamError>("expected");
        QTest::newRow("401") << 401 << QByteArray() << XtreamError::invalidCredentials();
        // The body claims a valid sign-in, yet the status decides: 401 and 403 become
        // invalidCredentials, while 404 and 500 keep their number.
        QTest::newRow("403 with a JSON body")
            << 403 << QByteArray("{\"user_info\":{\"auth\":1}}") << XtreamError::invalidCredentials();
        QTest::newRow("404") << 404 << QByteArray("not found") << XtreamError::httpStatus(404);
        QTest::newRow("500") << 500 << QByteArray() << XtreamError::httpStatus(500);
        QTest::newRow("200 with HTML") << 200 << QByteArray("<html><body>Welcome</body></html>")
                                       << XtreamError::unexpectedResponse();
        // An empty body counts as an unexpected response. It is kept apart from a list that starts
        // properly and then breaks off, which catalogueFailures expects as a lost connection.
        QTest::newRow("200 empty") << 200 << QByteArray() << XtreamError::unexpectedResponse();
    }

    // Every operation checks the status the same way before it looks at the body.
    void statuses()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(XtreamError, expected);
        // The handler captures the row's values by reference. That holds because every wait()
        // below finishes before this function returns.
        m_server->setFallback([&](const LoopbackHttpServer::Request &) { return status(code, body); });
        const XtreamClient portal = client();
        // One movie item serves both detail calls, since the series call uses only its id.
        const VODItem item { VODKind::movie, 5, "x", {}, "g", {}, {}, {}, {}, {}, {} };
        // Entries of a braced list are evaluated from left to right, so the six calls run one
        // after the other. The errors are gathered first and compared afterwards.
        const QList<std::exception_ptr> errors {
            wait(portal.authenticate()).error,
            wait(portal.fetchLiveChannels()).error,
            wait(portal.fetchItems(VODKind::movie)).error,
            wait(portal.fetchItems(VODKind::series)).error,
            wait(portal.fetchMovieDetail(item)).error,
            wait(portal.fetchSeriesDetail(item)).error,
        };
        for (const std::exception_ptr &error : errors)
            QCOMPARE(errorAs<XtreamError>(error), std::optional<XtreamError>(expected));
    }

    void transportFailures()
    {
        // A port that nobody listens on.
        QTcpServer closed;
        // Listening without a port number lets the system pick a free one. Closing the socket
        // again leaves a port that refuses connections.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Has to be read before close(), because a closed server reports port 0.
        const quint16 port = closed.serverPort();
        closed.close();
        const XtreamClient refused(
            XtreamCredentials { url(QStringLiteral("http://127.0.0.1:%1").arg(port)), "anna", kPassword },
            std::make_shared<URLSessionHTTPClient>(20));
        const std::optional<XtreamError> refusedError = errorAs<XtreamError>(wait(refused.authenticate()).error);
        QVERIFY(refusedError);
        // Only the case and the user's text are pinned for a refused connection; the transport's
        // exact code is left open.
        QCOMPARE(refusedError->errorCase(), XtreamError::Case::network);
        QCOMPARE(refusedError->userMessage(), QStringLiteral("Der Server ist nicht erreichbar."));

        // A portal that does not answer within the transport's time-out.
        Response slow = fixture("login.json");
        // The header comes after 3000 ms while the transport below gives up after 0.2 s, so the
        // time-out is certain and the test still ends quickly.
        slow.headerDelayMs = 3000;
        m_server->setFallback([slow](const LoopbackHttpServer::Request &) { return slow; });
        const XtreamClient impatient(XtreamCredentials { url(m_server->address()), "anna", kPassword },
            std::make_shared<URLSessionHTTPClient>(0.2));
        QCOMPARE(errorAs<XtreamError>(wait(impatient.authenticate()).error),
            std::optional<XtreamError>(XtreamError::network(URLError::timedOut)));
    }

    void transportErrorCodesBecomeNetworkErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The code is converted to int because a row value must have exactly the type of its
        // column. The string literal is accepted for the QString column.
        QTest::newRow("offline") << int(URLError::notConnectedToInternet) << "Keine Internetverbindung.";
        QTest::newRow("time-out") << int(URLError::timedOut)
                                  << QString::fromUtf8("Der Server antwortet nicht (Zeitüberschreitung).");
        QTest::newRow("unknown host") << int(URLError::cannotFindHost)
                                      << QString::fromUtf8("Der Server wurde nicht gefunden. Prüfe die Adresse.");
        // Shares its text with the refused connection in transportFailures, unlike the three rows
        // above, which have wording of their own.
        QTest::newRow("not HTTP") << int(URLError::badServerResponse) << "Der Server ist nicht erreichbar.";
    }

    void transportErrorCodesBecomeNetworkErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        auto http = std::make_shared<ScriptedHTTPClient>();
        // The return type has to be spelled out: a body that only throws would be deduced as void
        // and would not fit the std::function.
        http->answer = [code](const HTTPRequest &) -> HTTPClient::Result { throw URLError(code); };
        const XtreamClient portal(XtreamCredentials { url("http://portal.example"), "anna", kPassword }, http);
        const std::optional<XtreamError> error = errorAs<XtreamError>(wait(portal.fetchLiveChannels()).error);
        // Comes before the message check, because a failed comparison returns and so keeps the
        // next line from dereferencing an empty optional.
        QCOMPARE(error, std::optional<XtreamError>(XtreamError::network(code)));
        QCOMPARE(error->userMessage(), message);
    }

    // Too much data is the transport code that does not become a network error. It is reported
    // like an unreadable answer, the same result answerSizeLimit expects from the client's own
    // limit.
    void answerTooLargeForTheTransport()
    {
        auto http = std::make_shared<ScriptedHTTPClient>();
        http->answer
            = [](const HTTPRequest &) -> HTTPClient::Result { throw URLError(URLError::dataLengthExceedsMaximum); };
        const XtreamClient portal(XtreamCredentials { url("http://portal.example"), "anna", kPassword }, http);
        QCOMPARE(errorAs<XtreamError>(wait(portal.fetchItems(VODKind::movie)).error),
            std::optional<XtreamError>(XtreamError::unexpectedResponse()));
    }

    // Errors of other kinds from the transport pass through unchanged.
    void otherTransportErrorsPassThrough()
    {
        auto http = std::make_shared<ScriptedHTTPClient>();
        http->answer = [](const HTTPRequest &) -> HTTPClient::Result { throw CancelledError(); };
        const XtreamClient portal(XtreamCredentials { url("http://portal.example"), "anna", kPassword }, http);
        const std::exception_ptr error = wait(portal.authenticate()).error;
        // Rethrowing shows the original type. Had the client wrapped the cancellation in an
        // XtreamError, this check would fail, and callers could no longer tell a cancelled call
        // from a broken one.
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(error));
    }

    void signIn()
    {
        answer(QStringLiteral("username=anna&password=p%26ss%3D%20%2B%C3%A4"), fixture("login.json"));
        const Outcome<XtreamAccountInfo> outcome = wait(client().authenticate());
        QVERIFY(outcome.value);
        // In order: user name, status, expiry in seconds since 1970, trial flag, active and
        // allowed connections, output formats, time zone. The two connection counts differ, so
        // swapping them would be noticed.
        const XtreamAccountInfo expected { "anna", "Active", Instant(1797326326), false, 1, 2, { "m3u8", "ts" },
            QStringLiteral("Europe/Zurich") };
        QCOMPARE(*outcome.value, expected);
    }

    void signInDecisions_data()
    {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<std::optional<XtreamError>>("error");
        using E = std::optional<XtreamError>;
        // The rows fix the order of the checks: auth flag, then user name, then status. An auth of
        // 0, "0", false or "FALSE" refuses the sign-in; a missing flag or other values such as
        // "yes" let it go on. An empty E means the sign-in succeeds.
        QTest::newRow("auth 0 as a number")
            << QByteArray(R"({"username":"a","auth":0})") << E(XtreamError::invalidCredentials());
        QTest::newRow("auth false as a boolean")
            << QByteArray(R"({"username":"a","auth":false})") << E(XtreamError::invalidCredentials());
        QTest::newRow("auth FALSE") << QByteArray(R"({"username":"a","auth":"FALSE"})")
                                    << E(XtreamError::invalidCredentials());
        // Without a user name this would be an unexpected response, but the auth flag is looked at
        // first, so the user is told about the credentials.
        QTest::newRow("auth 0 before the user name check")
            << QByteArray(R"({"auth":"0"})") << E(XtreamError::invalidCredentials());
        QTest::newRow("auth true as a boolean") << QByteArray(R"({"username":"a","auth":true})") << E();
        QTest::newRow("auth yes") << QByteArray(R"({"username":"a","auth":"yes"})") << E();
        // Text is compared without trimming: " 0" is not "0" and therefore does not refuse the
        // sign-in.
        QTest::newRow("auth 0 after a blank") << QByteArray(R"({"username":"a","auth":" 0"})") << E();
        QTest::newRow("no auth flag") << QByteArray(R"({"username":"a"})") << E();
        QTest::newRow("no user name") << QByteArray(R"({"auth":1})") << E(XtreamError::unexpectedResponse());
        // A status other than Active blocks the account and is handed on in the error. The
        // comparison ignores case, so ACTIVE passes, and the rows without a status pass as well.
        QTest::newRow("status Expired") << QByteArray(R"({"username":"a","status":"Expired"})")
                                        << E(XtreamError::accountInactive(QStringLiteral("Expired")));
        QTest::newRow("status ACTIVE") << QByteArray(R"({"username":"a","status":"ACTIVE"})") << E();
        // One entry that is not text fails the whole sign-in; the good entry "ts" is not salvaged.
        QTest::newRow("output format a number") << QByteArray(R"({"username":"a","allowed_output_formats":["ts",1]})")
                                                << E(XtreamError::unexpectedResponse());
        QTest::newRow("user_info null") << QByteArray("null") << E(XtreamError::unexpectedResponse());
        QTest::newRow("user_info a list") << QByteArray("[]") << E(XtreamError::unexpectedResponse());
    }

    void signInDecisions()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(std::optional<XtreamError>, error);
        m_server->setFallback([&](const LoopbackHttpServer::Request &) {
            // The row's text is spliced in unquoted, so a row can also put null or a list where
            // the object belongs.
            return json("{\"user_info\":" + userInfo + ",\"server_info\":{\"timezone\":\"UTC\"}}");
        });
        const Outcome<XtreamAccountInfo> outcome = wait(client().authenticate());
        QCOMPARE(errorAs<XtreamError>(outcome.error), error);
        // Exactly one of value and error must be present.
        QCOMPARE(outcome.value.has_value(), !error.has_value());
    }

    void accountFields_data()
    {
        QTest::addColumn<QByteArray>("userInfo");
        QTest::addColumn<XtreamAccountInfo>("expected");
        // The status defaults to Active even for rows whose JSON has none, because that is what
        // the client fills in for a missing status. Formats and time zone are empty in all these
        // rows.
        const auto info = [](std::optional<Instant> expiry, bool trial, std::optional<qint64> active,
                              std::optional<qint64> max, QString status = "Active") {
            return XtreamAccountInfo { "a", status, expiry, trial, active, max, {}, std::nullopt };
        };
        QTest::newRow("nothing but the user name")
            << QByteArray(R"({"username":"a"})") << info(std::nullopt, false, std::nullopt, std::nullopt);
        QTest::newRow("status kept in its case") << QByteArray(R"({"username":"a","status":"ACTIVE"})")
                                                 << info(std::nullopt, false, std::nullopt, std::nullopt, "ACTIVE");
        // Zero is a real moment and not a sign for "no expiry", so such an account has an expiry
        // date in 1970.
        QTest::newRow("expiry 0 is 1970")
            << QByteArray(R"({"username":"a","exp_date":"0"})") << info(Instant(0), false, std::nullopt, std::nullopt);
        QTest::newRow("expiry as a number") << QByteArray(R"({"username":"a","exp_date":1797326326})")
                                            << info(Instant(1797326326), false, std::nullopt, std::nullopt);
        // The text is read as a floating-point number: 1.5e3 gives 1500 seconds.
        QTest::newRow("expiry with a fraction") << QByteArray(R"({"username":"a","exp_date":"1.5e3"})")
                                                << info(Instant(1500), false, std::nullopt, std::nullopt);
        QTest::newRow("expiry empty") << QByteArray(R"({"username":"a","exp_date":""})")
                                      << info(std::nullopt, false, std::nullopt, std::nullopt);
        // An unreadable expiry is dropped without failing the sign-in; empty text and null are
        // treated alike.
        QTest::newRow("expiry not a number") << QByteArray(R"({"username":"a","exp_date":"never"})")
                                             << info(std::nullopt, false, std::nullopt, std::nullopt);
        QTest::newRow("expiry null") << QByteArray(R"({"username":"a","exp_date":null})")
                                     << info(std::nullopt, false, std::nullopt, std::nullopt);
        QTest::newRow("trial true as a boolean") << QByteArray(R"({"username":"a","is_trial":true})")
                                                 << info(std::nullopt, true, std::nullopt, std::nullopt);
        // Only the JSON boolean is shown to count here: true sets the trial flag, while the text
        // "true" leaves it off.
        QTest::newRow("trial true as text") << QByteArray(R"({"username":"a","is_trial":"true"})")
                                            << info(std::nullopt, false, std::nullopt, std::nullopt);
        QTest::newRow("connections as text and number")
            << QByteArray(R"({"username":"a","active_cons":"2","max_connections":2})")
            << info(std::nullopt, false, 2, 2);
        // Counts must be whole and are not trimmed, so "2.5" is not rounded and " 2" is not read
        // as 2. Both end up absent rather than failing the answer.
        QTest::newRow("connections not whole")
            << QByteArray(R"({"username":"a","active_cons":"2.5","max_connections":" 2"})")
            << info(std::nullopt, false, std::nullopt, std::nullopt);
    }

    void accountFields()
    {
        QFETCH(QByteArray, userInfo);
        QFETCH(XtreamAccountInfo, expected);
        // There is no server_info in this answer, which is why each row expects an empty time zone
        // and why its absence must not be an error.
        m_server->setFallback(
            [&](const LoopbackHttpServer::Request &) { return json("{\"user_info\":" + userInfo + "}"); });
        const Outcome<XtreamAccountInfo> outcome = wait(client().authenticate());
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, expected);
    }

    void realSignInAnswer()
    {
        m_server->setFallback([](const LoopbackHttpServer::Request &) { return sharedAnswer("auth.json"); });
        const Outcome<XtreamAccountInfo> outcome = wait(client().authenticate());
        QVERIFY(outcome.value);
        // The portal's own user name, not the one typed.
        QCOMPARE(outcome.value->username, QStringLiteral("USERNAME"));
        QCOMPARE(outcome.value->expirationDate, std::optional<Instant>(Instant(1797326326)));
        QCOMPARE(outcome.value->maxConnections, std::optional<qint64>(1));
        QCOMPARE(outcome.value->serverTimeZone, std::optional<QString>("Europe/Istanbul"));
    }

    void liveChannels()
    {
        answerAction("get_live_categories", fixture("live_categories.json"));
        answerAction("get_live_streams", fixture("live_streams.json"));
        const Outcome<QList<Channel>> outcome = wait(client().fetchLiveChannels());
        QVERIFY(outcome.value);
        // The list keeps the portal's entries even when ids repeat: 7 and 101 each occur twice
        // with different details, so an id does not identify one entry. An empty group name stays
        // empty and is distinct from the fallback "Ohne Gruppe".
        const QList<Channel> expected {
            channel("101", "Das Erste", 101, "http://logos.example/ard.png", "Deutschland", "ard.de", 7, 1),
            channel("7", "Sender 7", 7, std::nullopt, "Ohne Gruppe", std::nullopt, 1, 2),
            channel("7", "Sender 7", 7, std::nullopt, QString::fromUtf8("Spät benannt"), std::nullopt, 1, std::nullopt),
            channel("0", "Null", 0, std::nullopt, "Ohne Gruppe", std::nullopt, 3, std::nullopt),
            channel("101", "Das Erste HD", 101, std::nullopt, "Deutschland", std::nullopt, std::nullopt, 7),
            channel(
                "102", "Logo mit Leerzeichen", 102, "http://logos.example/a b.png", "", std::nullopt, 1, std::nullopt),
            channel("103", "Wahr als Text", 103, std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt, std::nullopt),
            // Beyond the integers a double holds exactly.
            channel("9007199254740993", "Grosse Id", 9007199254740993, std::nullopt, "Ohne Gruppe", std::nullopt,
                std::nullopt, std::numeric_limits<qint64>::max()),
        };
        // Comparing the sizes first keeps at(i) within the list, and comparing entry by entry
        // points at the one that differs.
        QCOMPARE(outcome.value->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(outcome.value->at(i), expected.at(i));
        // Categories first, one after the other.
        QCOMPARE(m_server->requests().at(0).query, actionQuery("get_live_categories"));
        QCOMPARE(m_server->requests().at(1).query, actionQuery("get_live_streams"));
    }

    void liveChannelFailures()
    {
        answerAction("get_live_categories", status(500));
        answerAction("get_live_streams", fixture("live_streams.json"));
        QCOMPARE(errorAs<XtreamError>(wait(client().fetchLiveChannels()).error),
            std::optional<XtreamError>(XtreamError::httpStatus(500)));
        // The stream list is never requested once the categories fail. This has to be checked
        // before the calls below, as the server goes on counting.
        QCOMPARE(m_server->requestCount(), 1);

        // One broken stream fails the whole list; nothing partial comes back.
        answerAction("get_live_categories", fixture("live_categories.json"));
        // The first stream is valid; the second has a number for a name, and that alone fails the
        // call.
        answerAction("get_live_streams", json(R"([{"stream_id":1,"name":"Eins"},{"stream_id":2,"name":7}])"));
        QCOMPARE(errorAs<XtreamError>(wait(client().fetchLiveChannels()).error),
            std::optional<XtreamError>(XtreamError::unexpectedResponse()));

        // An error object where the list belongs.
        answerAction("get_live_streams", json(R"({"user_info":{"auth":0}})"));
        QCOMPARE(errorAs<XtreamError>(wait(client().fetchLiveChannels()).error),
            std::optional<XtreamError>(XtreamError::unexpectedResponse()));

        // An empty list is a valid answer: the result holds a value with no channels and is not an
        // error.
        answerAction("get_live_streams", json("[]"));
        const Outcome<QList<Channel>> empty = wait(client().fetchLiveChannels());
        QVERIFY(empty.value);
        QVERIFY(empty.value->isEmpty());
    }

    void realLiveAnswers()
    {
        answerAction("get_live_categories", sharedAnswer("get_live_categories.json"));
        answerAction("get_live_streams", sharedAnswer("get_live_streams.json"));
        const Outcome<QList<Channel>> outcome = wait(client().fetchLiveChannels());
        QVERIFY(outcome.value);
        // Every entry of this large answer has to decode, since a single unreadable stream would
        // fail the list.
        QCOMPARE(outcome.value->size(), 11549);
        const Channel &first = outcome.value->first();
        QCOMPARE(first.id, QStringLiteral("81568"));
        QCOMPARE(first.groupName, QString::fromUtf8("DE \u27be HEVC"));
        QCOMPARE(first.sourceNumber, std::optional<qint64>(1));
        QVERIFY(!first.epgChannelID);
        // Counts the channels for which hasArchive() holds, so a change in how archive days are
        // read shows up even though no single channel is compared.
        QCOMPARE(std::count_if(
                     outcome.value->begin(), outcome.value->end(), [](const Channel &c) { return c.hasArchive(); }),
            74);
    }

    void answerSizeLimit()
    {
        const QByteArray body = TestSupport::readFile(TestSupport::dataPath("xtream/login.json"));
        m_server->setFallback([body](const LoopbackHttpServer::Request &) { return json(body); });
        // The limit is inclusive. A body of 500 bytes passes with a limit of 500 and fails with
        // 499, which the next check covers by taking one byte off.
        QVERIFY(wait(client(body.size()).authenticate()).value);
        QCOMPARE(errorAs<XtreamError>(wait(client(body.size() - 1).authenticate()).error),
            std::optional<XtreamError>(XtreamError::unexpectedResponse()));
    }

    void movieCatalogue()
    {
        answerAction("get_vod_categories", fixture("vod_categories.json"));
        answerAction("get_vod_streams", fixture("vod_streams.json"));
        // Reached the way the library models reach it, through the contract.
        const XtreamClient portal = client();
        // Only a reference, so the client must outlive the call made through it. The call has to
        // reach the client's own fetchItems by virtual dispatch.
        const VODProviding &library = portal;
        const Outcome<QList<VODItem>> outcome = wait(library.fetchItems(VODKind::movie));
        QVERIFY(outcome.value);
        // Names only the fields that vary between movies; the two trailing fields are expected to
        // be unset in each of them.
        const auto movie
            = [](qint64 id, QString name, std::optional<QString> poster, QString group, std::optional<double> rating,
                  std::optional<QString> year, std::optional<QString> extension, std::optional<Instant> added) {
                  return VODItem { VODKind::movie, id, name, poster ? std::optional<Url>(url(*poster)) : std::nullopt,
                      group, rating, year, extension, added, std::nullopt, std::nullopt };
              };
        // The entry with id 1234 appears twice and both are kept, as with channels. The year is
        // kept as text, even when it is "N/A", and a fraction in the time added survives, as in
        // 1700000000.5.
        const QList<VODItem> expected {
            movie(1234, "Film A", "http://posters.example/1.jpg", "A", 7.5, "2020", "mkv", Instant(1700000000)),
            movie(12, "Film 12", std::nullopt, "Ohne Gruppe", 8, "N/A", std::nullopt, Instant(1700000001)),
            movie(13, "Ohne Kategorie", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt, std::nullopt,
                Instant(1700000000.5)),
            movie(14, "Leere Gruppe", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            movie(15, "Fremde Kategorie", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt, std::nullopt,
                std::nullopt),
            movie(16, "Blank", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
            movie(1234, "Film A", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        };
        QCOMPARE(outcome.value->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(outcome.value->at(i), expected.at(i));
        QCOMPARE(m_server->requests().at(0).query, actionQuery("get_vod_categories"));
        QCOMPARE(m_server->requests().at(1).query, actionQuery("get_vod_streams"));
    }

    void seriesCatalogue()
    {
        answerAction("get_series_categories", fixture("series_categories.json"));
        answerAction("get_series", fixture("series.json"));
        const Outcome<QList<VODItem>> outcome = wait(client().fetchItems(VODKind::series));
        QVERIFY(outcome.value);
        // Series in the catalogue are expected without a container extension and without a time
        // added, so these are fixed to empty here.
        const auto series = [](qint64 id, QString name, std::optional<QString> poster, QString group,
                                std::optional<double> rating, std::optional<QString> year) {
            return VODItem { VODKind::series, id, name, poster ? std::optional<Url>(url(*poster)) : std::nullopt, group,
                rating, year, std::nullopt, std::nullopt, std::nullopt, std::nullopt };
        };
        // The short year "19" is passed on as text next to "2019"; it is neither completed nor
        // dropped.
        const QList<VODItem> expected {
            series(7, "Serie 7", "http://posters.example/7.jpg", "Krimi", 8.1, "2019"),
            series(8, "Kurz", std::nullopt, "Krimi", std::nullopt, "19"),
            series(9, "Unbekannt", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt),
            series(10, "Leer", std::nullopt, "Ohne Gruppe", std::nullopt, std::nullopt),
        };
        QCOMPARE(outcome.value->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(outcome.value->at(i), expected.at(i));
    }

    void catalogueFailures_data()
    {
        QTest::addColumn<Response>("categories");
        QTest::addColumn<Response>("list");
        QTest::addColumn<XtreamError>("expected");
        // Tells how far the call got: 1 means it stopped at the categories, 2 means the list was
        // requested too.
        QTest::addColumn<int>("requests");
        QTest::newRow("categories 500") << status(500) << fixture("vod_streams.json") << XtreamError::httpStatus(500)
                                        << 1;
        QTest::newRow("categories not JSON")
            << json("<html/>") << fixture("vod_streams.json") << XtreamError::unexpectedResponse() << 1;
        // Categories are as strict as the lists: one entry without an id fails the call before any
        // movie is requested.
        QTest::newRow("category without id") << json(R"([{"category_name":"A"}])") << fixture("vod_streams.json")
                                             << XtreamError::unexpectedResponse() << 1;
        QTest::newRow("list 403") << fixture("vod_categories.json") << status(403) << XtreamError::invalidCredentials()
                                  << 2;
        // The first movie has an id but no name, the second a null id. One entry without a usable
        // id is enough to lose the whole list.
        QTest::newRow("movie without id")
            << fixture("vod_categories.json") << json(R"([{"stream_id":1},{"stream_id":null}])")
            << XtreamError::unexpectedResponse() << 2;
        QTest::newRow("movie with a numeric name")
            << fixture("vod_categories.json") << json(R"([{"stream_id":1,"name":5}])")
            << XtreamError::unexpectedResponse() << 2;
        // A list cut off on its way is a broken transfer: its words do not send the user to fix
        // an address that is right.
        QTest::newRow("answer cut off") << sharedAnswer("get_vod_categories.json")
                                        << sharedAnswer("get_vod_streams_TRUNCATED_at_32768.json")
                                        << XtreamError::network(URLError::networkConnectionLost) << 2;
        // The entry is complete but the closing bracket is missing, so the text is a valid
        // beginning of JSON and counts as cut off. The <html/> row never starts as JSON and is an
        // unexpected response instead.
        QTest::newRow("categories cut after an entry")
            << json(R"([{"category_id":"1","category_name":"A"})") << fixture("vod_streams.json")
            << XtreamError::network(URLError::networkConnectionLost) << 1;
    }

    void catalogueFailures()
    {
        QFETCH(Response, categories);
        QFETCH(Response, list);
        QFETCH(XtreamError, expected);
        QFETCH(int, requests);
        answerAction("get_vod_categories", categories);
        answerAction("get_vod_streams", list);
        const std::exception_ptr failure = wait(client().fetchItems(VODKind::movie)).error;
        // The later dereference of the same error relies on this check having returned on a
        // mismatch.
        QCOMPARE(errorAs<XtreamError>(failure), std::optional<XtreamError>(expected));
        QCOMPARE(m_server->requestCount(), requests);
        if (expected.errorCase() == XtreamError::Case::network)
            QCOMPARE(errorAs<XtreamError>(failure)->userMessage(), QStringLiteral("Der Server ist nicht erreichbar."));
    }

    void movieDetail()
    {
        // The item's id 1234 becomes the vod_id parameter after the action.
        m_server->route("/player_api.php", actionQuery("get_vod_info", "&vod_id=1234"), fixture("vod_info.json"));
        const VODItem item { VODKind::movie, 1234, "Film A", {}, "A", {}, {}, {}, {}, {}, {} };
        const Outcome<MovieDetail> outcome = wait(client().fetchMovieDetail(item));
        QVERIFY(outcome.value);
        const MovieDetail expected { "Eine Geschichte.", "Krimi", "Anna, Beat", "Carla", 5400, 6.5, "2006-04-21",
            url("http://backdrops.example/1.jpg"), "mkv" };
        QCOMPARE(*outcome.value, expected);
        QCOMPARE(m_server->requests().first().query, actionQuery("get_vod_info", "&vod_id=1234"));
    }

    void movieDetailShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<MovieDetail>>("expected");
        // A detail with nothing set. An empty object gives exactly this, while a list or plain
        // text is an error, written in these rows as an empty optional.
        const MovieDetail none;
        QTest::newRow("empty object") << QByteArray("{}") << std::optional<MovieDetail>(none);
        QTest::newRow("empty list") << QByteArray("[]") << std::optional<MovieDetail>();
        QTest::newRow("not JSON") << QByteArray("Access denied") << std::optional<MovieDetail>();
        // Carries only a container extension. The row shows that an empty list in place of info is
        // read as no info, while movie_data beside it is still used.
        MovieDetail duration;
        duration.containerExtension = "mp4";
        QTest::newRow("info an empty list beside movie data")
            << QByteArray(R"({"info":[],"movie_data":{"container_extension":"mp4"}})")
            << std::optional<MovieDetail>(duration);
        // A duration with a fraction is dropped and not rounded to 5400.
        QTest::newRow("duration not whole")
            << QByteArray(R"({"info":{"duration_secs":"5400.5"}})") << std::optional<MovieDetail>(none);
        // Zero means different things here: a duration of 0 is kept as 0, but a rating of "0" and
        // empty texts are treated as absent.
        MovieDetail zero;
        zero.durationSeconds = 0;
        QTest::newRow("duration 0, rating 0, empty texts")
            << QByteArray(R"({"info":{"duration_secs":0,"rating":"0","plot":"","genre":"","releasedate":""}})")
            << std::optional<MovieDetail>(zero);
        // Only the first backdrop is considered. When it is empty, the usable second address is
        // not taken in its place.
        QTest::newRow("first backdrop empty")
            << QByteArray(R"({"info":{"backdrop_path":["","http:\/\/b\/2.jpg"]}})") << std::optional<MovieDetail>(none);
        MovieDetail single;
        single.backdropURL = url("http://b/1.jpg");
        QTest::newRow("backdrop as one text")
            << QByteArray(R"({"info":{"backdrop_path":"http:\/\/b\/1.jpg"}})") << std::optional<MovieDetail>(single);
        MovieDetail withoutInfo;
        withoutInfo.containerExtension = "avi";
        // A genre of the wrong type discards the whole info block, so the readable plot "P" is
        // lost with it. The extension comes from movie_data and survives.
        QTest::newRow("info with a numeric genre")
            << QByteArray(R"({"info":{"plot":"P","genre":5},"movie_data":{"container_extension":"avi"}})")
            << std::optional<MovieDetail>(withoutInfo);
    }

    void movieDetailShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<MovieDetail>, expected);
        m_server->setFallback([&](const LoopbackHttpServer::Request &) { return json(body); });
        const VODItem item { VODKind::movie, 1, "x", {}, "g", {}, {}, {}, {}, {}, {} };
        const Outcome<MovieDetail> outcome = wait(client().fetchMovieDetail(item));
        // Compares presence and contents together: an expected empty optional also requires that
        // the call gave no value.
        QCOMPARE(outcome.value, expected);
        if (!expected)
            QCOMPARE(
                errorAs<XtreamError>(outcome.error), std::optional<XtreamError>(XtreamError::unexpectedResponse()));
    }

    void seriesDetail()
    {
        m_server->route(
            "/player_api.php", actionQuery("get_series_info", "&series_id=77"), fixture("series_info.json"));
        // The kind of the item plays no part; only its number does.
        const VODItem item { VODKind::movie, 77, "Serie", {}, "g", {}, {}, {}, {}, {}, {} };
        const Outcome<SeriesDetail> outcome = wait(client().fetchSeriesDetail(item));
        QVERIFY(outcome.value);
        const SeriesDetail &detail = *outcome.value;
        QCOMPARE(detail.plot, std::optional<QString>("Worum es geht."));
        QCOMPARE(detail.director, std::optional<QString>());
        QCOMPARE(detail.rating, std::optional<double>(8));
        QCOMPARE(detail.releaseDate, std::optional<QString>("2022-11-17"));
        QCOMPARE(detail.backdropURL, std::optional<Url>());

        // Starts from the common helper and adds the three fields that only this episode carries.
        Episode eighty = episode(80, 1, 4, "Achtzig");
        eighty.plot = "Die Achtzig.";
        eighty.durationSeconds = 2700;
        eighty.imageURL = url("http://stills.example/80.jpg");
        // Seasons come in ascending order, with -1 in front. Within a season the episode number
        // decides before the id: in season 1, episode 300 with number 1 stands ahead of episode 80
        // with number 4. Episodes 80 and 90 share number 4 and appear in the order of their ids.
        const QList<Season> expected {
            Season { -1, { episode(1, -1, 1, "Special") } },
            Season { 1,
                { episode(70, 1, 0, "Ohne Nummer"), episode(300, 1, 1, "Ohne Staffelnummer"), eighty,
                    episode(90, 1, 4, "Neunzig") } },
            Season { 2, { episode(200, 2, 1, "Episode 1"), episode(201, 2, 2, "Zwei-Zwei", "mkv") } },
            Season { 3, { episode(75, 3, 5, "Episode 5") } },
        };
        QCOMPARE(detail.seasons.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(detail.seasons.at(i), expected.at(i));
    }

    void seriesDetailWithBrokenParts()
    {
        m_server->setFallback([](const LoopbackHttpServer::Request &) { return fixture("series_info_broken.json"); });
        const VODItem item { VODKind::series, 5, "x", {}, "g", {}, {}, {}, {}, {}, {} };
        const Outcome<SeriesDetail> outcome = wait(client().fetchSeriesDetail(item));
        QVERIFY(outcome.value);
        Episode six = episode(6, 1, 2, "Episode 2");
        six.plot = "Sechs";
        // The damaged parts cost only themselves: the descriptive fields are all empty, but one
        // season with two episodes is still delivered.
        const SeriesDetail expected { {}, {}, {}, {}, {}, {}, {},
            { Season { 1, { episode(5, 1, 1, "Episode 1", "avi"), six } } } };
        QCOMPARE(*outcome.value, expected);
    }

    void seriesDetailShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        // The ids are readable, yet a flat list gives no seasons; episodes are expected grouped
        // under a season key, as in the row with the key "1".
        QTest::newRow("episodes a flat list") << QByteArray(R"({"episodes":[{"id":1},{"id":2}]})") << true;
        QTest::newRow("episodes null") << QByteArray(R"({"episodes":null})") << true;
        // One id of the wrong type empties the episodes altogether, including the readable one
        // with id 1, but the call still succeeds.
        QTest::newRow("an episode whose id is an object")
            << QByteArray(R"({"episodes":{"1":[{"id":1},{"id":{}}]}})") << true;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("<html/>") << false;
    }

    // Answers without readable episodes still give a detail, with no seasons.
    void seriesDetailShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        m_server->setFallback([&](const LoopbackHttpServer::Request &) { return json(body); });
        const VODItem item { VODKind::series, 5, "x", {}, "g", {}, {}, {}, {}, {}, {} };
        const Outcome<SeriesDetail> outcome = wait(client().fetchSeriesDetail(item));
        QCOMPARE(outcome.value.has_value(), reads);
        // Success here means a completely empty detail, so this also proves that no episode
        // slipped through.
        if (reads)
            QCOMPARE(*outcome.value, SeriesDetail {});
        else
            QCOMPARE(
                errorAs<XtreamError>(outcome.error), std::optional<XtreamError>(XtreamError::unexpectedResponse()));
    }

    void realDetailAnswers()
    {
        m_server->route("/player_api.php", actionQuery("get_series_info", "&series_id=1"),
            sharedAnswer("get_series_info_large.json"));
        m_server->route("/player_api.php", actionQuery("get_vod_info", "&vod_id=2"),
            sharedAnswer("get_vod_info_kinopoisk_pretty.json"));
        const XtreamClient portal = client();
        const Outcome<SeriesDetail> series
            = wait(portal.fetchSeriesDetail(VODItem { VODKind::series, 1, "x", {}, "g", {}, {}, {}, {}, {}, {} }));
        QVERIFY(series.value);
        // Guards the access to index 4 on the next line.
        QCOMPARE(series.value->seasons.size(), 5);
        QCOMPARE(series.value->seasons.at(4).episodes.size(), 16);
        QCOMPARE(series.value->seasons.first().episodes.first().title,
            QStringLiteral("Breaking Bad - S01E01 - Der Einstieg"));

        const Outcome<MovieDetail> movie
            = wait(portal.fetchMovieDetail(VODItem { VODKind::movie, 2, "x", {}, "g", {}, {}, {}, {}, {}, {} }));
        QVERIFY(movie.value);
        QCOMPARE(movie.value->durationSeconds, std::optional<qint64>(5599));
        // The answer decodes although it yields no plot; an absent text is not an error.
        QVERIFY(!movie.value->plot);
        QCOMPARE(movie.value->containerExtension, std::optional<QString>("mp4"));
    }

    // The client may go while a call is under way: the call works on copies.
    void clientDroppedDuringACall()
    {
        Response slow = fixture("login.json");
        // Keeps the answer back for 100 ms, so the request is still open when the client has gone.
        slow.headerDelayMs = 100;
        m_server->setFallback([slow](const LoopbackHttpServer::Request &) { return slow; });
        // The lambda is called at once and is not a coroutine itself: it starts the call, hands
        // out the task and destroys the client on return. A call that still referred to the
        // client's members would then read freed memory.
        QCoro::Task<XtreamAccountInfo> task = [this] {
            const XtreamClient portal = client();
            return portal.authenticate();
        }();
        QVERIFY(wait(std::move(task)).value);
    }

    // The password travels in every request address; it never reaches an error text or a log.
    void secretsStayOutOfErrorsAndLogs()
    {
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture; it can still use static locals. The mutex is there since Qt may deliver
        // messages from several threads.
        static QMutex mutex;
        static QStringList lines;
        // Static data outlives the function, so lines from an earlier run are removed first.
        lines.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
                  const QMutexLocker locker(&mutex);
                  lines.append(message);
              });
        // Turns on debug output in every category, so that messages normally filtered out are
        // collected and searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const XtreamClient refused(
            XtreamCredentials { url(QStringLiteral("http://127.0.0.1:%1").arg(port)), "anna", kPassword },
            std::make_shared<URLSessionHTTPClient>(20));
        // Gathers three kinds of failure: a refused connection, a status of 500 and a body that is
        // not JSON. Each builds its texts in a different way.
        QList<std::exception_ptr> errors { wait(refused.authenticate()).error };
        m_server->setFallback([](const LoopbackHttpServer::Request &) { return status(500, "boom"); });
        errors.append(wait(client().fetchLiveChannels()).error);
        m_server->setFallback([](const LoopbackHttpServer::Request &) { return json("<html>"); });
        errors.append(wait(client().fetchItems(VODKind::series)).error);

        QLoggingCategory::setFilterRules(QString());
        // The old handler returns before the checks start. A failing check leaves the function at
        // once, and with the collecting handler still installed later messages would be swallowed.
        qInstallMessageHandler(previous);

        // Addresses carry the password in this encoded form, so searching for the raw text alone
        // would miss a leaked address. Both forms are looked for below.
        const QString encoded = URLSafeCharacters::percentEncode(kPassword);
        for (const std::exception_ptr &error : errors) {
            const std::optional<XtreamError> xtream = errorAs<XtreamError>(error);
            // Each failure must arrive as an XtreamError; otherwise there would be no texts to
            // search.
            QVERIFY(xtream);
            for (const QString &text :
                { xtream->userMessage(), xtream->debugDescription(), QString::fromUtf8(xtream->what()) }) {
                QVERIFY(!text.contains(encoded));
                QVERIFY(!text.contains(kPassword));
            }
        }
        for (const QString &line : std::as_const(lines)) {
            // The offending line is printed on failure, since the position in the list would say
            // little about its source.
            QVERIFY2(!line.contains(encoded), qPrintable(line));
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
        }
    }
};

// Runs the tests with a core application and no GUI, which still provides the event loop that
// sockets and waiting coroutines need. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(XtreamClientTest)
#include "XtreamClientTest.moc"
