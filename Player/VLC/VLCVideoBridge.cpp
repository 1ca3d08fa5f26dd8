#include "Player/VLC/VLCVideoBridge.h"

#include <QVideoSink>

#include <cmath>
#include <cstring>
#include <vlc/vlc.h>

namespace {

// Shown frames that the sink side may still be drawing: the current one and the one before.
constexpr quint64 kFramesInView = 2;

} // namespace

VLCVideoBridge::~VLCVideoBridge()
{
    QObject::disconnect(m_sinkDestroyed);
}

void VLCVideoBridge::install(libvlc_media_player_t *player)
{
    if (!player)
        return;
    m_player = player;
    libvlc_video_set_callbacks(
        player, &VLCVideoBridge::onLock, &VLCVideoBridge::onUnlock, &VLCVideoBridge::onDisplay, this);
    libvlc_video_set_format_callbacks(player, &VLCVideoBridge::onFormat, &VLCVideoBridge::onCleanup);
}

void VLCVideoBridge::setSink(QVideoSink *sink)
{
    std::lock_guard lock(m_mutex);
    QObject::disconnect(m_sinkDestroyed);
    m_sink = sink;
    if (!sink)
        return;
    // Runs on the sink's thread while it is destroyed; the display callback posts only under the
    // same lock, so after this nothing is posted to the freed sink.
    m_sinkDestroyed = QObject::connect(sink, &QObject::destroyed, [weak = weak_from_this()] {
        if (const auto bridge = weak.lock()) {
            std::lock_guard lock(bridge->m_mutex);
            bridge->m_sink = nullptr;
        }
    });
}

QVideoSink *VLCVideoBridge::sink() const
{
    std::lock_guard lock(m_mutex);
    return m_sink;
}

quint64 VLCVideoBridge::deliveredFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

unsigned VLCVideoBridge::onFormat(
    void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines)
{
    // Planar 4:2:0 is what the decoders give, so libvlc converts nothing on the way to us.
    std::memcpy(chroma, "I420", 4);
    return static_cast<VLCVideoBridge *>(*opaque)->setFormat(*width, *height, pitches, lines);
}

QRect VLCVideoBridge::visibleArea(unsigned width, unsigned height) const
{
    // libvlc hands out the decoder's buffer size, which may carry a few lines beyond the picture
    // (coded sizes are rounded up); the media's own size tells what is picture.
    unsigned visibleWidth = 0;
    unsigned visibleHeight = 0;
    if (m_player && libvlc_video_get_size(m_player, 0, &visibleWidth, &visibleHeight) == 0 && visibleWidth > 0
        && visibleHeight > 0 && visibleWidth <= width && visibleHeight <= height)
        return QRect(0, 0, int(visibleWidth), int(visibleHeight));
    return QRect(0, 0, int(width), int(height));
}

void VLCVideoBridge::onCleanup(void *opaque)
{
    auto *bridge = static_cast<VLCVideoBridge *>(opaque);
    std::lock_guard lock(bridge->m_mutex);
    bridge->m_slots.clear();
    bridge->m_format = QVideoFrameFormat();
}

void *VLCVideoBridge::onLock(void *opaque, void **planes)
{
    return static_cast<VLCVideoBridge *>(opaque)->lock(planes);
}

void VLCVideoBridge::onUnlock(void *opaque, void *picture, void *const *)
{
    static_cast<VLCVideoBridge *>(opaque)->unlock(picture);
}

void VLCVideoBridge::onDisplay(void *opaque, void *picture)
{
    static_cast<VLCVideoBridge *>(opaque)->display(picture);
}

unsigned VLCVideoBridge::setFormat(unsigned width, unsigned height, unsigned *pitches, unsigned *lines)
{
    if (width == 0 || height == 0)
        return 0;
    QVideoFrameFormat format(QSize(int(width), int(height)), QVideoFrameFormat::Format_YUV420P);
    const QRect visible = visibleArea(width, height);
    // The pitches are Qt's own, so that libvlc writes into the frames exactly as Qt lays them out.
    QVideoFrame probe(format);
    if (!probe.map(QVideoFrame::WriteOnly) || probe.planeCount() != 3)
        return 0;
    for (int plane = 0; plane < 3; ++plane) {
        pitches[plane] = unsigned(probe.bytesPerLine(plane));
        lines[plane] = plane == 0 ? height : (height + 1) / 2;
    }
    probe.unmap();

    std::lock_guard lock(m_mutex);
    m_format = format;
    m_visible = visible;
    updateViewportLocked();
    m_slots.clear();
    return 1;
}

void VLCVideoBridge::setCropRatio(double ratio)
{
    std::lock_guard lock(m_mutex);
    m_cropRatio = ratio > 0 ? ratio : 0;
    updateViewportLocked();
}

void VLCVideoBridge::updateViewportLocked()
{
    if (m_visible.isEmpty())
        return;
    QRect viewport = m_visible;
    if (m_cropRatio > 0) {
        const double visibleRatio = double(m_visible.width()) / m_visible.height();
        if (visibleRatio > m_cropRatio) {
            const int width = std::max(1, int(std::lround(m_visible.height() * m_cropRatio)));
            viewport = QRect(m_visible.x() + (m_visible.width() - width) / 2, m_visible.y(), width, m_visible.height());
        } else {
            const int height = std::max(1, int(std::lround(m_visible.width() / m_cropRatio)));
            viewport
                = QRect(m_visible.x(), m_visible.y() + (m_visible.height() - height) / 2, m_visible.width(), height);
        }
    }
    m_format.setViewport(viewport);
}

VLCVideoBridge::Slot *VLCVideoBridge::freeSlotLocked()
{
    Slot *oldest = nullptr;
    for (const auto &slot : m_slots) {
        if (slot->lockedByDecoder)
            continue;
        if (slot->shownAt != 0 && slot->shownAt + kFramesInView > m_delivered)
            continue;
        if (!oldest || slot->shownAt < oldest->shownAt)
            oldest = slot.get();
    }
    if (oldest)
        return oldest;
    if (int(m_slots.size()) >= kPoolSize * 2)
        return nullptr;
    m_slots.push_back(std::make_unique<Slot>());
    m_slots.back()->frame = QVideoFrame(m_format);
    return m_slots.back().get();
}

void *VLCVideoBridge::lock(void **planes)
{
    std::lock_guard lock(m_mutex);
    Slot *slot = freeSlotLocked();
    if (!slot) {
        // Should not happen: libvlc holds only a few pictures at once. Rather than block its
        // thread, give it the least recently shown frame.
        for (const auto &candidate : m_slots) {
            if (!candidate->lockedByDecoder && (!slot || candidate->shownAt < slot->shownAt))
                slot = candidate.get();
        }
        if (!slot) {
            m_slots.push_back(std::make_unique<Slot>());
            m_slots.back()->frame = QVideoFrame(m_format);
            slot = m_slots.back().get();
        }
    }
    // A frame made before the crop changed gets the new viewport; the memory is new as well,
    // since a frame's format is fixed.
    if (!slot->frame.isMapped() && slot->frame.surfaceFormat().viewport() != m_format.viewport())
        slot->frame = QVideoFrame(m_format);
    // Mapped while libvlc writes; unmapped before the frame is handed out.
    if (!slot->frame.isMapped() && !slot->frame.map(QVideoFrame::WriteOnly)) {
        planes[0] = planes[1] = planes[2] = nullptr;
        return nullptr;
    }
    for (int plane = 0; plane < 3; ++plane)
        planes[plane] = slot->frame.bits(plane);
    slot->lockedByDecoder = true;
    return slot;
}

void VLCVideoBridge::unlock(void *picture)
{
    if (!picture)
        return;
    std::lock_guard lock(m_mutex);
    auto *slot = static_cast<Slot *>(picture);
    if (slot->frame.isMapped())
        slot->frame.unmap();
    slot->lockedByDecoder = false;
}

void VLCVideoBridge::display(void *picture)
{
    if (!picture)
        return;
    std::lock_guard lock(m_mutex);
    auto *slot = static_cast<Slot *>(picture);
    if (slot->frame.isMapped())
        slot->frame.unmap();
    if (!m_sink)
        return;
    slot->shownAt = ++m_delivered;
    QVideoSink *sink = m_sink;
    QMetaObject::invokeMethod(
        sink, [sink, frame = slot->frame] { sink->setVideoFrame(frame); }, Qt::QueuedConnection);
}
