#include "VideoImageProvider.h"

#include <QtTest>

using mavo::video::VideoImageProvider;

class TestVideoImageProvider : public QObject
{
    Q_OBJECT

private:
    static QImage frame(int w, int h, QRgb colour)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    static void verifyPlaceholder(const QImage& image)
    {
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(15, 15), qRgba(0, 0, 0, 255));
    }

private Q_SLOTS:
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
        provider.storeFrame(QStringLiteral("cam_1?x"), frame(8, 8, qRgb(3, 3, 3)));
        verifyPlaceholder(provider.requestImage(QStringLiteral("cam_1?x"), nullptr, QSize()));
        provider.removeFrame(QStringLiteral("cam_1"));
        QVERIFY(!provider.frameSize(QStringLiteral("cam_1")).isValid());
    }

    void concurrentStoresAndRequests()
    {
        VideoImageProvider provider;
        std::atomic_bool run{true};
        QList<QThread*> writers;
        for (int t = 0; t < 3; ++t) {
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
                QVERIFY(image.height() == 24 || image.size() == QSize(16, 16));
            }
        }
        run.store(false);
        for (QThread* thread : writers) {
            thread->wait();
            delete thread;
        }
    }
};

QTEST_GUILESS_MAIN(TestVideoImageProvider)
#include "tst_videoimageprovider.moc"
