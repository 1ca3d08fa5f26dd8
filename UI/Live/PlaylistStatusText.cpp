/*
 * Turns a playlist's health and message into one translated line; both setters share the changed()
 * signal and emit it only for a new value, so the derived text is read again when an input moves.
 */
#include "UI/Live/PlaylistStatusText.h"

PlaylistStatusText::PlaylistStatusText(QObject *parent)
    : QObject(parent)
{ }

void PlaylistStatusText::setHealth(LiveTVViewModel::HealthCase health)
{
    if (m_health == health)
        return;
    m_health = health;
    Q_EMIT changed();
}

void PlaylistStatusText::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

QString PlaylistStatusText::helpText(const LiveTVViewModel::Health &health)
{
    switch (health.stageCase()) {
    case LiveTVViewModel::HealthCase::unknown:
        return tr("Playlist wird geprüft");
    case LiveTVViewModel::HealthCase::ok:
        return tr("Playlist aktiv");
    case LiveTVViewModel::HealthCase::problem:
        return tr("Playlist-Problem: %1").arg(health.message());
    }
    // Reached only by a value outside the three cases, which gives an empty text.
    return QString();
}
