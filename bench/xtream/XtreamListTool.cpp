// xtream_lists KIND LIST [CATEGORIES] [--records | --through-qt | --http]
//
// Decodes a portal list answer read from LIST the way XtreamClient does once the bodies have
// arrived, and prints the number of records and the time the decoding took in this process, as
// wall time and as CPU time (which varies less on a busy shared machine).
// KIND is live (Channel records), movies or series (VODItem records). CATEGORIES is the answer
// to the matching category action; without it every record falls into the default group.
//   --records     only the list of wire records (no mapping to Channel or VODItem), as json.load
//                 gives dictionaries only
//   --through-qt  the wire records through QJsonDocument and the records' readJson, the road
//                 every list took before the list reader
//   --http        the client's whole road: a server in this process answers on 127.0.0.1 with
//                 the files (sent from the file, so that they cost it no memory), and the time
//                 runs from the client's first request to its decoded records

#include "Core/Runtime/Json.h"
#include "Core/Runtime/JsonError.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamError.h"
#include "Network/Xtream/XtreamListReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(
        stderr, "usage: xtream_lists live|movies|series LIST [CATEGORIES] [--records | --through-qt | --http]\n");
    return 2;
}

// What was decoded is kept until the time has been taken, as json.load's result is: freeing it
// is no part of decoding.
std::shared_ptr<void> kept;

template <class T> qsizetype keep(QList<T> list)
{
    const qsizetype count = list.size();
    kept = std::make_shared<QList<T>>(std::move(list));
    return count;
}

template <class Record> qsizetype records(QByteArray list)
{
    return keep(XtreamListReader::readList<Record>(std::move(list)));
}

template <class Record> qsizetype throughQt(const QByteArray &list)
{
    return keep(Json::ArrayReader(Json::parseArray(list)).map(&Record::readJson));
}

// A portal on 127.0.0.1 for the client's whole road: answers each request of the list action
// with the list file and every other with the categories file, keeping connections open.
class LoopbackPortal
{
public:
    LoopbackPortal(QString list, QString categories)
        : m_list(std::move(list))
        , m_categories(std::move(categories))
    { }

    ~LoopbackPortal()
    {
        m_stopping = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        // The client may keep connections open; each one's thread ends once it is shut.
        for (const int connection : m_connections)
            ::shutdown(connection, SHUT_RDWR);
        for (std::thread &thread : m_answering)
            thread.join();
        for (const int connection : m_connections)
            ::close(connection);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // The port, or 0 when no socket could be opened.
    quint16 start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0)
            return 0;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return 0;
        m_thread = std::thread([this] { serve(); });
        return ntohs(address.sin_port);
    }

private:
    // Each connection on a thread of its own: the client opens several at once.
    void serve()
    {
        while (!m_stopping) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            // Whatever is written goes out at once: the answer is written whole, head and body.
            const int noDelay = 1;
            ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            m_connections.push_back(connection);
            m_answering.emplace_back([this, connection] { answer(connection); });
        }
    }

    // One connection's requests in turn, each answered with its whole file.
    void answer(int connection)
    {
        std::string pending;
        char buffer[4096];
        for (;;) {
            std::size_t end;
            while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
                if (read <= 0)
                    return;
                pending.append(buffer, std::size_t(read));
            }
            const std::string head = pending.substr(0, end);
            pending.erase(0, end + 4);
            const bool list = head.find("action=get_live_streams") != std::string::npos
                || head.find("action=get_vod_streams") != std::string::npos
                || head.find("action=get_series ") != std::string::npos;
            if (!sendFile(connection, list ? m_list : m_categories))
                return;
        }
    }

    static bool sendFile(int connection, const QString &path)
    {
        const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (file < 0)
            return false;
        struct stat status
        {
        };
        ::fstat(file, &status);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(status.st_size) + "\r\n\r\n";
        // The head waits for the body, as a web server sends them: alone, it would go out as a
        // segment of its own, and the body's last small segment would wait for its
        // acknowledgement, which the client delays by up to 40 ms.
        bool sent = ::send(connection, head.data(), head.size(), MSG_NOSIGNAL | MSG_MORE) == ssize_t(head.size());
        off_t offset = 0;
        while (sent && offset < status.st_size)
            sent = ::sendfile(connection, file, &offset, std::size_t(status.st_size - offset)) > 0;
        ::close(file);
        return sent;
    }

    QString m_list;
    QString m_categories;
    int m_listener = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
    // Touched by the accepting thread only, and after it has ended.
    std::vector<int> m_connections;
    std::vector<std::thread> m_answering;
};

// The records of the client's call, or -1 when it fails. The failure is caught inside the task:
// QCoro's waitFor never comes back from a task that throws.
QCoro::Task<qsizetype> fetchCounted(XtreamClient client, QString kind)
{
    try {
        if (kind == u"live")
            co_return keep(co_await client.fetchLiveChannels());
        co_return keep(co_await client.fetchItems(kind == u"movies" ? VODKind::movie : VODKind::series));
    } catch (const XtreamError &error) {
        std::fprintf(stderr, "the portal answer failed: %s\n", error.what());
    }
    co_return -1;
}

// The client's own calls against the loopback portal; the count of records, or -1.
qsizetype overHttp(const QString &kind, const QString &list, const QString &categories)
{
    LoopbackPortal portal(list, categories);
    const quint16 port = portal.start();
    if (port == 0) {
        std::fprintf(stderr, "no loopback socket\n");
        return -1;
    }
    XtreamCredentials credentials { *Url::parse(QStringLiteral("http://127.0.0.1:%1").arg(port)),
        QStringLiteral("bench"), QStringLiteral("bench") };
    XtreamClient client(std::move(credentials), std::make_shared<URLSessionHTTPClient>(XtreamClient::kRequestTimeout));
    return QCoro::waitFor(fetchCounted(std::move(client), kind));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool onlyRecords = arguments.removeAll(QStringLiteral("--records")) > 0;
    const bool oldRoad = arguments.removeAll(QStringLiteral("--through-qt")) > 0;
    const bool http = arguments.removeAll(QStringLiteral("--http")) > 0;
    if (arguments.size() < 3 || arguments.size() > 4)
        return usage();
    const QString kind = arguments.at(1);
    if (kind != u"live" && kind != u"movies" && kind != u"series")
        return usage();

    if (http) {
        if (arguments.size() != 4)
            return usage();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        const qsizetype count = overHttp(kind, arguments.at(2), arguments.at(3));
        if (count < 0)
            return 1;
        std::printf("%lld records, %.3f s, CPU %.3f s\n", static_cast<long long>(count),
            double(timer.nsecsElapsed()) / 1e9, double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        return 0;
    }

    const auto read = [](const QString &path, QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return false;
        }
        bytes = file.readAll();
        return true;
    };
    QByteArray list;
    QByteArray categories = "[]";
    if (!read(arguments.at(2), list) || (arguments.size() == 4 && !read(arguments.at(3), categories)))
        return 1;

    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    qsizetype count = 0;
    try {
        if (onlyRecords || oldRoad) {
            if (kind == u"live")
                count = oldRoad ? throughQt<XtreamLiveStreamDTO>(list) : records<XtreamLiveStreamDTO>(std::move(list));
            else if (kind == u"movies")
                count = oldRoad ? throughQt<XtreamVODStreamDTO>(list) : records<XtreamVODStreamDTO>(std::move(list));
            else
                count = oldRoad ? throughQt<XtreamSeriesDTO>(list) : records<XtreamSeriesDTO>(std::move(list));
        } else if (kind == u"live") {
            count = keep(XtreamClient::decodeLiveChannels(std::move(categories), std::move(list)));
        } else {
            const QHash<QString, QString> groups = XtreamClient::decodeCategoryNames(std::move(categories));
            count = keep(XtreamClient::decodeItems(
                kind == u"movies" ? VODKind::movie : VODKind::series, std::move(list), groups));
        }
    } catch (const JsonError &) {
        std::fprintf(stderr, "the list does not read\n");
        return 1;
    }
    std::printf("%lld records, %.3f s, CPU %.3f s\n", static_cast<long long>(count), double(timer.nsecsElapsed()) / 1e9,
        double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    return 0;
}
