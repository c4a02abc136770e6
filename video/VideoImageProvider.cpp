/*
 * Keeps one latest frame per camera id behind a single mutex. storeFrame replaces it, and
 * requestImage serves it under the id with its query part cut off. The lock covers just the hash
 * access; wrapping pixels or filling a placeholder happens after it is released.
 */
#include "VideoImageProvider.h"

#include <QMutexLocker>

namespace mavo::video {

namespace {

// The tile appends "?<tick>" so that every frame is a new URL.
QString keyOf(const QString& id)
{
    // "cam1?42" gives "cam1"; an id without a '?' passes through whole.
    const qsizetype q = id.indexOf(QLatin1Char('?'));
    return q >= 0 ? id.left(q) : id;
}

// The view keeps a copy of the frame until its own last copy is gone.
QImage premultipliedView(const QImage& opaque)
{
    // constBits() does not detach, so the view points at the shared pixels; bits() could copy the
    // whole frame here.
    auto* held = new QImage(opaque);
    return QImage(held->constBits(), held->width(), held->height(), held->bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied, [](void* image) { delete static_cast<QImage*>(image); }, held);
}

} // namespace

VideoImageProvider::VideoImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

VideoImageProvider::~VideoImageProvider() = default;

void VideoImageProvider::storeFrame(const QString& cameraId, const QImage& frame, FrameAlpha alpha)
{
    // The view relabels bytes without converting them, so the flag is kept for ARGB32 alone.
    const bool opaque = alpha == FrameAlpha::Opaque && !frame.isNull() && frame.format() == QImage::Format_ARGB32;
    QMutexLocker locker(&m_lock);
    m_latestFrames.insert(cameraId, StoredFrame{frame, opaque});
    // A null frame still replaces the latest one, but leaves the last known size and the count as
    // they were.
    if (!frame.isNull()) {
        m_frameSizes.insert(cameraId, frame.size());
        ++m_storedCounts[cameraId];
    }
}

quint64 VideoImageProvider::storedFrameCount(const QString& cameraId) const
{
    QMutexLocker locker(&m_lock);
    return m_storedCounts.value(cameraId);
}

void VideoImageProvider::removeFrame(const QString& cameraId)
{
    QMutexLocker locker(&m_lock);
    m_latestFrames.remove(cameraId);
    m_frameSizes.remove(cameraId);
}

QSize VideoImageProvider::frameSize(const QString& id) const
{
    const QString key = keyOf(id);
    QMutexLocker locker(&m_lock);
    return m_frameSizes.value(key, QSize());
}

QImage VideoImageProvider::requestImage(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    const QString key = keyOf(id);
    StoredFrame stored;
    {
        QMutexLocker locker(&m_lock);
        stored = m_latestFrames.value(key);
    }
    QImage image = stored.opaque ? premultipliedView(stored.image) : stored.image;
    // Reached for an unknown or removed id and for a stored null frame.
    if (image.isNull()) {
        image = QImage(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace mavo::video
