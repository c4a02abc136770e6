/*
 * Checks how a RuntimeEnvironment is turned into a RuntimeSupportVerdict and how such an
 * environment is read from an os-release file. The table tests build environments by hand, through
 * linuxEnv or windowsEnvironment, so the rules can be tried for systems other than the one running
 * them. The fixture test goes the whole way: it points detection at a file through an environment
 * variable, detects, and hands the result to evaluateRuntimeSupport. Smaller tests pin the exact
 * window and log texts, the architecture names, the LTS list and the os-release parser.
 */
#include "shell/OsRelease.h"
#include "shell/RuntimeSupport.h"

#include <QFile>
#include <QTest>

using namespace mavo::app;

namespace {

// The display name stays "Ubuntu" whatever family is passed, so the debian rows also show that the
// verdict goes by osFamily and not by osName.
RuntimeEnvironment linuxEnv(const QString& family, const QString& version, const QString& arch = "x86_64")
{
    RuntimeEnvironment env;
    env.kind = RuntimeEnvironment::Kind::Linux;
    env.osFamily = family;
    env.osName = "Ubuntu";
    env.osVersion = version;
    env.architecture = arch;
    return env;
}

// The folder macro must expand to a string literal, because it is joined to "/" at compile time.
QString fixture(const QString& name)
{
    return QStringLiteral(MAVO_TEST_FIXTURES_DIR "/") + name;
}

} // namespace

// Lets the environment travel through the test table as a column. The macro specializes a Qt
// template, so it has to stand at global scope and ahead of the first addColumn or QFETCH that
// uses the type.
Q_DECLARE_METATYPE(mavo::app::RuntimeEnvironment)

class TestRuntimeSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row ends in one of three ways: allowed without a warning ("supported"), allowed with one
    // ("best-effort"), or refused. For a refusal the outcome column holds the reason code, which
    // verdictRules also looks up as text.
    void verdictRules_data()
    {
        QTest::addColumn<RuntimeEnvironment>("env");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("platform");

        QTest::newRow("ubuntu 24.04") << linuxEnv("ubuntu", "24.04") << true << false << "supported" << "ubuntu";
        QTest::newRow("ubuntu 22.04") << linuxEnv("ubuntu", "22.04") << true << false << "supported" << "ubuntu";
        QTest::newRow("ubuntu 26.04") << linuxEnv("ubuntu", "26.04") << true << false << "supported" << "ubuntu";
        // 23.10 lies above the 22.04 minimum but is not on the LTS list, so it runs with a
        // warning.
        QTest::newRow("ubuntu 23.10") << linuxEnv("ubuntu", "23.10") << true << true << "best-effort" << "ubuntu";
        // The third part keeps "22.04.3" from matching the list entry "22.04", while as a number
        // it still reaches the minimum; the result is a warning, not a refusal.
        QTest::newRow("ubuntu 22.04.3") << linuxEnv("ubuntu", "22.04.3") << true << true << "best-effort" << "ubuntu";
        QTest::newRow("ubuntu 22.10") << linuxEnv("ubuntu", "22.10") << true << true << "best-effort" << "ubuntu";
        QTest::newRow("ubuntu 21.10") << linuxEnv("ubuntu", "21.10") << false << false << "os-version" << "ubuntu";
        // Pins the lower bound in the second part: 22 equals 22, then 3 is less than 4, so the
        // version is refused.
        QTest::newRow("ubuntu 22.03") << linuxEnv("ubuntu", "22.03") << false << false << "os-version" << "ubuntu";
        // From here to "empty part" the versions do not read as two non-negative numbers. They are
        // refused as os-version and do not slip through as best-effort.
        QTest::newRow("code name") << linuxEnv("ubuntu", "noble") << false << false << "os-version" << "ubuntu";
        QTest::newRow("empty version") << linuxEnv("ubuntu", "") << false << false << "os-version" << "ubuntu";
        QTest::newRow("one part") << linuxEnv("ubuntu", "24") << false << false << "os-version" << "ubuntu";
        QTest::newRow("negative") << linuxEnv("ubuntu", "-24.04") << false << false << "os-version" << "ubuntu";
        QTest::newRow("empty part") << linuxEnv("ubuntu", "24.") << false << false << "os-version" << "ubuntu";
        // The family is compared with its case: "Ubuntu" is not "ubuntu", and the platform then
        // becomes "unknown" too.
        QTest::newRow("capital Ubuntu") << linuxEnv("Ubuntu", "24.04") << false << false << "os-family" << "unknown";
        QTest::newRow("debian") << linuxEnv("debian", "12") << false << false << "os-family" << "unknown";
        QTest::newRow("ubuntu arm64") << linuxEnv("ubuntu", "24.04", "arm64") << false << false << "architecture"
                                      << "ubuntu";
        // Both the family and the architecture are wrong here, and the reason is "architecture".
        // This fixes the order of the checks: the processor is judged ahead of the family.
        QTest::newRow("debian x86") << linuxEnv("debian", "12", "x86") << false << false << "architecture"
                                    << "unknown";

        // The other fields would earn "supported", so this row shows that a failed detection
        // outweighs them and also turns the platform into "unknown".
        RuntimeEnvironment failed = linuxEnv("ubuntu", "24.04");
        failed.detectionFailed = true;
        failed.detectionDetail = "os-release-unreadable";
        QTest::newRow("detection failed") << failed << false << false << "detection-error" << "unknown";

        // Windows 11 still reports major version 10, so the build number has to tell it from
        // Windows 10: 22631 passes, 19045 below does not.
        QTest::newRow("windows 11") << windowsEnvironment(10, 0, 22631, "x86_64") << true << false << "supported"
                                    << "windows";
        // With a major version of 11 the build no longer counts; even build 100 is accepted.
        QTest::newRow("windows major 11") << windowsEnvironment(11, 0, 100, "x86_64") << true << false
                                          << "supported" << "windows";
        QTest::newRow("windows 10") << windowsEnvironment(10, 0, 19045, "x86_64") << false << false << "os-version"
                                    << "windows";
        QTest::newRow("windows 8.1") << windowsEnvironment(6, 3, 9600, "x86_64") << false << false << "os-version"
                                     << "windows";
        QTest::newRow("windows 11 arm64") << windowsEnvironment(10, 0, 22631, "arm64") << false << false
                                          << "architecture" << "windows";
        // The kind is left at its default. The architecture is filled in so that the refusal comes
        // from the kind and not from the earlier architecture check.
        RuntimeEnvironment unknownKind;
        unknownKind.architecture = "x86_64";
        QTest::newRow("unknown kind") << unknownKind << false << false << "os-family" << "unknown";
    }

    void verdictRules()
    {
        QFETCH(RuntimeEnvironment, env);
        QFETCH(bool, allowed);
        QFETCH(bool, warning);
        QFETCH(QString, outcome);
        QFETCH(QString, platform);
        const RuntimeSupportVerdict verdict = evaluateRuntimeSupport(env);
        QCOMPARE(verdict.allowed, allowed);
        QCOMPARE(verdict.showWarning, warning);
        QCOMPARE(verdict.outcome, outcome);
        QCOMPARE(verdict.platform, platform);
        // Just the start of the log line is compared, for example "best-effort platform=ubuntu" or
        // "unsupported reason=os-family platform=unknown". The rest of the line is pinned by
        // verdictTexts.
        QVERIFY2(verdict.logLine.startsWith(outcome == "supported" || outcome == "best-effort"
                                                ? outcome + " platform=" + platform
                                                : "unsupported reason=" + outcome + " platform=" + platform),
                 qPrintable(verdict.logLine));
        // The window's texts follow the two flags: a refusal can merely be acknowledged, a warning
        // can be continued past, and full support leaves the message empty so there is nothing to
        // show.
        if (!allowed) {
            QCOMPARE(verdict.title, QString("Unsupported runtime environment"));
            QCOMPARE(verdict.confirmLabel, QString("OK"));
            QVERIFY(verdict.message.contains("\nReason: " + unsupportedReasonText(outcome) + "\n"));
        } else if (warning) {
            QCOMPARE(verdict.title, QString("Not a recommended runtime environment"));
            QCOMPARE(verdict.confirmLabel, QString("Continue"));
        } else {
            QVERIFY(verdict.message.isEmpty());
        }
    }

    void verdictTexts()
    {
        const RuntimeSupportVerdict win10 = evaluateRuntimeSupport(windowsEnvironment(10, 0, 19045, "x86_64"));
        // The doubled 10 is intended: the name "Windows 10" is followed by the version "10 (build
        // 19045)".
        QVERIFY(win10.message.contains("Current environment: Windows 10 10 (build 19045) / x86_64\n"));
        QCOMPARE(win10.logLine, QString("unsupported reason=os-version platform=windows os=Windows 10 "
                                        "version=10 (build 19045) arch=x86_64 detail="));

        // Major 10 with build 22631 is shown as version 11, so the user reads the product's
        // version and not the one the system reports.
        const RuntimeSupportVerdict win11 = evaluateRuntimeSupport(windowsEnvironment(10, 0, 22631, "x86_64"));
        QCOMPARE(win11.logLine,
                 QString("supported platform=windows os=Windows 11 version=11 (build 22631) arch=x86_64"));
        QCOMPARE(windowsEnvironment(6, 3, 9600, "x86_64").osVersion, QString("6.3 (build 9600)"));

        const RuntimeSupportVerdict mantic = evaluateRuntimeSupport(linuxEnv("ubuntu", "23.10"));
        QVERIFY(mantic.message.contains("Your Ubuntu version (23.10) is not an LTS release."));
        QCOMPARE(mantic.logLine, QString("best-effort platform=ubuntu os=Ubuntu version=23.10 arch=x86_64"));

        // Empty fields read "unknown" in the window but stay empty in the log.
        RuntimeEnvironment blank;
        // An unlisted family with an accepted architecture, so the refusal is for the family. Name
        // and version stay unset to show how blanks are printed.
        blank.kind = RuntimeEnvironment::Kind::Linux;
        blank.osFamily = "plan9";
        blank.architecture = "x86_64";
        const RuntimeSupportVerdict refused = evaluateRuntimeSupport(blank);
        QVERIFY(refused.message.contains("Current environment: unknown unknown / x86_64\n"));
        QCOMPARE(refused.logLine,
                 QString("unsupported reason=os-family platform=unknown os= version= arch=x86_64 detail="));
        QVERIFY(refused.message.startsWith("MAVO Camera Manager can run only in the following environments.\n\n"
                                           "Windows 11 or later / x64(amd64)\n"));
        QVERIFY(refused.message.endsWith("The application will now exit."));
        // An unlisted reason code gives an empty text.
        QCOMPARE(unsupportedReasonText("no-such-reason"), QString());
    }

    // Names are trimmed and lower-cased before the aliases are applied, so "AMD64 " ends as
    // "x86_64". A name without an alias passes through in that cleaned form, as " RISCV64" becomes
    // "riscv64", and an empty one becomes "unknown".
    void normalizesArchitectures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("AMD64 blank") << "AMD64 " << "x86_64";
        QTest::newRow("x64") << "x64" << "x86_64";
        QTest::newRow("x86_64") << "x86_64" << "x86_64";
        QTest::newRow("i686") << "i686" << "x86";
        QTest::newRow("i386") << "i386" << "x86";
        QTest::newRow("aarch64") << "aarch64" << "arm64";
        QTest::newRow("ARM64") << "ARM64" << "arm64";
        QTest::newRow("empty") << "" << "unknown";
        QTest::newRow("riscv64") << " RISCV64" << "riscv64";
    }

    void normalizesArchitectures()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(normalizeCpuArchitecture(name), expected);
    }

    // The list is matched as exact text: a point release or a leading blank is enough to miss it.
    // 20.04 is absent although it was an LTS release, which agrees with the 22.04 minimum.
    void ltsList()
    {
        QVERIFY(isUbuntuLtsRelease("24.04"));
        QVERIFY(!isUbuntuLtsRelease("24.04.1"));
        QVERIFY(!isUbuntuLtsRelease(" 24.04"));
        QVERIFY(!isUbuntuLtsRelease("20.04"));
    }

    void detectsFromOsReleaseFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("ubuntu 24.04") << "os-release-ubuntu-24.04" << "ubuntu" << "24.04" << "supported";
        QTest::newRow("ubuntu 23.10") << "os-release-ubuntu-23.10" << "ubuntu" << "23.10" << "best-effort";
        QTest::newRow("ubuntu 22.04.3") << "os-release-ubuntu-22.04.3" << "ubuntu" << "22.04.3" << "best-effort";
        QTest::newRow("ubuntu 21.10") << "os-release-ubuntu-21.10" << "ubuntu" << "21.10" << "os-version";
        QTest::newRow("code name") << "os-release-ubuntu-codename" << "ubuntu" << "noble" << "os-version";
        QTest::newRow("debian 12") << "os-release-debian-12" << "debian" << "12" << "os-family";
        // A file without an ID and a file that does not exist both count as failed detection, with
        // family and version left empty, and not as an unsupported family.
        QTest::newRow("no ID") << "os-release-without-id" << "" << "" << "detection-error";
        QTest::newRow("missing file") << "no-such-os-release" << "" << "" << "detection-error";
    }

    void detectsFromOsReleaseFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, family);
        QFETCH(QString, version);
        QFETCH(QString, outcome);
        // The variable is set just around the detection and cleared before the first comparison,
        // because a failing QCOMPARE returns from the function and would leave it set for the
        // following rows.
        qputenv("MAVO_OS_RELEASE_FILE", fixture(file).toLocal8Bit());
        const RuntimeEnvironment env = detectRuntimeEnvironment();
        qunsetenv("MAVO_OS_RELEASE_FILE");
        QCOMPARE(env.kind, RuntimeEnvironment::Kind::Linux);
        QCOMPARE(env.osFamily, family);
        QCOMPARE(env.osVersion, version);
        QCOMPARE(env.architecture, nativeCpuArchitecture());
        // The build machine is x86-64; the verdict on the file is what matters here.
        RuntimeEnvironment onX64 = env;
        // The architecture is judged ahead of family and version, so on another processor the rows
        // would otherwise end in "architecture".
        onX64.architecture = "x86_64";
        const RuntimeSupportVerdict verdict = evaluateRuntimeSupport(onX64);
        QCOMPARE(verdict.outcome, outcome);
        if (outcome == "detection-error")
            QVERIFY2(verdict.logLine.contains("detail=os-release-"), qPrintable(verdict.logLine));
    }

    // Three of the seven lines yield a field. Double quotes allow escaped quotes inside, single
    // quotes are stripped, and a comment, a line without "=", an empty key and a key with blanks
    // are dropped without spoiling the lines around them.
    void parsesOsReleaseQuoting()
    {
        const auto fields = parseOsRelease("# comment\nNAME=\"Ubuntu \\\"Noble\\\"\"\nVERSION_ID='24.04'\n"
                                           "ID=ubuntu\nbroken line\n=novalue\nKEY WITH SPACE=x\n");
        QCOMPARE(fields.value("NAME"), QString("Ubuntu \"Noble\""));
        QCOMPARE(fields.value("VERSION_ID"), QString("24.04"));
        QCOMPARE(fields.value("ID"), QString("ubuntu"));
        QCOMPARE(fields.size(), 3);
    }
};

// These tests need no window, so this main creates a plain core application and they run without a
// display.
QTEST_GUILESS_MAIN(TestRuntimeSupport)
#include "tst_runtimesupport.moc"
