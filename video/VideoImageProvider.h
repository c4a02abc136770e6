#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace mavo::video {

// Hand-over point between the streaming threads of the preview players and
// the camera tiles ("image://preview/<cameraId>?<tick>"). Keeps only the latest
// frame per camera; frames are shared, never copied, under the lock.
class VideoImageProvider : public QQuickImageProvider
{
public:
    VideoImageProvider();
    ~VideoImageProvider() override;

    void storeFrame(const QString& cameraId, const QImage& frame);
    void removeFrame(const QString& cameraId);
    QSize frameSize(const QString& id) const;
    // How many frames were stored for the camera id since it was first seen
    // (kept across removeFrame), for measurements of the delivered rate.
    quint64 storedFrameCount(const QString& cameraId) const;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    mutable QMutex m_lock;
    QHash<QString, QImage> m_latestFrames;
    QHash<QString, QSize> m_frameSizes;
    QHash<QString, quint64> m_storedCounts;
};

} // namespace mavo::video
