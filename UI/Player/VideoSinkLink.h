#pragma once

#include "Player/Contract/PlaybackEngine.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class HybridPlaybackEngine;
class VLCEngine;

// Joins a picture item's video sink to an engine: the engine's picture is drawn into the sink,
// and the item's size and the wanted scaling reach the libvlc engine, which crops the picture
// itself for fill. Never starts, stops or releases the engine; when the link goes (its surface
// leaves the screen) it takes its sink back from the engine, so no picture is handed to a sink
// that is about to be destroyed. Main thread only.
class VideoSinkLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    // A QVideoSink (a VideoOutput's videoSink); typed as an object for the views' tools, which do
    // not know the sink's type.
    Q_PROPERTY(QObject *sink READ sinkObject WRITE setSinkObject NOTIFY sinkChanged)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    // False keeps the whole picture visible whatever the engine's aspect says.
    Q_PROPERTY(bool followsAspect READ followsAspect WRITE setFollowsAspect NOTIFY followsAspectChanged)
    // Whether the picture covers the view (cut where the ratios differ) rather than fits in it.
    Q_PROPERTY(bool fills READ fills NOTIFY stateChanged)
    // False while the engine plays on a backend that has no picture to give.
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY stateChanged)

public:
    explicit VideoSinkLink(QObject *parent = nullptr);
    ~VideoSinkLink() override;

    PlaybackEngine *engine() const { return m_engine; }
    void setEngine(PlaybackEngine *engine);
    QVideoSink *sink() const { return m_sink; }
    void setSink(QVideoSink *sink);
    QObject *sinkObject() const { return m_sink; }
    void setSinkObject(QObject *sink) { setSink(qobject_cast<QVideoSink *>(sink)); }
    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size);
    bool followsAspect() const { return m_followsAspect; }
    void setFollowsAspect(bool follows);
    bool fills() const;
    bool hasPicture() const;

    // Takes the sink back from the engine, if the engine still draws into it.
    Q_INVOKABLE void detach();

Q_SIGNALS:
    void engineChanged();
    void sinkChanged();
    void viewSizeChanged();
    void followsAspectChanged();
    void stateChanged();

private:
    HybridPlaybackEngine *hybrid() const;
    VLCEngine *libvlc() const;
    void attach();
    void applyAspect();

    QPointer<PlaybackEngine> m_engine;
    QPointer<QVideoSink> m_sink;
    QSizeF m_viewSize;
    bool m_followsAspect = true;
    QList<QMetaObject::Connection> m_engineConnections;
};
