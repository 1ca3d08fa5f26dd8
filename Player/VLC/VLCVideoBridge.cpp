#include "Player/VLC/VLCVideoBridge.h"

#include "Player/VLC/VLCLogFilter.h"

#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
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
    // A hardware decoder offers its opaque surfaces first; libvlc cannot turn them into memory
    // pictures (it tries a chain of converters, fails and says so at length), so they are
    // refused at once and the decoder goes on in software.
    auto *bridge = static_cast<VLCVideoBridge *>(*opaque);
    if (isHardwareChroma(chroma)) {
        // Such an offer carries the coded size, which the software offer after it has lost.
        VLCLogFilter::expectRefusedOutput();
        std::lock_guard lock(bridge->m_mutex);
        bridge->m_codedSize = QSize(int(*width), int(*height));
        return 0;
    }
    // Planar 4:2:0 is what the software decoders give, so libvlc converts nothing on the way.
    std::memcpy(chroma, "I420", 4);
    // libvlc scales the picture onto the whole size given back here. The size it offers is the
    // decoder's buffer, a few lines and columns larger than the picture (coded sizes are rounded
    // up): the picture's own size is asked for instead, so that the picture is copied, not
    // scaled.
    const QSize picture = bridge->pictureSize(*width, *height);
    *width = unsigned(picture.width());
    *height = unsigned(picture.height());
    return bridge->setFormat(*width, *height, pitches, lines);
}

bool VLCVideoBridge::isHardwareChroma(const char *chroma)
{
    static constexpr const char *kOpaque[] = {
        "VAOP",
        "VAO0",
        "VDV0",
        "VDV2",
        "VDV4",
        "VDVY",
        "VDVR",
        "VDOR",
        "DXA9",
        "DXA0",
        "DX11",
        "DX10",
        "CVPX",
        "CVPY",
        "CVPN",
        "CVPB",
        "CVPF",
        "MMAL",
        "ANOP",
    };
    return std::any_of(std::begin(kOpaque), std::end(kOpaque),
        [chroma](const char *opaque) { return std::memcmp(chroma, opaque, 4) == 0; });
}

QSize VLCVideoBridge::pictureSize(unsigned width, unsigned height)
{
    const QSize offered { int(width), int(height) };
    QSize coded;
    {
        std::lock_guard lock(m_mutex);
        coded = std::exchange(m_codedSize, QSize());
    }
    // A container that states the picture's size (MP4, Matroska) tells libvlc before the first
    // picture.
    unsigned pictureWidth = 0;
    unsigned pictureHeight = 0;
    if (m_player && libvlc_video_get_size(m_player, 0, &pictureWidth, &pictureHeight) == 0 && pictureWidth > 0
        && pictureHeight > 0 && pictureWidth <= width && pictureHeight <= height)
        return QSize(int(pictureWidth), int(pictureHeight));
    // A transport stream states none, and libvlc learns it only once the first picture is out.
    // The decoder first offers its hardware surfaces at the coded size, then memory at that size
    // rounded up for its own use; where the offer is that rounding of the coded size, the coded
    // size is the picture, but for the 8 lines of a 1080-line picture coded as 1088.
    const QSize buffer = coded.isValid() ? decoderBuffer(coded) : QSize();
    if (buffer.isValid() && offered.width() == buffer.width()
        && (offered.height() == buffer.height() || offered.height() == buffer.height() + 2))
        return coded.height() == 1088 ? QSize(coded.width(), 1080) : coded;
    return offered;
}

QSize VLCVideoBridge::decoderBuffer(QSize coded)
{
    // Whole macroblocks across and pairs of macroblock rows down (for interlaced pictures); the
    // H.264 decoder adds two lines that its motion compensation may read, the MPEG-2 one none.
    const int width = (coded.width() + 15) & ~15;
    const int height = (coded.height() + 31) & ~31;
    return QSize(std::max(width, 32), height);
}

QVideoFrameFormat VLCVideoBridge::frameFormat(QSize picture)
{
    // Qt lays a 4:2:0 frame out as one block and derives the chroma line length from the block's
    // size: for a height that is not a multiple of four it allots one chroma line too many and
    // derives a line one byte too long, which shears the colour diagonally over the picture (a
    // GPU upload rounds that odd length up further still). A frame whose height is a multiple
    // of four and whose width is even has exact planes: the luma line rounded up to 16 bytes,
    // each chroma line half of it. The lines beyond the picture lie outside the viewport.
    const QSize frame((picture.width() + 1) & ~1, (picture.height() + 3) & ~3);
    QVideoFrameFormat format(frame, QVideoFrameFormat::Format_YUV420P);
    format.setViewport(QRect(QPoint(0, 0), picture));
    // The callbacks do not say which colours the source meant; a source that says none is taken
    // as broadcasts are made: high definition in BT.709, standard definition in BT.601.
    format.setColorSpace(
        picture.height() >= 720 ? QVideoFrameFormat::ColorSpace_BT709 : QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    return format;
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
    const QVideoFrameFormat format = frameFormat(QSize(int(width), int(height)));
    // The pitches and lines are those of Qt's own layout, so that libvlc writes into the frames
    // exactly where Qt reads; any other layout is refused rather than shown sheared.
    QVideoFrame probe(format);
    if (!probe.map(QVideoFrame::WriteOnly))
        return 0;
    const int frameHeight = format.frameHeight();
    const bool exact = probe.planeCount() == 3 && probe.bytesPerLine(1) * 2 == probe.bytesPerLine(0)
        && probe.bytesPerLine(2) == probe.bytesPerLine(1)
        && probe.bits(1) == probe.bits(0) + qsizetype(probe.bytesPerLine(0)) * frameHeight
        && probe.bits(2) == probe.bits(1) + qsizetype(probe.bytesPerLine(1)) * (frameHeight / 2);
    if (exact) {
        for (int plane = 0; plane < 3; ++plane) {
            pitches[plane] = unsigned(probe.bytesPerLine(plane));
            lines[plane] = unsigned(plane == 0 ? frameHeight : frameHeight / 2);
        }
    }
    probe.unmap();
    if (!exact)
        return 0;

    std::lock_guard lock(m_mutex);
    m_format = format;
    m_visible = format.viewport();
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

QVideoFrame VLCVideoBridge::newFrameLocked() const
{
    QVideoFrame frame(m_format);
    // The lines below the picture are never written by libvlc: black rather than the green of
    // zeroed chroma until the first picture's last line is repeated into them.
    const int pictureHeight = m_visible.bottom() + 1;
    if (pictureHeight < m_format.frameHeight() && frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            const int firstLine = plane == 0 ? pictureHeight : (pictureHeight + 1) / 2;
            const int lastLine = plane == 0 ? m_format.frameHeight() : m_format.frameHeight() / 2;
            std::memset(frame.bits(plane) + qsizetype(firstLine) * frame.bytesPerLine(plane), plane == 0 ? 16 : 128,
                std::size_t(lastLine - firstLine) * std::size_t(frame.bytesPerLine(plane)));
        }
        frame.unmap();
    }
    return frame;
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
    m_slots.back()->frame = newFrameLocked();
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
            m_slots.back()->frame = newFrameLocked();
            slot = m_slots.back().get();
        }
    }
    // A frame made before the crop changed gets the new viewport; the memory is new as well,
    // since a frame's format is fixed. So does a frame that is still mapped: the renderer maps
    // frames for reading on its own thread, and a slow one can still read one shown long ago;
    // writing into it would tear that picture, and its mapping is not ours to end.
    if (slot->frame.isMapped() || slot->frame.surfaceFormat().viewport() != m_format.viewport())
        slot->frame = newFrameLocked();
    // Mapped while libvlc writes; unmapped before the frame is handed out. A renderer that maps
    // the old frame just now makes this fail: new memory then, as libvlc must get planes.
    if (!slot->frame.map(QVideoFrame::WriteOnly)) {
        slot->frame = newFrameLocked();
        if (!slot->frame.map(QVideoFrame::WriteOnly)) {
            planes[0] = planes[1] = planes[2] = nullptr;
            return nullptr;
        }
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
    if (slot->frame.isMapped()) {
        repeatLastLineLocked(slot->frame);
        slot->frame.unmap();
    }
    slot->lockedByDecoder = false;
}

void VLCVideoBridge::repeatLastLineLocked(QVideoFrame &frame) const
{
    // A renderer that scales the picture up samples across the viewport's lower edge into the
    // lines below it: lines of another colour would draw a dark seam along the picture's bottom
    // (a multiview tile shows a 98-line picture some seven times its size). The picture's last
    // line, repeated, blends with itself.
    const int pictureHeight = m_visible.bottom() + 1;
    const int frameHeight = frame.surfaceFormat().frameHeight();
    if (pictureHeight <= 0 || pictureHeight >= frameHeight || frame.planeCount() != 3)
        return;
    for (int plane = 0; plane < 3; ++plane) {
        const int last = plane == 0 ? pictureHeight - 1 : (pictureHeight + 1) / 2 - 1;
        const int end = plane == 0 ? frameHeight : frameHeight / 2;
        const qsizetype length = frame.bytesPerLine(plane);
        const uchar *source = frame.bits(plane) + qsizetype(last) * length;
        for (int line = last + 1; line < end; ++line)
            std::memcpy(frame.bits(plane) + qsizetype(line) * length, source, std::size_t(length));
    }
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
    // The sink is changed on its own thread only, where this runs: a frame that was under way
    // when the bridge was given another sink (or none) is dropped, not shown after the switch.
    QMetaObject::invokeMethod(
        sink,
        [sink, weak = weak_from_this(), frame = slot->frame] {
            const auto bridge = weak.lock();
            if (bridge && bridge->sink() == sink)
                sink->setVideoFrame(frame);
        },
        Qt::QueuedConnection);
}
