/*
 * Wraps one libvlc media player: calls go straight to libvlc, and libvlc's events come back as
 * Report values through a single handler. The constructor attaches onEvent() to the events and the
 * destructor detaches it before it stops and releases the player. When no player could be made,
 * m_player stays null and the public calls do nothing or return a neutral value. Track lists are
 * built in two steps, names and ids first, then language and title from the media's own track
 * descriptions.
 */
#include "Player/VLC/VLCMediaPlayer.h"

#include "Core/Runtime/Text.h"
#include "Player/VLC/VLCInstance.h"

#include <array>
#include <vlc/vlc.h>

namespace {

// The constructor and the destructor both walk this list, so attach and detach stay paired. A case
// in onEvent() is reached only if its event stands here too.
constexpr std::array kEvents {
    libvlc_MediaPlayerOpening,
    libvlc_MediaPlayerBuffering,
    libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerLengthChanged,
    libvlc_MediaPlayerSeekableChanged,
    libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerESDeleted,
    libvlc_MediaPlayerESSelected,
};

// Takes over the list and releases it, so the caller must not use it afterwards; the names are
// converted before that. A null list gives an empty result.
QList<VLCTrack> tracksOf(libvlc_track_description_t *list)
{
    QList<VLCTrack> tracks;
    for (auto *entry = list; entry; entry = entry->p_next) {
        // An entry without a name is not a track we can show.
        if (!entry->psz_name)
            continue;
        tracks.append(VLCTrack { entry->i_id, Text::fromUtf8(entry->psz_name) });
    }
    if (list)
        libvlc_track_description_list_release(list);
    return tracks;
}

} // namespace

VLCMediaPlayer::VLCMediaPlayer(std::shared_ptr<VLCInstance> instance)
    : m_instance(std::move(instance))
{
    // An instance that failed to start has a null handle, and no player is made on it.
    if (m_instance && m_instance->handle())
        m_player = libvlc_media_player_new(m_instance->handle());
    if (!m_player)
        return;
    libvlc_event_manager_t *manager = libvlc_media_player_event_manager(m_player);
    for (const auto type : kEvents)
        libvlc_event_attach(manager, type, &VLCMediaPlayer::onEvent, this);
}

VLCMediaPlayer::~VLCMediaPlayer()
{
    if (!m_player)
        return;
    // Detached first, because stopping raises events of its own and they must not reach an object
    // that is being destroyed. The stop blocks until playback has wound down.
    libvlc_event_manager_t *manager = libvlc_media_player_event_manager(m_player);
    for (const auto type : kEvents)
        libvlc_event_detach(manager, type, &VLCMediaPlayer::onEvent, this);
    libvlc_media_player_stop(m_player);
    libvlc_media_player_release(m_player);
}

void VLCMediaPlayer::setHandler(Handler handler)
{
    // onEvent() holds the same mutex while the handler runs, so this waits for a report being
    // delivered on another thread; once it returns, the previous handler is not called again. An
    // empty handler switches the reports off.
    std::lock_guard lock(m_handlerMutex);
    m_handler = std::move(handler);
}

// Called by libvlc, with the pointer given at attach as self. The report is filled before the lock
// is taken, and the handler then runs on the calling thread, so a slow handler holds libvlc up.
void VLCMediaPlayer::onEvent(const libvlc_event_t *event, void *self)
{
    auto *player = static_cast<VLCMediaPlayer *>(self);
    Report report;
    switch (event->type) {
    case libvlc_MediaPlayerOpening:
        report.kind = Report::Kind::opening;
        break;
    case libvlc_MediaPlayerBuffering:
        report.kind = Report::Kind::buffering;
        report.cache = event->u.media_player_buffering.new_cache;
        break;
    case libvlc_MediaPlayerPlaying:
        report.kind = Report::Kind::playing;
        break;
    case libvlc_MediaPlayerPaused:
        report.kind = Report::Kind::paused;
        break;
    case libvlc_MediaPlayerStopped:
        report.kind = Report::Kind::stopped;
        break;
    case libvlc_MediaPlayerEndReached:
        report.kind = Report::Kind::ended;
        break;
    case libvlc_MediaPlayerEncounteredError:
        report.kind = Report::Kind::error;
        break;
    case libvlc_MediaPlayerTimeChanged:
        report.kind = Report::Kind::timeChanged;
        report.value = event->u.media_player_time_changed.new_time;
        break;
    case libvlc_MediaPlayerLengthChanged:
        report.kind = Report::Kind::lengthChanged;
        report.value = event->u.media_player_length_changed.new_length;
        break;
    case libvlc_MediaPlayerSeekableChanged:
        report.kind = Report::Kind::seekableChanged;
        report.value = event->u.media_player_seekable_changed.new_seekable ? 1 : 0;
        break;
    // All three become one kind without a track id: whoever receives it has to read the track
    // lists and the selection again.
    case libvlc_MediaPlayerESAdded:
    case libvlc_MediaPlayerESDeleted:
    case libvlc_MediaPlayerESSelected:
        report.kind = Report::Kind::tracksChanged;
        break;
    default:
        return;
    }
    std::lock_guard lock(player->m_handlerMutex);
    if (player->m_handler)
        player->m_handler(report);
}

// True means only that libvlc accepted the start. An address that cannot be opened shows later, as
// an error report.
bool VLCMediaPlayer::play(const QString &mrl, const QStringList &options)
{
    if (!m_player)
        return false;
    libvlc_media_t *media = libvlc_media_new_location(m_instance->handle(), mrl.toUtf8().constData());
    if (!media)
        return false;
    // The options have to be on the media before playback starts, since the input reads them when
    // it opens.
    for (const QString &option : options)
        libvlc_media_add_option(media, option.toUtf8().constData());
    libvlc_media_player_set_media(m_player, media);
    // The player keeps its own reference to the media, so ours is given up here.
    libvlc_media_release(media);
    return libvlc_media_player_play(m_player) == 0;
}

void VLCMediaPlayer::resume()
{
    if (m_player)
        libvlc_media_player_play(m_player);
}

void VLCMediaPlayer::pause()
{
    // Sets the pause state rather than toggling it, so a second call does not resume playback.
    if (m_player)
        libvlc_media_player_set_pause(m_player, 1);
}

void VLCMediaPlayer::stop()
{
    if (!m_player)
        return;
    // Blocks until the input has ended. Taking the media away afterwards leaves resume() nothing
    // to start again.
    libvlc_media_player_stop(m_player);
    libvlc_media_player_set_media(m_player, nullptr);
}

bool VLCMediaPlayer::isPlaying() const
{
    return m_player && libvlc_media_player_is_playing(m_player);
}

bool VLCMediaPlayer::isSeekable() const
{
    return m_player && libvlc_media_player_is_seekable(m_player);
}

qint64 VLCMediaPlayer::time() const
{
    // libvlc itself answers -1 when there is no media, so a caller can see a negative time as well
    // as 0.
    return m_player ? qint64(libvlc_media_player_get_time(m_player)) : 0;
}

void VLCMediaPlayer::setTime(qint64 milliseconds)
{
    if (m_player)
        libvlc_media_player_set_time(m_player, libvlc_time_t(milliseconds));
}

void VLCMediaPlayer::setPosition(float fraction)
{
    // A share of the whole length, 0.5 being the middle; it is passed on without clamping.
    if (m_player)
        libvlc_media_player_set_position(m_player, fraction);
}

void VLCMediaPlayer::setMute(bool muted)
{
    if (m_player)
        libvlc_audio_set_mute(m_player, muted ? 1 : 0);
}

bool VLCMediaPlayer::isMuted() const
{
    // libvlc answers -1 while the mute state is unknown, which counts as not muted here.
    return m_player && libvlc_audio_get_mute(m_player) == 1;
}

QList<VLCTrack> VLCMediaPlayer::audioTracks() const
{
    return m_player ? describedTracks(tracksOf(libvlc_audio_get_track_description(m_player))) : QList<VLCTrack>();
}

QList<VLCTrack> VLCMediaPlayer::subtitleTracks() const
{
    return m_player ? describedTracks(tracksOf(libvlc_video_get_spu_description(m_player))) : QList<VLCTrack>();
}

// Adds language and title to the tracks by id and leaves their order alone. The caller must have
// checked m_player. Without a media the list comes back unchanged.
QList<VLCTrack> VLCMediaPlayer::describedTracks(QList<VLCTrack> tracks) const
{
    libvlc_media_t *media = libvlc_media_player_get_media(m_player);
    if (!media)
        return tracks;
    libvlc_media_track_t **described = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &described);
    // The entries of the track list carry the elementary stream's id as their index.
    for (VLCTrack &track : tracks) {
        // Matched by id, not by place: a track with index 2 takes its details from the entry whose
        // i_id is 2, wherever that stands. A track without a match keeps just its name.
        for (unsigned i = 0; i < count; ++i) {
            if (described[i]->i_id != track.index)
                continue;
            if (described[i]->psz_language)
                track.language = Text::fromUtf8(described[i]->psz_language);
            if (described[i]->psz_description)
                track.title = Text::fromUtf8(described[i]->psz_description);
            break;
        }
    }
    if (described)
        libvlc_media_tracks_release(described, count);
    // libvlc_media_player_get_media() handed out a reference of its own, which has to be given
    // back.
    libvlc_media_release(media);
    return tracks;
}

int VLCMediaPlayer::audioTrack() const
{
    // -1 is also libvlc's answer when no track is selected, so the two cases look the same to the
    // caller.
    return m_player ? libvlc_audio_get_track(m_player) : -1;
}

int VLCMediaPlayer::subtitleTrack() const
{
    return m_player ? libvlc_video_get_spu(m_player) : -1;
}

void VLCMediaPlayer::setAudioTrack(int index)
{
    // Takes the id found in VLCTrack::index, not a place in the list; -1 turns the sound track
    // off.
    if (m_player)
        libvlc_audio_set_track(m_player, index);
}

void VLCMediaPlayer::setSubtitleTrack(int index)
{
    if (m_player)
        libvlc_video_set_spu(m_player, index);
}

void VLCMediaPlayer::setCropGeometry(const QString &geometry)
{
    if (!m_player)
        return;
    // A null pointer is libvlc's way to remove the crop; otherwise it gets a ratio such as "16:9".
    if (geometry.isEmpty())
        libvlc_video_set_crop_geometry(m_player, nullptr);
    else
        libvlc_video_set_crop_geometry(m_player, geometry.toUtf8().constData());
}

QString VLCMediaPlayer::cropGeometry() const
{
    if (!m_player)
        return QString();
    char *geometry = libvlc_video_get_crop_geometry(m_player);
    const QString text = geometry ? Text::fromUtf8(geometry) : QString();
    // The string belongs to the caller and came from libvlc's allocator, so libvlc frees it, after
    // the text has been copied. Null is allowed.
    libvlc_free(geometry);
    return text;
}
