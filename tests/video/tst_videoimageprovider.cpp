/*
 * Checks the frame store that Qt Quick reads camera pictures from, by storing small solid images
 * and requesting them back. Storing and removing use the id as given, while reading cuts it at the
 * first question mark, so a changing suffix still finds the same camera. An id without a frame
 * gives a 16 x 16 opaque black placeholder. Frames stored as opaque come back marked as
 * premultiplied over the same bytes, which the tests verify by address, stride and lifetime. The
 * last test lets writer threads store while the main thread requests.
 */
#include "VideoImageProvider.h"

#include <QtTest>

using mavo::video::VideoImageProvider;

class TestVideoImageProvider : public QObject
{
    Q_OBJECT

private:
    // The format has an alpha channel, but colours made with qRgb() have alpha 255, so the frame
    // is opaque unless a test changes a pixel.
    static QImage frame(int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // Compares size, format and two opposite corners. A failed compare returns from this helper
    // only; the calling test goes on but is marked as failed.
    static void verifyPlaceholder(const QImage& image)
    {
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(15, 15), qRgba(0, 0, 0, 255));
    }

private Q_SLOTS:
    // The cut is made at the first mark, so "?1?2" goes as a whole. What remains has to equal the
    // stored id: "cam_0123" is a mere prefix of it and finds nothing.
    void requestCutsAtFirstQuestionMark_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("tick") << "cam_0123456789ab?17" << true;
        QTest::newRow("bare") << "cam_0123456789ab" << true;
        QTest::newRow("several marks") << "cam_0123456789ab?1?2" << true;
        QTest::newRow("other camera") << "cam_ffffffffffff?1" << false;
        QTest::newRow("prefix only") << "cam_0123?1" << false;
    }
    void requestCutsAtFirstQuestionMark()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        VideoImageProvider provider;
        provider.storeFrame(QStringLiteral("cam_0123456789ab"), frame(1920, 1080, qRgb(10, 20, 30)));
        QSize size;
        // The requested 64 x 64 is not applied: the frame comes back in its full 1920 x 1080, and
        // size reports that too.
        const QImage image = provider.requestImage(id, &size, QSize(64, 64));
        if (found) {
            QCOMPARE(image.size(), QSize(1920, 1080));
            QCOMPARE(size, QSize(1920, 1080));
            QCOMPARE(image.pixel(5, 5), qRgb(10, 20, 30));
            QCOMPARE(provider.frameSize(id), QSize(1920, 1080));
        } else {
            verifyPlaceholder(image);
            QCOMPARE(size, QSize(16, 16));
            QVERIFY(!provider.frameSize(id).isValid());
        }
    }

    // Two ways to lose a picture that differ in what stays. Storing a null image keeps the last
    // size, so a view can hold its shape; removeFrame() drops the size as well.
    void removedAndNullFramesGiveThePlaceholder()
    {
        VideoImageProvider provider;
        const QString id = QStringLiteral("cam_wireless_0123456789ab");
        provider.storeFrame(id, frame(320, 240, qRgb(255, 0, 0)));
        provider.storeFrame(id, QImage());
        verifyPlaceholder(provider.requestImage(id + QStringLiteral("?3"), nullptr, QSize()));
        // A null frame keeps the size of the last real one.
        QCOMPARE(provider.frameSize(id + QStringLiteral("?3")), QSize(320, 240));

        provider.removeFrame(id);
        QVERIFY(!provider.frameSize(id + QStringLiteral("?4")).isValid());
        // Starts at 1 x 1 so that the 16 x 16 below must have been written by the request.
        QSize size(1, 1);
        verifyPlaceholder(provider.requestImage(id, &size, QSize()));
        QCOMPARE(size, QSize(16, 16));
    }

    void laterFrameReplacesEarlier()
    {
        VideoImageProvider provider;
        const QString id = QStringLiteral("cam_1");
        provider.storeFrame(id, frame(320, 240, qRgb(1, 1, 1)));
        provider.storeFrame(id, frame(640, 480, qRgb(2, 2, 2)));
        const QImage image = provider.requestImage(id, nullptr, QSize());
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(image.pixel(0, 0), qRgb(2, 2, 2));
        QCOMPARE(provider.frameSize(id), QSize(640, 480));
    }

    void storeDoesNotCutTheId()
    {
        VideoImageProvider provider;
        // The frame is kept under "cam_1?x", but a request for that very id is cut to "cam_1" and
        // misses it. Callers have to store under the bare id.
        provider.storeFrame(QStringLiteral("cam_1?x"), frame(8, 8, qRgb(3, 3, 3)));
        verifyPlaceholder(provider.requestImage(QStringLiteral("cam_1?x"), nullptr, QSize()));
        provider.removeFrame(QStringLiteral("cam_1"));
        QVERIFY(!provider.frameSize(QStringLiteral("cam_1")).isValid());
    }

    // Qt Quick converts every ARGB32 image to premultiplied pixels before it
    // becomes a texture; a frame stored as opaque is handed over in that form
    // over its own bytes, anything else as it was stored.
    void opaqueFramesAreHandedOverPremultiplied_data()
    {
        QTest::addColumn<QImage>("stored");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<int>("handedOver");
        const QImage plain = frame(64, 48, qRgb(10, 20, 30));
        QTest::newRow("opaque") << plain << true << int(QImage::Format_ARGB32_Premultiplied);
        // A single pixel, the last one, has alpha 128. The frame is therefore stored with AsFormat
        // and must keep plain ARGB32, as marking it premultiplied would change how that pixel is
        // read.
        QImage translucent = frame(64, 48, qRgb(10, 20, 30));
        translucent.setPixel(63, 47, qRgba(10, 20, 30, 128));
        QTest::newRow("alpha not known") << translucent << false << int(QImage::Format_ARGB32);
        // RGB32 has no alpha to multiply by, so it keeps its format even when it is stored as
        // opaque.
        QImage rgb32(64, 48, QImage::Format_RGB32);
        rgb32.fill(qRgb(10, 20, 30));
        QTest::newRow("rgb32 stored as opaque") << rgb32 << true << int(QImage::Format_RGB32);
        // Rows wider than the frame keep their stride in the view.
        static uchar padded[48 * (64 * 4 + 16)];
        // Each row takes 64 * 4 + 16 = 272 bytes, 16 of them padding. QImage only wraps this
        // buffer, which is static because the row is used after the data function has returned.
        QImage wide(padded, 64, 48, 64 * 4 + 16, QImage::Format_ARGB32);
        wide.fill(qRgb(10, 20, 30));
        QTest::newRow("padded rows") << wide << true << int(QImage::Format_ARGB32_Premultiplied);
    }
    void opaqueFramesAreHandedOverPremultiplied()
    {
        QFETCH(QImage, stored);
        QFETCH(bool, opaque);
        QFETCH(int, handedOver);
        VideoImageProvider provider;
        const QString id = QStringLiteral("cam_0123456789ab");
        provider.storeFrame(id, stored,
                            opaque ? VideoImageProvider::FrameAlpha::Opaque : VideoImageProvider::FrameAlpha::AsFormat);
        QSize size;
        const QImage image = provider.requestImage(id + QStringLiteral("?1"), &size, QSize());
        QCOMPARE(size, stored.size());
        QCOMPARE(int(image.format()), handedOver);
        // Equal addresses prove that the pixels were not copied. constBits() matters here, since
        // bits() would detach a shared image and give a different address.
        QCOMPARE(image.constBits(), stored.constBits());
        QCOMPARE(image.bytesPerLine(), stored.bytesPerLine());
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x)
                QCOMPARE(image.pixel(x, y), stored.pixel(x, y));
        }
    }

    void handedOverFrameOutlivesTheProvidersHold()
    {
        VideoImageProvider provider;
        const QString id = QStringLiteral("cam_0123456789ab");
        QImage expected;
        {
            // The inner scope ends the test's own hold on the frame, leaving the provider's. The
            // expected pixels are a deep copy, so they do not keep the original memory alive.
            const QImage only = frame(640, 480, qRgb(40, 50, 60));
            expected = only.copy();
            provider.storeFrame(id, only, VideoImageProvider::FrameAlpha::Opaque);
        }
        const QImage image = provider.requestImage(id + QStringLiteral("?1"), nullptr, QSize());
        // The next frame of the same size may take the released memory.
        provider.storeFrame(id, frame(640, 480, qRgb(9, 9, 9)));
        provider.removeFrame(id);
        // QImage's comparison also looks at the format, so the image is converted back first. With
        // alpha 255 that changes no colour value.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected);
    }

    void concurrentStoresAndRequests()
    {
        VideoImageProvider provider;
        std::atomic_bool run{true};
        QList<QThread*> writers;
        for (int t = 0; t < 3; ++t) {
            // t is captured by value because the loop variable moves on; provider and run are
            // shared by reference and must outlive the threads. Widths go from 32 to 39 at a fixed
            // height of 24.
            writers << QThread::create([&provider, &run, t]() {
                const QString id = QStringLiteral("cam_%1").arg(t);
                int i = 0;
                while (run.load())
                    provider.storeFrame(id, frame(32 + (i++ % 8), 24, qRgb(t, t, t)));
            });
            writers.last()->start();
        }
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200) {
            for (int t = 0; t < 3; ++t) {
                const QImage image = provider.requestImage(QStringLiteral("cam_%1?1").arg(t), nullptr, QSize());
                // The placeholder is accepted as well, since a request may come before that
                // camera's writer has stored its first frame.
                QVERIFY(image.height() == 24 || image.size() == QSize(16, 16));
            }
        }
        // Must be cleared before the waits below, or the writers would go on storing and wait()
        // would not return.
        run.store(false);
        for (QThread* thread : writers) {
            thread->wait();
            delete thread;
        }
    }
};

QTEST_GUILESS_MAIN(TestVideoImageProvider)
#include "tst_videoimageprovider.moc"
