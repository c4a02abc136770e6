#pragma once

#include <QImage>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <memory>

namespace mavo::video {

// A sample of the preview's appsink with its frame mapped for reading. As an
// image it shows the frame's own memory without a copy and keeps the sample
// mapped until the image's last copy is gone.
class MappedVideoSample
{
public:
    // Takes over the caller's reference to the sample; null when the sample
    // has no video frame that can be mapped (the sample is then released).
    static std::unique_ptr<MappedVideoSample> map(GstSample* sample);
    ~MappedVideoSample();
    MappedVideoSample(const MappedVideoSample&) = delete;
    MappedVideoSample& operator=(const MappedVideoSample&) = delete;

    int width() const { return GST_VIDEO_FRAME_WIDTH(&m_frame); }
    int height() const { return GST_VIDEO_FRAME_HEIGHT(&m_frame); }
    int stride() const { return GST_VIDEO_FRAME_PLANE_STRIDE(&m_frame, 0); }
    const uchar* pixels() const { return static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&m_frame, 0)); }

    // Whether an image may hold the frame's buffer: a buffer of no pool, or
    // of a pool without a limit, which makes new buffers while images hold
    // old ones. A camera's or a decoder's bounded pool would run dry and
    // stall the stream instead, so such a frame is copied.
    bool mayBeHeld() const;

    // Plane 0 as an ARGB32 image over the mapped memory (the BGRA bytes are
    // ARGB32 pixels); null, and the sample released, for a frame outside the
    // bounds copyBgraFrame keeps (size 1..8192, stride of at least 4 x width).
    // `held` counts the camera's frames that images hold, from now until the
    // image's last copy is gone.
    static QImage intoImage(std::unique_ptr<MappedVideoSample> mapped, std::shared_ptr<std::atomic_int> held);

private:
    explicit MappedVideoSample(GstSample* sample) : m_sample(sample) {}

    GstSample* m_sample;
    GstVideoFrame m_frame{};
    bool m_mapped = false;
    std::shared_ptr<std::atomic_int> m_held;
};

} // namespace mavo::video
