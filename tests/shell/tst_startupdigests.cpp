/*
 * Checks the hashing of fonts and program file at start-up, from the digests themselves to the log
 * lines and fallbacks that depend on them. A StartupDigests object takes two path lists: the first
 * yields content and digest, the second a digest only. While it lives it is reachable through
 * instance(), so bootstrapFonts() uses its results without being given the object. Each test must
 * therefore destroy its own before the next one starts. Expected digests come from
 * QCryptographicHash, and the last test runs the real program and reads its log.
 */
#include "shell/FontBootstrap.h"
#include "shell/FontDiagnostics.h"
#include "shell/StartupDigests.h"

#include "LogCapture.h"
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>

using namespace mavo::app;

namespace {

// An empty result stands for an empty file as well as for one that does not open, so callers
// should pass files known to exist.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Qt's own implementation, independent of the one the program uses. It is
// slow, so each file of the tests is hashed once.
QString referenceDigest(const QString& path)
{
    // Keyed by path and kept for the whole run, so a file must not change after its first lookup
    // or the old digest comes back. Failures are not stored: a path that was missing is tried
    // again.
    static QHash<QString, QString> known;
    if (known.contains(path))
        return known.value(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unavailable");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QStringLiteral("unavailable");
    return known[path] = QString::fromLatin1(hash.result().toHex());
}

// Includes the Japanese rescue font, so that its bytes are ready if the primary one is rejected.
QStringList resources(const FontAssets& assets)
{
    return {assets.ko.resource, assets.en.resource, assets.ja.resource, assets.jaRescue.resource};
}

} // namespace

class TestStartupDigests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // An object left over from the previous test would answer this test's lookups with its own
    // files.
    void init() { QVERIFY(!StartupDigests::instance()); }

    void contentAndDigestsMatchTheFiles()
    {
        const FontAssets assets = embeddedFontAssets();
        const QString program = QCoreApplication::applicationFilePath();
        StartupDigests digests(resources(assets), {program});
        QCOMPARE(StartupDigests::instance(), &digests);

        // Asked for right after construction, so the call has to cope with a worker that is still
        // reading.
        const std::optional<StartupDigests::Content> ja = digests.takeContent(assets.ja.resource);
        QVERIFY(ja && ja->opened);
        QCOMPARE(ja->data, fileBytes(assets.ja.resource));
        QCOMPARE(ja->sha256, assets.ja.sha256);
        QCOMPARE(ja->sha256, referenceDigest(assets.ja.resource));
        // The bytes are handed over once; the digest stays for the snapshot.
        QVERIFY(!digests.takeContent(assets.ja.resource));
        QCOMPARE(digests.fileDigest(assets.ja.resource), std::optional<QString>(assets.ja.sha256));

        QCOMPARE(digests.fileDigest(program), std::optional<QString>(referenceDigest(program)));
        QCOMPARE(fileSha256Hex(program), referenceDigest(program));
        // The program was listed for its digest only, so there are no bytes to take.
        QVERIFY(!digests.takeContent(program));
        // A path from neither list gives no value, which differs from the "unavailable" of a
        // listed file that cannot be read.
        QVERIFY(!digests.fileDigest(m_dir.filePath("not-asked-for")));
    }

    void embeddedFontsAreHandedOverWithoutACopy()
    {
        const FontAssets assets = embeddedFontAssets();
        const QString onDisk = m_dir.filePath(QStringLiteral("plain.bin"));
        {
            QFile file(onDisk);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(70000, 'x'));
        }
        StartupDigests digests({assets.ko.resource, onDisk}, {});

        const std::optional<StartupDigests::Content> ko = digests.takeContent(assets.ko.resource);
        QVERIFY(ko && ko->opened);
        const QResource resource(assets.ko.resource);
        // Equal bytes would also hold for a copy; equal addresses prove that the array refers to
        // the resource itself. This needs a font stored uncompressed, since QResource::data()
        // returns the compressed form otherwise.
        QCOMPARE(static_cast<const void*>(ko->data.constData()), static_cast<const void*>(resource.data()));
        // The pages given back after the hash read the same bytes again.
        QCOMPARE(ko->data, fileBytes(assets.ko.resource));
        QCOMPARE(ko->sha256, assets.ko.sha256);

        // A plain file is no resource: its bytes are read as before.
        const std::optional<StartupDigests::Content> plain = digests.takeContent(onDisk);
        QVERIFY(plain && plain->opened);
        QCOMPARE(plain->data, QByteArray(70000, 'x'));
        QCOMPARE(plain->sha256, referenceDigest(onDisk));
        QVERIFY(!embeddedResourceBytes(onDisk));
    }

    void unreadableFilesAnswerLikeTheDirectRead_data()
    {
        QTest::addColumn<QString>("path");
        QFile empty(m_dir.filePath("empty"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QDir(m_dir.path()).mkpath("folder");
        // The first two rows cannot be opened and give "unavailable". The empty file opens and has
        // a real digest, so the rows together separate "no data" from "no file".
        QTest::newRow("missing") << m_dir.filePath("missing");
        QTest::newRow("folder") << m_dir.filePath("folder");
        QTest::newRow("empty") << m_dir.filePath("empty");
    }

    void unreadableFilesAnswerLikeTheDirectRead()
    {
        QFETCH(QString, path);
        // Taken while no StartupDigests exists, so this is the result of reading the file
        // directly.
        const QString direct = fileSha256Hex(path);
        QCOMPARE(direct, referenceDigest(path));
        {
            // The inner scope ends this object before the second one is created, so the two never
            // compete for instance().
            StartupDigests digests({}, {path});
            QCOMPARE(digests.fileDigest(path), std::optional<QString>(direct));
            QCOMPARE(fileSha256Hex(path), direct);
        }
        StartupDigests digests({path}, {});
        // Asking for the digest first must not use up the content taken below.
        QCOMPARE(fileSha256Hex(path), direct);
        const std::optional<StartupDigests::Content> content = digests.takeContent(path);
        // There is a value even for a missing file. No value means that the path was not listed or
        // was already taken; a failed read shows in `opened`.
        QVERIFY(content);
        QVERIFY(content->data.isEmpty());
        QCOMPARE(content->opened, direct != "unavailable");
        // A file that does not open has no digest for the font check to trust.
        QCOMPARE(content->sha256.isEmpty(), !content->opened);
    }

    void wrongDigestFromTheWorkerFallsBackToRescue()
    {
        FontAssets assets = embeddedFontAssets();
        const QString tampered = m_dir.filePath("NotoSansJP-Regular.ttf");
        QFile file(tampered);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One added byte changes the digest but leaves the font data before it intact, so the
        // digest is what gives the file away.
        file.write(fileBytes(assets.ja.resource) + '\0');
        file.close();
        // Only the path is replaced. assets.ja.sha256 still holds the digest of the embedded font
        // and no longer matches the file.
        assets.ja.resource = tampered;

        // Created before the bootstrap, so that the lines it logs are captured.
        const LogCapture log;
        StartupDigests digests(resources(assets), {});
        const ResolvedFontSet set = bootstrapFonts(assets);
        // The bootstrap took the bytes the worker had read and hashed.
        for (const QString& path : resources(assets))
            QVERIFY(!digests.takeContent(path));
        QVERIFY(isFontSetUsable(set));
        QCOMPARE(set.jaSource, JapaneseFontSource::ResourceRescue);
        QCOMPARE(set.primaryStage, QString("sha256"));
        // The set reports the digest of the font in use, not that of the rejected one.
        QCOMPARE(set.jaSha256, assets.jaRescue.sha256);
        QVERIFY(log.lines().contains("font-load-failed language=ja role=primary stage=sha256 code=FONT-SHA-001"));
        QVERIFY(log.lines().contains("font-fallback-selected language=ja from=primary to=rescue reason=sha256"));
        QVERIFY(log.lines().filter("font-integrity-ok language=ja role=primary").isEmpty());
    }

    void missingFileFromTheWorkerIsAParseFailure()
    {
        FontAssets assets = embeddedFontAssets();
        assets.ko.resource = m_dir.filePath("missing-kr.ttf");
        const LogCapture log;
        StartupDigests digests(resources(assets), {});
        const ResolvedFontSet set = bootstrapFonts(assets);
        // resources() lists a rescue font for Japanese only; a lost Korean font ends in a fatal
        // code instead of a fallback.
        QVERIFY(!isFontSetUsable(set));
        QCOMPARE(set.fatalCode, QString("FONT-LOAD-001"));
        QVERIFY(set.koSha256.isEmpty());
        // A file that did not open has no digest to compare, so the log names the registration
        // stage and not sha256.
        QVERIFY(log.lines().contains("font-load-failed language=ko role=primary stage=qt-register code=FONT-PARSE-001"));
        QVERIFY(log.lines().contains("font-policy-fatal code=FONT-LOAD-001"));
    }

    void snapshotReportsTheDigestsOfTheFiles()
    {
        // What main() creates: the embedded fonts and this process's own file.
        const StartupDigests digests;
        const ResolvedFontSet set = bootstrapResourceFonts();
        QVERIFY(isFontSetUsable(set));
        const QStringList lines = fontDiagnosticLines(set);
        const QString program = QCoreApplication::applicationFilePath();
        // The spaces on both sides pin the whole field, so a longer value cannot match by its
        // beginning.
        QVERIFY2(lines.at(0).contains(" exeSha256=" + referenceDigest(program) + " "), qPrintable(lines.at(0)));
        const FontAssets assets = embeddedFontAssets();
        // The lines are addressed by position: Korean at index 6, English at 7, Japanese at 8. A
        // line added before them shifts these numbers.
        QVERIFY(lines.at(6).contains(" sha256=" + referenceDigest(assets.ko.resource) + " "));
        QVERIFY(lines.at(7).contains(" sha256=" + referenceDigest(assets.en.resource) + " "));
        QVERIFY(lines.at(8).contains(" sha256=" + referenceDigest(assets.ja.resource) + " "));
    }

    // SHA-256 appends one marker byte and an eight-byte length. 55 + 9 = 64 just fills a block,
    // while 56 + 9 = 65 needs a second one; 119 and 120 repeat that edge one block later.
    void digestsMatchTheReference_data()
    {
        QTest::addColumn<int>("size");
        // Around the 64-byte block, the 56 bytes after which the length no
        // longer fits the last block, and over more than one read of a file.
        for (const int size : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 4096, (1 << 20) + 77})
            QTest::addRow("%d bytes", size) << size;
    }

    void digestsMatchTheReference()
    {
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        // A fixed pattern, the same in each run: 7, 138, then 269 & 0xff = 13. As 131 is odd, all
        // 256 byte values occur before it repeats.
        for (int i = 0; i < size; ++i)
            data[i] = char((i * 131 + 7) & 0xff);
        const QString expected =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        QCOMPARE(sha256Hex(data), expected);

        const QString path = m_dir.filePath("digest-input");
        QFile file(path);
        // The rows share one path, so nothing of an earlier row may remain.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(data), qint64(size));
        // Closing writes out what QFile still buffers; the hash below reads the file through its
        // path.
        file.close();
        QCOMPARE(sha256HexOfFile(path), std::optional<QString>(expected));
    }

    // The destructor has to interrupt the worker, not wait for the end of the file.
    void destroyingStopsAWorkerMidFile()
    {
        // Sparse, so it costs no disk, yet hashing it whole takes seconds.
        const QString big = m_dir.filePath("big");
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The cast comes before the shift because 4 << 30 is 4294967296, too large for a 32-bit
        // int.
        QVERIFY(file.resize(qint64(4) << 30));
        file.close();
        QElapsedTimer took;
        took.start();
        {
            const StartupDigests digests({}, {big});
            // Gives the worker time to get into the file; without the pause the object might be
            // destroyed before hashing has begun.
            QTest::qWait(20);
        }
        // The limit covers the pause above and the destructor.
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!StartupDigests::instance());
        QFile::remove(big);
    }

    void programLogsTheDigestsAndItsTimes()
    {
        TestEnvironment env;
        ProgramRunner program(env);
        QVERIFY(program.start());
        const QString timing = program.waitForLogLine(
            QRegularExpression("startup-timing mainPageFirstFrameMs=\\d+ fontsMs=\\d+ snapshotMs=\\d+$"), 20000);
        QVERIFY2(!timing.isEmpty(), qPrintable(program.logLines().join('\n')));
        QVERIFY(timing.contains("[DEBUG] default: "));
        // Read after the timing line has arrived, so what was logged before it is included.
        const QStringList lines = program.logLines();
        // value(0) gives an empty string when no line matches, so the check below fails with a
        // message where at(0) would assert.
        const QString env0 = lines.filter(" font-env ").value(0);
        QVERIFY2(env0.contains(" exeSha256=" + referenceDigest(QStringLiteral(MAVO_PROGRAM_PATH)) + " "),
                 qPrintable(env0));
        const FontAssets assets = embeddedFontAssets();
        // Exactly one line: a second would mean that the font was checked twice.
        QCOMPARE(lines.filter("font-integrity-ok language=ko role=primary sha256=" + assets.ko.sha256).size(), 1);
        QCOMPARE(lines.filter(QRegularExpression("font-asset language=ja role=selected .* sha256=" + assets.ja.sha256))
                     .size(),
                 1);
        // The timing line follows everything start-up logs before the main page.
        QVERIFY(lines.indexOf(timing) > lines.indexOf(lines.filter("translation-load").value(0)));
        QVERIFY(program.terminate());
        QCOMPARE(program.exitCode(), 0);
        // The workers start before the application object; Qt must still
        // take the thread of main() for its main thread.
        QVERIFY(!program.standardError().contains("not created in the main() thread"));
    }

private:
    // Shared by all tests, so each uses file names of its own. The folder goes when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestStartupDigests)
#include "tst_startupdigests.moc"
