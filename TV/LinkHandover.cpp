#include "TV/LinkHandover.h"

#include "Core/Runtime/Log.h"
#include "Core/Runtime/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int kTimeout = 3000;

}

LinkHandover::LinkHandover(QObject *parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LinkHandover::accept);
}

LinkHandover::~LinkHandover() = default;

QString LinkHandover::socketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QString name
        = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(folder).filePath(QStringLiteral("ondivo-%1.link").arg(name));
}

bool LinkHandover::handOver(const QString &link)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kTimeout))
        return false;
    socket.write(link.toUtf8().left(kMaximumLength) + '\n');
    if (!socket.waitForBytesWritten(kTimeout))
        return false;
    // The running program closes the connection once it has read the line.
    socket.waitForDisconnected(kTimeout);
    return true;
}

bool LinkHandover::listen()
{
    const QString path = socketPath();
    // Asked first: a server with access options binds elsewhere and renames its socket into
    // place, which would take the name from a running program without a word.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kTimeout))
        return false;
    // A socket left behind by a program that crashed: nobody answers on it.
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void LinkHandover::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaximumLength + 1) {
                    qCInfo(logApp) << "Übergebener Link zu lang, verworfen";
                    socket->abort();
                }
                return;
            }
            const QString link = Text::fromUtf8(socket->readLine(kMaximumLength + 2)).trimmed();
            socket->disconnectFromServer();
            Q_EMIT linkReceived(link);
        });
    }
}
