#pragma once

#include <QMetaObject>
#include <QRect>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <memory>
#include <mutex>
#include <vector>

class QVideoSink;
struct libvlc_media_player_t;

// Takes libvlc's pictures through its video callbacks and hands them to a QVideoSink, so that
// the picture is an ordinary Qt video frame: no native window, overlays draw above it, it works
// offscreen and several players can show at once.
//
// libvlc writes each picture straight into the memory of a QVideoFrame of a small pool (planar
// 4:2:0), and that same frame goes to the sink: the picture is not copied again on its way.
// A frame goes back into use only when libvlc has let go of it and two newer frames have been
// shown since, so that the frame on screen and the one before it are never written into.
//
// The callbacks run on libvlc's video thread; the sink is fed on its own thread. A sink that is
// destroyed is dropped at once, so nothing is ever delivered to a freed sink; once setSink()
// has returned, no frame reaches the sink it replaced.
class VLCVideoBridge : public std::enable_shared_from_this<VLCVideoBridge>
{
public:
    // Frames kept for reuse; more are made while libvlc and the sink hold every one of them.
    static constexpr int kPoolSize = 5;

    VLCVideoBridge() = default;
    ~VLCVideoBridge();
    VLCVideoBridge(const VLCVideoBridge &) = delete;
    VLCVideoBridge &operator=(const VLCVideoBridge &) = delete;

    // Routes the player's pictures here. The bridge must live until the player is released.
    void install(libvlc_media_player_t *player);

    // From the sink's thread, on a bridge held by a shared_ptr. Nothing (or a destroyed sink)
    // drops the pictures.
    void setSink(QVideoSink *sink);
    QVideoSink *sink() const;

    // Shows only the centred part of the picture that has this width-to-height ratio; 0 shows
    // the whole picture. libvlc's own crop does not reach pictures taken through callbacks, so
    // the crop is the frames' viewport: no pixel is copied for it.
    void setCropRatio(double ratio);

    // Frames handed to a sink so far.
    quint64 deliveredFrames() const;

    // The frames for a picture of this size: planar 4:2:0 laid out so that Qt's planes are
    // exactly the pitches and lines given to libvlc, the picture as the viewport.
    static QVideoFrameFormat frameFormat(QSize picture);
    // The buffer the software decoders use for a picture of this coded size (H.264 two lines
    // more).
    static QSize decoderBuffer(QSize coded);

private:
    struct Slot
    {
        QVideoFrame frame;
        bool lockedByDecoder = false;
        quint64 shownAt = 0; // the delivery count when it was last handed out; 0 = never
    };

    static unsigned onFormat(
        void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines);
    static void onCleanup(void *opaque);
    static void *onLock(void *opaque, void **planes);
    static void onUnlock(void *opaque, void *picture, void *const *planes);
    static void onDisplay(void *opaque, void *picture);

    static bool isHardwareChroma(const char *chroma);
    // The size to ask libvlc for, given the size it offers for memory pictures.
    QSize pictureSize(unsigned width, unsigned height);
    void updateViewportLocked();
    unsigned setFormat(unsigned width, unsigned height, unsigned *pitches, unsigned *lines);
    void *lock(void **planes);
    void unlock(void *picture);
    void display(void *picture);
    Slot *freeSlotLocked();
    // Fills the lines below the picture with its last line; on a frame mapped for writing.
    void repeatLastLineLocked(QVideoFrame &frame) const;
    QVideoFrame newFrameLocked() const;

    libvlc_media_player_t *m_player = nullptr;
    mutable std::mutex m_mutex;
    QVideoFrameFormat m_format;
    QRect m_visible;
    // The coded size of the hardware offer just refused; taken by the next offer.
    QSize m_codedSize;
    double m_cropRatio = 0;
    std::vector<std::unique_ptr<Slot>> m_slots;
    // Cleared under the lock by the sink's destroyed signal.
    QVideoSink *m_sink = nullptr;
    QMetaObject::Connection m_sinkDestroyed;
    quint64 m_delivered = 0;
};
