#pragma once

#include "UI/Live/LiveTVViewModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The hover help and the accessible label of the playlist status dot, from the source's health.
class PlaylistStatusText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveTVViewModel::HealthCase health READ health WRITE setHealth NOTIFY changed)
    // The problem's message; read only for a problem.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(QString helpText READ helpText NOTIFY changed)

public:
    explicit PlaylistStatusText(QObject *parent = nullptr);

    LiveTVViewModel::HealthCase health() const { return m_health; }
    void setHealth(LiveTVViewModel::HealthCase health);
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    QString helpText() const { return helpText(LiveTVViewModel::Health(m_health, m_message)); }

    static QString helpText(const LiveTVViewModel::Health &health);

Q_SIGNALS:
    void changed();

private:
    LiveTVViewModel::HealthCase m_health = LiveTVViewModel::HealthCase::unknown;
    QString m_message;
};
