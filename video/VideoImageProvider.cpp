#include "VideoImageProvider.h"

#include <QMutexLocker>

namespace mavo::video {

namespace {

// The tile appends "?<tick>" so that every frame is a new URL.
QString keyOf(const QString& id)
{
    const qsizetype q = id.indexOf(QLatin1Char('?'));
    return q >= 0 ? id.left(q) : id;
}

} // namespace

VideoImageProvider::VideoImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

VideoImageProvider::~VideoImageProvider() = default;

void VideoImageProvider::storeFrame(const QString& cameraId, const QImage& frame)
{
    QMutexLocker locker(&m_lock);
    m_latestFrames.insert(cameraId, frame);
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
    QImage image;
    {
        QMutexLocker locker(&m_lock);
        image = m_latestFrames.value(key);
    }
    if (image.isNull()) {
        image = QImage(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace mavo::video
