// The pacing of frame notices: which delivered frames reach the user
// interface, on a simulated clock.
#include "FrameNoticePacer.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using mavo::video::FrameNoticePacer;

namespace {

struct Run
{
    int frames = 0;
    int notices = 0;
    qint64 firstNoticeMs = -1;
    qint64 lastNoticeMs = -1;
    qint64 smallestGapMs = std::numeric_limits<qint64>::max();
    double noticesPerSecond() const
    {
        return lastNoticeMs > firstNoticeMs ? (notices - 1) * 1000.0 / (lastNoticeMs - firstNoticeMs) : 0;
    }
};

// Frames at `fps` for `seconds`, each delivered up to `jitterMs` early or
// late (a fixed seed, so every run sees the same arrivals), on a clock that
// counts whole milliseconds like the player's.
Run play(double fps, double jitterMs, int seconds, quint32 seed = 36)
{
    QRandomGenerator random(seed);
    FrameNoticePacer pacer;
    Run run;
    const double period = 1000.0 / fps;
    qint64 previous = -1;
    for (int i = 0; i * period < seconds * 1000.0; ++i) {
        const double offset = (random.generateDouble() * 2 - 1) * jitterMs;
        const qint64 now = 100000 + qint64(std::floor(i * period + offset));
        ++run.frames;
        if (!pacer.admit(now))
            continue;
        ++run.notices;
        if (run.firstNoticeMs < 0)
            run.firstNoticeMs = now;
        if (previous >= 0)
            run.smallestGapMs = qMin(run.smallestGapMs, now - previous);
        previous = now;
        run.lastNoticeMs = now;
    }
    return run;
}

} // namespace

class TestFrameNoticePacer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A camera at up to 30 fps has every frame announced, whatever the small
    // jitter of its arrivals.
    void everyFrameUpToThirtyFps_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("jitterMs");
        QTest::newRow("30 fps, steady") << 30.0 << 0.0;
        QTest::newRow("30 fps, 3 ms jitter") << 30.0 << 3.0;
        QTest::newRow("30 fps, 4 ms jitter") << 30.0 << 4.0;
        QTest::newRow("29.97 fps, 3 ms jitter") << 29.97 << 3.0;
        QTest::newRow("25 fps, 4 ms jitter") << 25.0 << 4.0;
        QTest::newRow("15 fps, 4 ms jitter") << 15.0 << 4.0;
    }
    void everyFrameUpToThirtyFps()
    {
        QFETCH(double, fps);
        QFETCH(double, jitterMs);
        for (quint32 seed : {1u, 36u, 4242u}) {
            const Run run = play(fps, jitterMs, 20, seed);
            QCOMPARE(run.notices, run.frames);
        }
    }

    // A faster source is held near 30 notices a second, and notices never
    // bunch up.
    void fasterSourcesHeldNearThirty_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("jitterMs");
        QTest::newRow("40 fps") << 40.0 << 2.0;
        QTest::newRow("60 fps") << 60.0 << 3.0;
        QTest::newRow("100 fps") << 100.0 << 0.0;
        QTest::newRow("100 fps, 3 ms jitter") << 100.0 << 3.0;
        QTest::newRow("1000 fps") << 1000.0 << 0.0;
    }
    void fasterSourcesHeldNearThirty()
    {
        QFETCH(double, fps);
        QFETCH(double, jitterMs);
        const Run run = play(fps, jitterMs, 20);
        QVERIFY2(run.noticesPerSecond() >= 28 && run.noticesPerSecond() <= 32,
                 qPrintable(QString::number(run.noticesPerSecond())));
        QVERIFY2(run.smallestGapMs >= FrameNoticePacer::kIntervalMs - 2 * FrameNoticePacer::kToleranceMs,
                 qPrintable(QString::number(run.smallestGapMs)));
    }

    // After a stall the next frame is announced at once, and the frames after
    // it are not announced faster to make up for the lost time.
    void stallThenResume()
    {
        FrameNoticePacer pacer;
        QVERIFY(pacer.admit(1000));
        QVERIFY(pacer.admit(1033));
        QVERIFY(pacer.admit(1600));
        for (qint64 now = 1601; now < 1600 + FrameNoticePacer::kIntervalMs - 2 * FrameNoticePacer::kToleranceMs; ++now)
            QVERIFY2(!pacer.admit(now), qPrintable(QString::number(now)));
        QVERIFY(pacer.admit(1633));
        QVERIFY(!pacer.admit(1643));
        QVERIFY(pacer.admit(1666));
    }

    // A new pipeline starts a new schedule.
    void resetAnnouncesTheNextFrame()
    {
        FrameNoticePacer pacer;
        QVERIFY(pacer.admit(5000));
        QVERIFY(!pacer.admit(5001));
        pacer.reset();
        QVERIFY(pacer.admit(5002));
    }
};

QTEST_GUILESS_MAIN(TestFrameNoticePacer)
#include "tst_framenoticepacer.moc"
