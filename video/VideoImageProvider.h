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
//
// A frame stored as opaque is handed to Qt Quick as premultiplied ARGB32 over
// its own bytes (with full alpha both formats are the same bytes): Qt Quick
// turns every other ARGB32 image into premultiplied pixels before it becomes
// a texture, a pass over the whole frame for every frame shown, spread over
// Qt's thread pool, which cost a 1080p camera's preview about half as much CPU
// again as its whole pipeline.
class VideoImageProvider : public QQuickImageProvider
{
public:
    // Opaque: the storing side knows that every pixel has full alpha (a
    // converter's output from a source without alpha).
    enum class FrameAlpha { AsFormat, Opaque };

    VideoImageProvider();
    ~VideoImageProvider() override;

    void storeFrame(const QString& cameraId, const QImage& frame, FrameAlpha alpha = FrameAlpha::AsFormat);
    void removeFrame(const QString& cameraId);
    QSize frameSize(const QString& id) const;
    // How many frames were stored for the camera id since it was first seen
    // (kept across removeFrame), for measurements of the delivered rate.
    quint64 storedFrameCount(const QString& cameraId) const;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    struct StoredFrame
    {
        QImage image;
        bool opaque = false;
    };

    mutable QMutex m_lock;
    QHash<QString, StoredFrame> m_latestFrames;
    QHash<QString, QSize> m_frameSizes;
    QHash<QString, quint64> m_storedCounts;
};

} // namespace mavo::video
