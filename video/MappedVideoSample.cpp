/*
 * Lets a QImage show a GStreamer frame in place. map takes the sample and maps its buffer, then
 * intoImage passes the object to the image, whose cleanup function deletes it. That deletion
 * unmaps the frame, releases the sample and lowers the held count. mayBeHeld needs the mapped
 * object, so it has to be asked before intoImage consumes it.
 */
#include "MappedVideoSample.h"

namespace mavo::video {

std::unique_ptr<MappedVideoSample> MappedVideoSample::map(GstSample* sample)
{
    if (!sample)
        return nullptr;
    // Owning the sample from here on makes the early returns below release it through the
    // destructor.
    std::unique_ptr<MappedVideoSample> mapped(new MappedVideoSample(sample));
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return nullptr;
    mapped->m_mapped = gst_video_frame_map(&mapped->m_frame, &info, buffer, GST_MAP_READ);
    if (!mapped->m_mapped)
        return nullptr;
    return mapped;
}

MappedVideoSample::~MappedVideoSample()
{
    if (m_mapped)
        gst_video_frame_unmap(&m_frame);
    gst_sample_unref(m_sample);
    if (m_held)
        --*m_held;
}

bool MappedVideoSample::mayBeHeld() const
{
    GstBufferPool* pool = m_frame.buffer ? m_frame.buffer->pool : nullptr;
    if (!pool)
        return true;
    g_autoptr(GstStructure) config = gst_buffer_pool_get_config(pool);
    // A limit of 0 means unlimited, so starting at 1 makes an unreadable configuration count as
    // bounded.
    guint maxBuffers = 1;
    const bool known = config && gst_buffer_pool_config_get_params(config, nullptr, nullptr, nullptr, &maxBuffers);
    return known && maxBuffers == 0;
}

QImage MappedVideoSample::intoImage(std::unique_ptr<MappedVideoSample> mapped, std::shared_ptr<std::atomic_int> held)
{
    if (!mapped)
        return QImage();
    const int width = mapped->width();
    const int height = mapped->height();
    const int stride = mapped->stride();
    if (!mapped->pixels() || width < 1 || width > 8192 || height < 1 || height > 8192 || stride < 4 * width)
        return QImage();
    if (held) {
        ++*held;
        mapped->m_held = std::move(held);
    }
    MappedVideoSample* owner = mapped.release();
    QImage image(owner->pixels(), width, height, stride, QImage::Format_ARGB32,
                 [](void* info) { delete static_cast<MappedVideoSample*>(info); }, owner);
    // A null image took no ownership and runs no cleanup, so the owner is deleted here, which also
    // takes back the count.
    if (image.isNull())
        delete owner;
    return image;
}

} // namespace mavo::video
