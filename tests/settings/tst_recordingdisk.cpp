/*
 * Checks the helpers that decide whether a recording can be written and whether its file is worth
 * keeping. Pure text cases cover the disk-full messages and the staging name, while the others use
 * real files in a temporary folder, the Linux device /dev/full and the volume under that folder.
 * Low space can also be simulated through MAVO_RECORDING_DISK_LOW, so tests of that state set or
 * unset the variable first.
 */
#include "FileFill.h"
#include "settings/RecordingPresets.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace mavo::app;

class TestRecordingDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Known phrases are matched whole and without regard to case. "disk full" counts, but "disk is
    // completely full" does not, as the words are not adjacent.
    void diskFullMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("full");
        QTest::newRow("mixed case") << "Could not write: No Space LEFT on device" << true;
        QTest::newRow("ENOSPC token") << "write failed (ENOSPC)" << true;
        QTest::newRow("not enough space") << "Not enough space on the disk." << true;
        QTest::newRow("disk full") << "disk full" << true;
        QTest::newRow("words between") << "the disk is completely full" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("other error") << "Permission denied" << false;
    }
    void diskFullMessage()
    {
        QFETCH(QString, text);
        QFETCH(bool, full);
        QCOMPARE(isDiskFullMessage(text), full);
    }

    void realDiskFullErrorIsRecognised()
    {
        QFile devFull(QStringLiteral("/dev/full"));
        // Unbuffered, so the write reaches the device at once and errorString() already holds the
        // system's message. With a buffer the failure would show only at a flush.
        if (!devFull.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full is not available");
        devFull.write(QByteArray(4096, 'x'));
        QVERIFY2(isDiskFullMessage(devFull.errorString()), qPrintable(devFull.errorString()));
    }

    void stagingPath()
    {
        // A blank path gives no staging path. Otherwise ".part" is added to the path as it stands,
        // with a trailing blank kept.
        QCOMPARE(stagingPathFor(QStringLiteral("   ")), QString());
        QCOMPARE(stagingPathFor(QString()), QString());
        QCOMPARE(stagingPathFor(QStringLiteral("/rec/a.mp4 ")), QStringLiteral("/rec/a.mp4 .part"));
        QCOMPARE(stagingPathFor(QStringLiteral("/rec/a.mp4")), QStringLiteral("/rec/a.mp4.part"));
    }

    void usable_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("usable");
        // The limit is inclusive: 2048 bytes are enough and 2047 are not.
        QTest::newRow("2047") << 2047 << false;
        QTest::newRow("2048") << 2048 << true;
        QTest::newRow("empty") << 0 << false;
    }
    void usable()
    {
        QFETCH(int, size);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.mp4");
        QVERIFY(writeBytes(path, size));
        QCOMPARE(recordingFileUsable(path), usable);
    }

    void folderIsNotUsable()
    {
        QTemporaryDir dir;
        QVERIFY(!recordingFileUsable(dir.path()));
        QVERIFY(!recordingFileUsable(QStringLiteral(" ")));
        QVERIFY(!recordingFileUsable(dir.filePath("missing.mp4")));
    }

    void diskLowMode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("failForced");
        QTest::newRow("salvage") << "  SalVage " << true << false;
        QTest::newRow("on") << "on" << true << false;
        QTest::newRow("1") << "1" << true << false;
        // The forced-failure modes also count as simulated low space; "salvage", "on" and "1"
        // simulate it without forcing a failure.
        QTest::newRow("nosave") << "NoSave" << true << true;
        QTest::newRow("failed") << "failed" << true << true;
        QTest::newRow("2") << "2" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void diskLowMode()
    {
        QFETCH(QString, value);
        QFETCH(bool, simulated);
        QFETCH(bool, failForced);
        TestEnvironment env;
        env.applyToCurrentProcess();
        env.set("MAVO_RECORDING_DISK_LOW", value);
        QCOMPARE(recordingDiskLowSimulated(), simulated);
        QCOMPARE(recordingDiskLowFailForced(), failForced);
        // An empty path has no volume to measure, so only the simulation can make it low.
        QCOMPARE(storageSpaceLow(QString()), simulated);
        QCOMPARE(recordingDiskLowMode(), value.trimmed().toLower());
    }

    void storageVolume()
    {
        TestEnvironment env;
        env.applyToCurrentProcess();
        env.unset("MAVO_RECORDING_DISK_LOW");
        QTemporaryDir dir;
        QVERIFY(!storageVolumeFor(QStringLiteral("  ")).isValid());
        // The file does not exist, so the volume has to be found through its folder, as for a
        // recording not yet started.
        const QStorageInfo volume = storageVolumeFor(dir.filePath("not-yet.mp4"));
        QVERIFY(volume.isValid());
        QCOMPARE(volume.rootPath(), QStorageInfo(dir.path()).rootPath());
        QCOMPARE(storageRootFor(dir.path()), QDir::cleanPath(QStorageInfo(dir.path()).rootPath()));
        QVERIFY(!storageSpaceLow(QString()));
        // A path on a volume whose free space is unknown or plentiful is not low.
        if (volume.bytesAvailable() > kRecordingDiskLowBytes)
            QVERIFY(!storageSpaceLow(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestRecordingDisk)
#include "tst_recordingdisk.moc"
