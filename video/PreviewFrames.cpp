#include "PreviewFrames.h"

#include <cstring>
#include <limits>

namespace mavo::video {

QImage copyBgraFrame(const uchar* data, int width, int height, int stride)
{
    if (!data || width < 1 || width > 8192 || height < 1 || height > 8192)
        return QImage();
    const qint64 rowBytes = qint64(width) * 4;
    if (rowBytes > std::numeric_limits<qint32>::max() || qAbs(qint64(stride)) < rowBytes)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    const int rows = qMin(height, image.height());
    const size_t bytes = size_t(qMin<qint64>(qMin<qint64>(rowBytes, image.bytesPerLine()), qAbs(qint64(stride))));
    for (int row = 0; row < rows; ++row)
        std::memcpy(image.scanLine(row), data + qint64(row) * stride, bytes);
    return image;
}

// A stream without a frame rate (an H.264 stream whose parameter sets carry
// no timing, for instance) gives buffers without a duration, and videorate
// aborts the whole process on such a buffer at a variable output rate. A
// decoder fed by a network stream may also hand over a frame without a
// timestamp (a late or reordered one, one around a flush), on which
// videorate aborts as well.
bool readyForRateLimit(GstPadProbeInfo* info)
{
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer)
        return true;
    if (!GST_BUFFER_PTS_IS_VALID(buffer))
        return false;
    if (!GST_BUFFER_DURATION_IS_VALID(buffer) || GST_BUFFER_DURATION(buffer) == 0) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return true;
}

} // namespace mavo::video
