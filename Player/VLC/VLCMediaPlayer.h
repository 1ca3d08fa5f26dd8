#pragma once

#include "Player/VLC/VLCTrack.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class VLCInstance;
struct libvlc_media_player_t;
struct libvlc_event_t;

// Our thin wrapper of one libvlc media player. libvlc's stop, a change of media and the release
// wait for the player's input thread, and every other call may wait behind them on libvlc's own
// locks; so apart from construction the calls belong on one thread that may block (the engine's
// command thread), never the main thread and never a libvlc callback.
//
// libvlc reports on threads of its own; the handler receives each report there, with the values
// the report carries, and must not call back into the player.
class VLCMediaPlayer
{
public:
    struct Report
    {
        enum class Kind {
            opening,
            buffering, // cache holds the fill level in percent
            playing,
            paused,
            stopped,
            ended,
            error,
            timeChanged, // value: the time in milliseconds
            lengthChanged, // value: the length in milliseconds
            seekableChanged, // value: 1 or 0
            tracksChanged, // a track came, went or was chosen
        };
        Kind kind = Kind::stopped;
        qint64 value = 0;
        float cache = 0;
    };
    using Handler = std::function<void(const Report &)>;

    explicit VLCMediaPlayer(std::shared_ptr<VLCInstance> instance);
    // Releases the player, which stops it first: may block.
    ~VLCMediaPlayer();
    VLCMediaPlayer(const VLCMediaPlayer &) = delete;
    VLCMediaPlayer &operator=(const VLCMediaPlayer &) = delete;

    // Null when libvlc could not make a player; every call below then does nothing.
    libvlc_media_player_t *handle() const { return m_player; }

    // From any thread. Once it returns (also with an empty handler) no report is under way to
    // the previous handler.
    void setHandler(Handler handler);

    // Gives the player a new media for the address with these options (":name=value" each) and
    // starts it. False when libvlc refused the address.
    bool play(const QString &mrl, const QStringList &options);
    void resume();
    void pause();
    // Stops and drops the media.
    void stop();

    bool isPlaying() const;
    bool isSeekable() const;
    qint64 time() const;
    void setTime(qint64 milliseconds);
    void setPosition(float fraction);

    void setMute(bool muted);
    bool isMuted() const;

    QList<VLCTrack> audioTracks() const;
    QList<VLCTrack> subtitleTracks() const;
    int audioTrack() const;
    int subtitleTrack() const;
    void setAudioTrack(int index);
    void setSubtitleTrack(int index);

    // "W:H" crops the picture to that ratio; empty removes the crop.
    void setCropGeometry(const QString &geometry);
    QString cropGeometry() const;

private:
    static void onEvent(const libvlc_event_t *event, void *self);
    // The tracks with the language and title that the current media gives each.
    QList<VLCTrack> describedTracks(QList<VLCTrack> tracks) const;

    std::shared_ptr<VLCInstance> m_instance;
    libvlc_media_player_t *m_player = nullptr;
    std::mutex m_handlerMutex;
    Handler m_handler;
};
