#include "settings/RecordingPresets.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace mavo::app;

namespace {

bool writeBytes(const QString& path, int size, char fill = 'x')
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(QByteArray(size, fill)) == size;
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecordingDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        if (!devFull.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("/dev/full is not available");
        devFull.write(QByteArray(4096, 'x'));
        QVERIFY2(isDiskFullMessage(devFull.errorString()), qPrintable(devFull.errorString()));
    }

    void stagingPath()
    {
        QCOMPARE(stagingPathFor(QStringLiteral("   ")), QString());
        QCOMPARE(stagingPathFor(QString()), QString());
        QCOMPARE(stagingPathFor(QStringLiteral("/rec/a.mp4 ")), QStringLiteral("/rec/a.mp4 .part"));
        QCOMPARE(stagingPathFor(QStringLiteral("/rec/a.mp4")), QStringLiteral("/rec/a.mp4.part"));
    }

    void usable_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("usable");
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

    void publish_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("published");
        QTest::newRow("headers only") << 2047 << false;
        QTest::newRow("usable") << 2048 << true;
    }
    void publish()
    {
        QFETCH(int, size);
        QFETCH(bool, published);
        QTemporaryDir dir;
        const QString finalPath = dir.filePath("rec.mp4");
        const QString staging = stagingPathFor(finalPath);
        QVERIFY(writeBytes(staging, size));
        QCOMPARE(publishRecordingFile(staging, finalPath), published);
        QCOMPARE(QFile::exists(finalPath), published);
        QCOMPARE(QFile::exists(staging), !published);
        if (published)
            QCOMPARE(QFileInfo(finalPath).size(), qint64(size));
    }

    void publishNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString finalPath = dir.filePath("rec.mp4");
        const QString staging = stagingPathFor(finalPath);
        QVERIFY(writeBytes(staging, 4096, 'n'));
        QVERIFY(writeBytes(finalPath, 3000, 'o'));
        QVERIFY(!publishRecordingFile(staging, finalPath));
        QCOMPARE(contentOf(finalPath), QByteArray(3000, 'o'));
        QCOMPARE(contentOf(staging), QByteArray(4096, 'n'));
        // A folder at the final name counts as taken as well.
        const QString folderName = dir.filePath("taken.mp4");
        QVERIFY(QDir().mkpath(folderName));
        QVERIFY(!publishRecordingFile(staging, folderName));
        QCOMPARE(contentOf(staging), QByteArray(4096, 'n'));
    }

    void publishIntoUnreachableFolderKeepsStaging()
    {
        QTemporaryDir dir;
        const QString staging = dir.filePath("rec.mp4.part");
        QVERIFY(writeBytes(staging, 4096));
        // A folder below a regular file can never be created, not even by root.
        const QString blocker = dir.filePath("blocker");
        QVERIFY(writeBytes(blocker, 1));
        const QString finalPath = blocker + QStringLiteral("/rec.mp4");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!publishRecordingFile(staging, finalPath));
        QVERIFY(timer.elapsed() >= 450); // ten waits after failed renames
        QCOMPARE(QFileInfo(staging).size(), qint64(4096));
        QVERIFY(!QFile::exists(finalPath));
    }

    void publishAcrossVolumesCopies()
    {
        // A rename cannot cross volumes, so the copy road is taken after the retries.
        QTemporaryDir otherVolume(QStringLiteral("/dev/shm/mavo-disk-XXXXXX"));
        QTemporaryDir here;
        if (!otherVolume.isValid()
            || QStorageInfo(otherVolume.path()).rootPath() == QStorageInfo(here.path()).rootPath())
            QSKIP("no second volume to publish across");
        const QString staging = otherVolume.filePath("rec.mp4.part");
        QVERIFY(writeBytes(staging, 5000, 's'));
        const QString finalPath = here.filePath("rec.mp4");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(publishRecordingFile(staging, finalPath));
        QVERIFY(timer.elapsed() >= 450);
        QCOMPARE(contentOf(finalPath), QByteArray(5000, 's'));
        QVERIFY(!QFile::exists(staging));
    }

    void diskLowMode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("failForced");
        QTest::newRow("salvage") << "  SalVage " << true << false;
        QTest::newRow("on") << "on" << true << false;
        QTest::newRow("1") << "1" << true << false;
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
