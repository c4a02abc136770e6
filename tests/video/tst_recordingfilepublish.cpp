// Publishing a finished recording: a staging file moved to its final name,
// never over an existing one, kept when it cannot move.
#include "FileFill.h"
#include "RecordingDiskRules.h"
#include "RecordingFilePublish.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using mavo::video::stagingPathFor;
using mavo::video::publishRecordingFile;

namespace {

// A file that cannot be opened reads as empty, the same as one with no bytes, so comparing with
// non-empty expected bytes also proves that the file is there.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecordingFilePublish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void publish_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("published");
        // The two rows sit on either side of the size limit: 2047 bytes are refused and 2048 are
        // published, so moving the limit by a single byte fails one of them.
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
        // Exactly one of the two names exists afterwards: a refused file stays under its staging
        // name, a published one leaves nothing behind there.
        QCOMPARE(QFile::exists(staging), !published);
        if (published)
            QCOMPARE(QFileInfo(finalPath).size(), qint64(size));
    }

    void publishNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString finalPath = dir.filePath("rec.mp4");
        const QString staging = stagingPathFor(finalPath);
        // Both files are large enough to be published, so only the taken name can cause the
        // refusal. Different fill bytes and lengths show which content ended up where.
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
        // Only a lower bound is checked, so a slow machine cannot fail the test, while giving up
        // at the first failed rename would.
        QVERIFY(timer.elapsed() >= 450); // ten waits after failed renames
        QCOMPARE(QFileInfo(staging).size(), qint64(4096));
        QVERIFY(!QFile::exists(finalPath));
    }

    void publishAcrossVolumesCopies()
    {
        // A rename cannot cross volumes, so the copy road is taken after the retries.
        QTemporaryDir otherVolume(QStringLiteral("/dev/shm/mavo-disk-XXXXXX"));
        QTemporaryDir here;
        // Without a second volume the rename would succeed at once, and the minimum time checked
        // below would not be reached. Validity is tested first, since the folder cannot be made
        // where /dev/shm is absent.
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
        // The whole content is compared, not just the size, because a copy could have the right
        // length and the wrong bytes.
        QCOMPARE(contentOf(finalPath), QByteArray(5000, 's'));
        QVERIFY(!QFile::exists(staging));
    }
};

QTEST_GUILESS_MAIN(TestRecordingFilePublish)
#include "tst_recordingfilepublish.moc"
