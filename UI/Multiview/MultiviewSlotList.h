#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

class HybridPlaybackEngine;
class PlaybackController;

// The multiview's pictures as the screen's tiles read them, in slot order. The multiview model
// keeps it in step with its slots; the engines and controllers stay owned by the slots.
class MultiviewSlotList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The multiview model keeps its slot list.")

public:
    enum Roles {
        SlotIDRole = Qt::UserRole + 1, // QUuid
        ChannelIDRole, // QString
        ChannelNameRole, // QString
        LogoURLRole, // QString, empty without a logo
        EngineRole, // HybridPlaybackEngine *
        PlaybackRole, // PlaybackController *
        HasSoundRole, // bool
    };
    Q_ENUM(Roles)

    struct Row
    {
        QUuid id;
        QString channelID;
        QString channelName;
        QString logoURL;
        HybridPlaybackEngine *engine = nullptr;
        PlaybackController *playback = nullptr;
    };

    explicit MultiviewSlotList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(Row row);
    void removeAt(int index);
    void replaceAt(int index, Row row);
    void clear();
    void setAudioSlotID(const std::optional<QUuid> &id);

private:
    QList<Row> m_rows;
    std::optional<QUuid> m_audioSlotID;
};
