/*
 * Picks the parts of the credentials that name the source, joins them behind a tag for its kind
 * and hashes the text.
 */
#include "Core/Rules/SourceFingerprint.h"

#include "Core/Rules/ContentIdentity.h"

#include <QCryptographicHash>

namespace {

QString identifyingText(const SourceCredentials &credentials)
{
    if (const auto xtream = credentials.xtreamCredentials()) {
        QString text = QStringLiteral("xtream|") + xtream->serverURL.host().value_or(QString()).toLower();
        // Host "TV", port 8080 and user "Bob" give "xtream|tv:8080|bob".
        if (const auto port = xtream->serverURL.portNumber())
            text += u':' + QString::number(*port);
        return text + u'|' + xtream->username.toLower();
    }
    const Url address = *credentials.playlistURL();
    if (address.isLocalFile())
        return QStringLiteral("m3u-file|") + address.lastPathComponent();
    // Query items such as a token drop out of the key, so renewing one keeps the fingerprint.
    return QStringLiteral("m3u|") + ContentIdentity::normalizedKey(address);
}

}

QString SourceFingerprint::fingerprint(const SourceCredentials &credentials)
{
    const QByteArray digest
        = QCryptographicHash::hash(identifyingText(credentials).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}
