// Discovery never blocks the GUI thread: twenty test cameras are listed and
// re-listed every 400 ms for 10 s while a 5 ms timer measures the longest
// gap between its ticks on the GUI thread. A gap counts the time the thread
// ran or was blocked, not the time it was ready but the machine gave its
// processor to others (a loaded machine), which the scheduler reports.
#include "manager/CameraManager.h"

#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gst/gst.h>

using namespace mavo::app;

namespace {

// How long the calling thread has been ready to run but waiting for a
// processor, in nanoseconds (the second field of its schedstat); 0 where
// the kernel keeps no such count, so that a gap then counts in full.
qint64 runQueueWaitNs()
{
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0;
    return schedstat.readAll().simplified().split(' ').value(1).toLongLong();
}

} // namespace

class TestDiscoveryGap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guiThreadKeepsTicking()
    {
        TestEnvironment env;
        QDir(env.root()).mkpath(QStringLiteral("no-plugins"));
        env.set(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), env.root() + QStringLiteral("/no-plugins"));
        env.set(QStringLiteral("GST_PLUGIN_PATH"), env.root() + QStringLiteral("/no-plugins"));
        env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());

        for (int i = 0; i < 20; ++i) {
            TestDeviceProvider::DeviceConfig config;
            config.name = QStringLiteral("NOLT CAMERA %1").arg(i);
            config.path = QStringLiteral("/dev/video%1").arg(i);
            TestDeviceProvider::addDevice(config);
        }
        mavo::video::VideoImageProvider images;
        CameraManager manager(&images);
        QSignalSpy listings(&manager, &CameraManager::devicesChanged);

        // Every 400 ms one camera is unplugged or plugged back and a listing
        // is asked for, so each listing applies a changed list.
        GstDevice* toggled = nullptr;
        int round = 0;
        QTimer relist;
        relist.setInterval(400);
        connect(&relist, &QTimer::timeout, this, [&] {
            if (toggled) {
                TestDeviceProvider::removeDevice(toggled);
                toggled = nullptr;
            } else {
                TestDeviceProvider::DeviceConfig config;
                config.name = QStringLiteral("NOLT CAMERA extra %1").arg(round);
                config.path = QStringLiteral("/dev/video%1").arg(40 + round);
                toggled = TestDeviceProvider::addDevice(config);
            }
            ++round;
            manager.refreshDevices(round % 2 == 0);
        });

        qint64 longestGap = 0;
        qint64 longestWallGap = 0;
        QElapsedTimer sinceTick;
        qint64 waitedAtTick = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 wallNs = sinceTick.nsecsElapsed();
            sinceTick.restart();
            const qint64 waitedNs = runQueueWaitNs();
            const qint64 gapMs = qMax<qint64>(0, wallNs - (waitedNs - waitedAtTick)) / 1000000;
            waitedAtTick = waitedNs;
            longestGap = qMax(longestGap, gapMs);
            longestWallGap = qMax(longestWallGap, wallNs / 1000000);
        });

        manager.refreshDevices(false);
        QVERIFY(listings.wait(5000));
        QCOMPARE(manager.devices().size(), 20);
        listings.clear();

        relist.start();
        sinceTick.start();
        waitedAtTick = runQueueWaitNs();
        ticker.start();
        QTest::qWait(10000);
        ticker.stop();
        relist.stop();

        qInfo("discovery gap: longest GUI-thread gap %lld ms (%lld ms with the waits for a processor) over %d listings",
              longestGap, longestWallGap, int(listings.size()));
        QVERIFY2(listings.size() >= 20, qPrintable(QString::number(listings.size())));
        // The sanitizer run's instrumented code does the GUI thread's part of a
        // listing about half as fast; its bound grows by the same factor.
        const int slowdown = qMax(1, qEnvironmentVariableIntValue("MAVO_TEST_SLOWDOWN"));
        QVERIFY2(longestGap < 50 * slowdown, qPrintable(QStringLiteral("longest gap %1 ms").arg(longestGap)));
        TestDeviceProvider::removeAllDevices();
    }
};

QTEST_GUILESS_MAIN(TestDiscoveryGap)
#include "tst_discoverygap.moc"
