#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a group tile writes and draws, from plain values: the symbol that its provider name calls
// for (or the lock of a locked group) and the line with its channel count.
class CategoryTileText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The provider's name; the symbol never follows the user's own name for the group.
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY changed)
    Q_PROPERTY(int channelCount READ channelCount WRITE setChannelCount NOTIFY changed)
    Q_PROPERTY(bool isLocked READ isLocked WRITE setLocked NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)

public:
    explicit CategoryTileText(QObject *parent = nullptr);

    const QString &groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    int channelCount() const { return m_channelCount; }
    void setChannelCount(int count);
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked);

    QString symbol() const { return m_isLocked ? QStringLiteral("lock.fill") : symbolName(m_groupName); }
    QString countText() const { return countText(m_channelCount); }

    // The first row of keywords that the lower-cased name contains decides; "tv" when none does.
    static QString symbolName(const QString &groupName);
    // "12 Sender"; the word stays the same for one channel.
    static QString countText(qint64 count);

Q_SIGNALS:
    void changed();

private:
    QString m_groupName;
    int m_channelCount = 0;
    bool m_isLocked = false;
};
