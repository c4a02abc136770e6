// The USB preview against live test cameras of the test device provider.
#include "CameraPreviewPlayer.h"
#include "LogCapture.h"
#include "TestDeviceProvider.h"
#include "TestEnvironment.h"
#include "VideoImageProvider.h"

#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using mavo::video::CameraPreviewPlayer;
using mavo::video::VideoImageProvider;

namespace {

// Scans /proc/self/status for the line that starts with "Threads:" and parses what follows those 8
// characters: "Threads:\t12" gives 12. Returns -1 when the file cannot be opened or has no such
// line.
int processThreadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// Resident memory in kB, read from the same status file. From "VmRSS:\t   51234 kB" the cut at 6
// and the trim leave "51234 kB", and the part before the space gives 51234. Returns -1 when the
// file or the line is missing.
qint64 processRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A test camera that the test owns.
struct Device
{
    explicit Device(const TestDeviceProvider::DeviceConfig& pspec = {})
        : device(TestDeviceProvider::createDevice(pspec))
    {
    }
    // Gives back the one reference the constructor took over from createDevice(). A copy of the
    // struct would give it back a second time, so tests pass on the raw pointer instead.
    ~Device()
    {
        if (device)
            gst_object_unref(device);
    }
    GstDevice* device;
};

// Keeps every thread of the global pool busy until released, so that work
// handed to the pool meanwhile (a pipeline's way to NULL) waits.
class PoolHold
{
public:
    // Starts as many tasks as the pool has threads and returns once all of them are running. With
    // 4 threads, 4 tasks each add a permit to m_running and then block on m_gate, so a fifth piece
    // of work can only queue. If the pool is busy with other work, the constructor waits for that
    // to finish first.
    PoolHold()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            QThreadPool::globalInstance()->start([running = m_running, gate = m_gate]() {
                running->release();
                gate->acquire();
            });
        }
        // Without this wait a task might still be queued when the test goes on, and work handed in
        // meanwhile could find a free thread.
        m_running->acquire(m_threads);
    }
    ~PoolHold() { release(); }
    // Hands out one gate permit per blocked task. Setting the count to 0 lets the destructor call
    // this again after an explicit release without adding permits.
    void release()
    {
        m_gate->release(m_threads);
        m_threads = 0;
    }

private:
    int m_threads;
    // Shared with the tasks, which may still be leaving them when the hold ends.
    const std::shared_ptr<QSemaphore> m_running = std::make_shared<QSemaphore>();
    const std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

// Everything but this one field stays at the defaults. The test that uses the camera waits for
// untimed and for delivered frames, so the setting has to leave both kinds in the stream.
TestDeviceProvider::DeviceConfig untimedCamera()
{
    TestDeviceProvider::DeviceConfig pspec;
    pspec.untimedEvery = 3;
    return pspec;
}

} // namespace

// The tests declare the provider before the player, because the player is given a plain pointer to
// it and must be destroyed first. Results arrive as signals, so the waiting macros also matter for
// running the event loop that delivers queued ones.
class TestUsbPreview : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_env;
    // The key under which the player's frames are looked up in the provider. Requests may add "?"
    // and a number to it, as Qt Quick needs a changing address to load a new picture.
    const QString m_id = QStringLiteral("cam_x");

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before gst_init, which reads GStreamer's environment variables; changes made
        // afterwards would come too late for it. The test provider in turn is registered only
        // after GStreamer is up.
        m_env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        QVERIFY(TestDeviceProvider::registerProvider());
    }

    // Runs after each test function and each data row, also after a failed one. Waiting up to 10 s
    // for the pool keeps the pipeline shutdown of one test from overlapping the next; a timeout
    // here does not fail the test.
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone(10000);
    }

    // Follows one preview through its whole life: start, first picture, throttled ticks, stop, and
    // a second stop that must stay silent.
    void streamsIntoTheProvider()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy played(&player, &CameraPreviewPlayer::playTransitionFinished);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QSignalSpy sourceFrames(&player, &CameraPreviewPlayer::sourceFrameReceived);
        QList<qint64> readyTimes;
        QElapsedTimer clock;
        clock.start();
        // Each tick is stamped when the test's thread handles it, not when it was posted. A failed
        // compare inside the lambda marks the test as failed but returns from the lambda only.
        connect(&player, &CameraPreviewPlayer::frameReady, this,
                [&](const QString& id) {
                    QCOMPARE(id, m_id);
                    readyTimes << clock.elapsed();
                });

        // 100 fps, so the 33 ms throttle of frameReady shows.
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=100/1");
        Device camera(pspec);
        QVERIFY(player.startDevice(camera.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(played.size(), 1, 20000);
        QCOMPARE(played.at(0).at(0).toString(), m_id);
        QCOMPARE(played.at(0).at(1).toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 20000);
        QCOMPARE(streaming.at(0).at(0).toString(), m_id);
        QTRY_VERIFY_WITH_TIMEOUT(readyTimes.size() >= 12, 20000);

        QSize size;
        // The provider looks up the part before the question mark, so "cam_x?7" finds the frame of
        // "cam_x". The later requests change the number and still reach the same entry.
        const QImage image = provider.requestImage(QStringLiteral("cam_x?7"), &size, QSize());
        QCOMPARE(image.size(), QSize(320, 240));
        QCOMPARE(size, QSize(320, 240));
        // The test camera's frames are opaque: they reach Qt Quick premultiplied.
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
        QCOMPARE(provider.frameSize(QStringLiteral("cam_x?8")), QSize(320, 240));

        // Queued signals may arrive in a burst; the posting side is what is
        // throttled, so the gaps between posts are at least 33 ms on average
        // and a tick per delivered frame would be far more.
        const qint64 span = readyTimes.last() - readyTimes.first();
        // Twelve ticks have 11 gaps, so the span must be at least 33 * 11 - 20 = 343 ms. At 100
        // fps, one tick per frame would cover only about 110 ms. The 20 ms allow for a first tick
        // that was handled late, which shortens the measured span.
        QVERIFY2(span >= 33 * (readyTimes.size() - 1) - 20, qPrintable(QString::number(span)));
        QVERIFY(sourceFrames.size() > readyTimes.size());
        // No source caps: the source format stays unknown.
        QVERIFY(player.sourceFormat().isEmpty());

        // A frame taken from the provider stays whole after its pipeline is gone.
        const QImage held = provider.requestImage(QStringLiteral("cam_x?8"), nullptr, QSize());
        // copy() duplicates the pixels, while held may still point into memory of the pipeline.
        // Comparing the two after the shutdown shows whether that memory was reused or
        // overwritten.
        const QImage snapshot = held.copy();
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        player.stop();
        // The pipeline's way to NULL runs in the pool, so the compare below means something only
        // once that work is done. The short event loop run after it lets late queued signals
        // arrive.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100);
        QCOMPARE(held, snapshot);
        // After the stop the same id gives the provider's 16 x 16 opaque black placeholder, and
        // the frame size becomes invalid.
        const QImage after = provider.requestImage(QStringLiteral("cam_x?9"), nullptr, QSize());
        QCOMPARE(after.size(), QSize(16, 16));
        QCOMPARE(after.pixel(3, 3), qRgba(0, 0, 0, 255));
        QVERIFY(!provider.frameSize(m_id).isValid());

        // This spy is created after the first stop, so that it sees only what comes later. The
        // errors spy dates from before the first stop and covers both.
        QSignalSpy anyPlay(&player, &CameraPreviewPlayer::playTransitionFinished);
        player.stop();
        QTest::qWait(100);
        QCOMPARE(anyPlay.size(), 0);
        QCOMPARE(errors.size(), 0);
    }

    // Frames reach Qt Quick premultiplied only where the converter's input
    // has no alpha; a source with alpha keeps the format the player made.
    void framesAreHandedOverPremultipliedOnlyFromSourcesWithoutAlpha_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("handedOver");
        QTest::newRow("YUY2") << "YUY2" << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("BGRA") << "BGRA" << int(QImage::Format_ARGB32);
        QTest::newRow("AYUV") << "AYUV" << int(QImage::Format_ARGB32);
    }
    // The same camera is run with three pixel formats, and the format of the delivered image shows
    // which way it was handed over. The checked pixel is the centre of the 160 x 120 picture; it
    // is opaque in the alpha rows too, so the choice follows the source format and not the pixel
    // values.
    void framesAreHandedOverPremultipliedOnlyFromSourcesWithoutAlpha()
    {
        QFETCH(QString, format);
        QFETCH(int, handedOver);
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("video/x-raw,format=%1,width=160,height=120,framerate=30/1").arg(format);
        Device camera(pspec);
        QVERIFY(player.startDevice(camera.device, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(provider.frameSize(m_id).isValid(), 20000);
        const QImage image = provider.requestImage(m_id + QStringLiteral("?1"), nullptr, QSize());
        QCOMPARE(image.size(), QSize(160, 120));
        QCOMPARE(int(image.format()), handedOver);
        QCOMPARE(qAlpha(image.pixel(80, 60)), 255);
        player.stop();
    }

    // The rows cover a missing device and three kinds of bad caps. "foo" and "EMPTY" are accepted
    // by GStreamer's caps parser, so a parse failure alone would not refuse them. The last text
    // begins with a space, which has to survive into the message, hence the two spaces after the
    // colon.
    void refusals_data()
    {
        QTest::addColumn<bool>("nullDevice");
        QTest::addColumn<QString>("caps");
        QTest::addColumn<QString>("error");
        QTest::newRow("null device") << true << "" << "No device provided";
        QTest::newRow("bare word caps") << false << "foo" << "Invalid source caps: foo";
        QTest::newRow("empty caps") << false << "EMPTY" << "Invalid source caps: EMPTY";
        QTest::newRow("unparsable") << false << " video/x-raw,width=(int)x" << "Invalid source caps:  video/x-raw,width=(int)x";
    }
    void refusals()
    {
        QFETCH(bool, nullDevice);
        QFETCH(QString, caps);
        QFETCH(QString, error);
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy played(&player, &CameraPreviewPlayer::playTransitionFinished);
        Device camera;
        // A refusal is synchronous: false is returned and lastError() is set at once. The wait
        // that follows proves that no play report trails behind, and the placeholder shows that no
        // frame was stored.
        QVERIFY(!player.startDevice(nullDevice ? nullptr : camera.device, caps));
        QCOMPARE(player.lastError(), error);
        QTest::qWait(50);
        QCOMPARE(played.size(), 0);
        QCOMPARE(provider.requestImage(m_id, nullptr, QSize()).size(), QSize(16, 16));
    }

    // The owner deletes a stopped player from the event loop, by which time a
    // new player of the same camera may already show a picture.
    void aStoppedPlayerDeletedLaterLeavesItsSuccessorsFrame()
    {
        VideoImageProvider provider;
        TestDeviceProvider::DeviceConfig pspec;
        // A slow camera, so that no new frame lands between the deletion and the check.
        pspec.caps = QStringLiteral("video/x-raw,format=YUY2,width=320,height=240,framerate=5/1");
        Device camera(pspec);
        auto retired = std::make_unique<CameraPreviewPlayer>(&provider, m_id);
        QVERIFY(retired->startDevice(camera.device, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(provider.frameSize(m_id).isValid(), 20000);
        retired->stop();
        // Checked without running the event loop, so stop() itself has to take the frame out of
        // the provider.
        QVERIFY(!provider.frameSize(m_id).isValid());

        CameraPreviewPlayer successor(&provider, m_id);
        QVERIFY(successor.startDevice(camera.device, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(provider.frameSize(m_id).isValid(), 20000);
        // Both players use the same id, so a destructor that removed the frame by id would remove
        // the successor's. At 5 fps the next frame is up to 200 ms away and could not hide that
        // from the check below.
        retired.reset();
        QCOMPARE(provider.frameSize(m_id), QSize(320, 240));
    }

    // The source format is read from the caps given to startDevice(), with "image/jpeg" reported
    // as "MJPEG". The preview policy limits the picture only: the format keeps 1280 x 720 while
    // the frames shrink.
    void sourceCapsGiveTheSourceFormatAndPolicyApplies()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = QStringLiteral("image/jpeg,width=1280,height=720,framerate=30/1");
        Device camera(pspec);
        QVERIFY(player.startDevice(camera.device, QStringLiteral("image/jpeg,width=1280,height=720,framerate=30/1")));
        // Set straight after the start, when the size of the source need not be known yet. Fitting
        // 1280 x 720 into 640 x 640 halves both sides, so the provider should end up with 640 x
        // 360.
        player.setPreviewPolicy(640, 640, 15, false, false);
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 20000);
        const QVariantMap format = player.sourceFormat();
        QCOMPARE(format.value(QStringLiteral("pixelFormat")).toString(), QStringLiteral("MJPEG"));
        QCOMPARE(format.value(QStringLiteral("media")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(format.value(QStringLiteral("width")).toInt(), 1280);
        QCOMPARE(format.value(QStringLiteral("height")).toInt(), 720);
        QCOMPARE(format.value(QStringLiteral("fps")).toInt(), 30);
        // Fitted into 640 x 640 once the source size is known.
        QTRY_COMPARE_WITH_TIMEOUT(provider.frameSize(m_id), QSize(640, 360), 20000);
        player.stop();
        QVERIFY(player.sourceFormat().isEmpty());
    }

    // A preview size chosen while the camera starts or streams reaches the
    // picture without an error, however the change falls between frames.
    void previewSizeChangesWhileStreamingKeepThePreview()
    {
        VideoImageProvider provider;
        const QString caps = QStringLiteral("video/x-raw,format=YUY2,width=1280,height=720,framerate=120/1");
        TestDeviceProvider::DeviceConfig pspec;
        pspec.caps = caps;
        Device camera(pspec);
        for (int round = 0; round < 8; ++round) {
            CameraPreviewPlayer player(&provider, m_id);
            QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
            QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
            QVERIFY(player.startDevice(camera.device, caps));
            // The side runs through 160, 240, 320, 400 and 480 while the wait runs through 1, 2
            // and 3 ms, so a size and wait pair returns only after 15 steps. At 120 fps a frame
            // comes about every 8.3 ms, so changes fall at many points between frames. The first
            // error ends the loop.
            for (int i = 0; i < 80 && errors.isEmpty(); ++i) {
                const int side = 160 + 80 * (i % 5);
                player.setPreviewPolicy(side, side, 0, false, true);
                QTest::qWait(1 + i % 3);
            }
            // Whatever size the loop ended on, the last policy must win: 1280 x 720 in a 320
            // square is scaled by a quarter to 320 x 180.
            player.setPreviewPolicy(320, 320, 0, false, true);
            QTRY_COMPARE_WITH_TIMEOUT(provider.frameSize(m_id), QSize(320, 180), 20000);
            // Size changes must not restart the preview: one start gives one streaming signal,
            // however many policies follow.
            QCOMPARE(streaming.size(), 1);
            QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.constFirst().at(1).toString()));
        }
    }

    // The rows fix how the user's message is built from the error text and its debug part. A 403
    // found only in the debug part is appended, a text that already has 403 stays as it is, and
    // the generic data stream error gives way to the debug part.
    void busErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("debug");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Camera unplugged" << "" << "Camera unplugged";
        QTest::newRow("forbidden in debug")
            << "Could not open resource" << "server said 403 Forbidden" << "Could not open resource Forbidden (403)";
        QTest::newRow("already says 403") << "Got 403" << "Forbidden" << "Got 403";
        QTest::newRow("internal data stream error")
            << "Internal data stream error." << "streaming stopped, reason not-negotiated (-4)"
            << "streaming stopped, reason not-negotiated (-4)";
    }
    void busErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, debug);
        QFETCH(QString, expected);
        // Created before the player, so that the log lines of the whole session are caught.
        LogCapture log;
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        TestDeviceProvider::DeviceConfig pspec;
        // Two errors are posted so that the second one can be seen to be held back: the player
        // reports the first and only logs the other.
        pspec.errorsToPost = 2;
        pspec.errorText = text;
        pspec.errorDebug = debug;
        Device camera(pspec);
        QVERIFY(player.startDevice(camera.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 20000);
        QCOMPARE(errors.at(0).at(0).toString(), m_id);
        QCOMPARE(errors.at(0).at(1).toString(), expected);
        QCOMPARE(player.lastError(), expected);
        // Waiting for this line proves that the second error was handled. Only then does a single
        // errorOccurred signal say anything about suppression.
        QVERIFY(!log.waitFor(QRegularExpression(QStringLiteral("^preview-bus-error-suppressed camera=cam_x session=\\d+ src=camsrc")), 5000).isEmpty());
        // The space after the camera id and the word "camera" right after "preview-bus-error" keep
        // this pattern from matching the suppressed line, so the count covers reported errors
        // alone.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("^preview-bus-error camera=cam_x "))), 1);
        QTest::qWait(100);
        QCOMPARE(errors.size(), 1);
        player.stop();
    }

    void framesWithoutTimestampsAreDroppedAndCounted()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy played(&player, &CameraPreviewPlayer::playTransitionFinished);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        Device camera(untimedCamera());
        QVERIFY(player.startDevice(camera.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(played.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player.untimedFrames() >= 10, 20000);
        // The frames with a timestamp keep coming.
        const int delivered = player.deliveredFrames();
        QTRY_VERIFY_WITH_TIMEOUT(player.deliveredFrames() >= delivered + 10, 20000);
        QCOMPARE(provider.frameSize(m_id), QSize(320, 240));

        {
            // The player lets its pipeline go while the way to NULL waits:
            // the camera keeps sending through a chain whose appsink
            // callbacks and counting probes are gone.
            PoolHold hold;
            player.stop();
            QCOMPARE(player.untimedFrames(), 0);
            // This counter belongs to the camera side and goes on after the player's own count is
            // back at 0. Ten more frames sent prove that the old pipeline is still running without
            // its player.
            const int sent = TestDeviceProvider::untimedFramesSent();
            QTRY_VERIFY_WITH_TIMEOUT(TestDeviceProvider::untimedFramesSent() >= sent + 10, 20000);
        }
        // The hold ended with the block above, so the delayed shutdown can run now; it must be
        // finished before the camera is started again.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));

        // The next start streams again.
        QVERIFY(player.startDevice(camera.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 2, 20000);
        // stop() set the untimed count to 0, so the five counted here come from the second run.
        QTRY_VERIFY_WITH_TIMEOUT(player.deliveredFrames() >= 10 && player.untimedFrames() >= 5, 20000);
        QCOMPARE(errors.size(), 0);
        player.stop();
    }

    // The stop may overtake the worker that starts the pipeline. One or more play reports are
    // accepted, but each must say false, and neither an error nor a frame may be left over from
    // the abandoned start.
    void stopRightAfterStart()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy played(&player, &CameraPreviewPlayer::playTransitionFinished);
        QSignalSpy errors(&player, &CameraPreviewPlayer::errorOccurred);
        Device camera;
        QVERIFY(player.startDevice(camera.device, QString()));
        player.stop();
        // Either stop reported it (the worker had not begun) or the stale worker does.
        QTRY_VERIFY_WITH_TIMEOUT(played.size() >= 1, 20000);
        for (const QList<QVariant>& args : played)
            QCOMPARE(args.at(1).toBool(), false);
        QThreadPool::globalInstance()->waitForDone(10000);
        QTest::qWait(50);
        QCOMPARE(errors.size(), 0);
        QCOMPARE(provider.requestImage(m_id, nullptr, QSize()).size(), QSize(16, 16));
    }

    // The player is started again without a stop between. The second camera sends 640 x 480,
    // unlike the 320 x 240 of the default one, so the frame size tells which camera the picture
    // comes from.
    void secondStartReplacesTheFirst()
    {
        VideoImageProvider provider;
        CameraPreviewPlayer player(&provider, m_id);
        QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
        TestDeviceProvider::DeviceConfig big;
        big.caps = QStringLiteral("video/x-raw,format=I420,width=640,height=480,framerate=30/1");
        Device first;
        Device second(big);
        QVERIFY(player.startDevice(first.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 20000);
        QVERIFY(player.startDevice(second.device, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(provider.frameSize(m_id), QSize(640, 480), 20000);
    }

    // No stop() comes before the delete, so the destructor has to end the session itself. The
    // waits of 0, 20, 40, 60 and 80 ms make it strike at different stages of the start. The pool
    // wait and the event loop run at the end let leftover work and late signals run against the
    // deleted players.
    void deletingAPlayingPlayerIsSafe()
    {
        VideoImageProvider provider;
        Device camera;
        for (int i = 0; i < 5; ++i) {
            auto* player = new CameraPreviewPlayer(&provider, m_id);
            QVERIFY(player->startDevice(camera.device, QString()));
            QTest::qWait(i * 20);
            delete player;
        }
        QThreadPool::globalInstance()->waitForDone(20000);
        QTest::qWait(50);
    }

    void hundredCyclesLeaveNothingBehind()
    {
        VideoImageProvider provider;
        Device camera;
        // One cycle is a start, the first streaming signal and a stop, with a new player each
        // time. The pool is drained before returning, so pipelines still shutting down do not
        // count in the readings.
        auto cycle = [&](int count) {
            for (int i = 0; i < count; ++i) {
                CameraPreviewPlayer player(&provider, m_id);
                QSignalSpy streaming(&player, &CameraPreviewPlayer::streaming);
                QVERIFY(player.startDevice(camera.device, QString()));
                QTRY_COMPARE_WITH_TIMEOUT(streaming.size(), 1, 20000);
                player.stop();
            }
            QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
            QTest::qWait(20);
        };
        // Warm-up: plugins, pool threads and caches that are set up once should be in place before
        // the first reading, or they would look like a leak.
        cycle(10);
        const int threadsBefore = processThreadCount();
        const qint64 rssBefore = processRssKb();
        // Growth is allowed up to 20 * 1024 = 20480 kB, about 205 kB per cycle, so a single leaked
        // 320 x 240 frame of 4 bytes per pixel (300 kB) in each cycle would exceed it.
        cycle(100);
        const int threadsAfter = processThreadCount();
        const qint64 rssAfter = processRssKb();
        qInfo("threads %d -> %d, rss %lld -> %lld kB", threadsBefore, threadsAfter, rssBefore, rssAfter);
        // Idle pool threads may linger; they are bounded by the pool size.
        QVERIFY(threadsAfter <= threadsBefore + QThreadPool::globalInstance()->maxThreadCount());
        // The sanitizer run's quarantine keeps freed memory resident on purpose.
        if (!qEnvironmentVariableIsSet("MAVO_TEST_SKIP_RSS_BOUNDS"))
            QVERIFY2(rssAfter - rssBefore < 20 * 1024, "memory grew by more than 20 MB over 100 cycles");
        QVERIFY(provider.requestImage(m_id, nullptr, QSize()).size() == QSize(16, 16));
    }
};

// A QCoreApplication is enough: queued signals need its event loop, while QImage works without a
// GUI.
QTEST_GUILESS_MAIN(TestUsbPreview)
#include "tst_usbpreview.moc"
