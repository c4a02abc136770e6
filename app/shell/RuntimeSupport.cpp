/*
 * Decides whether the program may run on this machine and words the answer for the user and the
 * log. detectRuntimeEnvironment gathers the facts from os-release and uname into a
 * RuntimeEnvironment; evaluateRuntimeSupport then works from that structure alone, so its rules
 * can be tried with made-up environments. It picks one of three builders, supported, bestEffort or
 * unsupported, which fill in the verdict. Failed detection travels as a flag in the environment
 * and ends in a refusal.
 */
#include "shell/RuntimeSupport.h"

#include "shell/OsRelease.h"

#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

namespace mavo::app {

namespace {

const QString kRequirements = QStringLiteral(
    "Windows 11 or later / x64(amd64)\n"
    "Ubuntu Desktop LTS 22.04 / 24.04 / 26.04 / x86_64(amd64) (recommended / officially supported)\n"
    "Ubuntu 22.04+ non-LTS is best-effort (not officially supported)");

QString orUnknown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("unknown") : value;
}

// Copies the facts that each verdict reports. The verdict still has allowed at its default of
// false, so a builder has to grant permission explicitly.
RuntimeSupportVerdict baseVerdict(const RuntimeEnvironment& env)
{
    RuntimeSupportVerdict verdict;
    verdict.osName = env.osName;
    verdict.osVersion = env.osVersion;
    verdict.architecture = env.architecture;
    return verdict;
}

RuntimeSupportVerdict supported(const RuntimeEnvironment& env, const QString& platform)
{
    RuntimeSupportVerdict verdict = baseVerdict(env);
    verdict.allowed = true;
    verdict.platform = platform;
    verdict.outcome = QStringLiteral("supported");
    // The values go in through one arg() call, which replaces all the markers in a single pass; a
    // percent sign inside an OS name is therefore not taken for a marker.
    verdict.logLine = QStringLiteral("supported platform=%1 os=%2 version=%3 arch=%4")
                          .arg(platform, env.osName, env.osVersion, env.architecture);
    return verdict;
}

RuntimeSupportVerdict bestEffort(const RuntimeEnvironment& env)
{
    RuntimeSupportVerdict verdict = baseVerdict(env);
    verdict.allowed = true;
    verdict.showWarning = true;
    verdict.platform = QStringLiteral("ubuntu");
    verdict.outcome = QStringLiteral("best-effort");
    verdict.title = QStringLiteral("Not a recommended runtime environment");
    verdict.confirmLabel = QStringLiteral("Continue");
    verdict.message =
        QStringLiteral("Only Ubuntu Desktop LTS (22.04 / 24.04 / 26.04) is recommended and officially supported.\n\n"
                       "Your Ubuntu version (%1) is not an LTS release. It may run on a best-effort basis but is not "
                       "an officially supported target.\n\nYou can continue.")
            .arg(orUnknown(env.osVersion));
    verdict.logLine = QStringLiteral("best-effort platform=ubuntu os=%1 version=%2 arch=%3")
                          .arg(env.osName, env.osVersion, env.architecture);
    return verdict;
}

// The reason code serves twice: as the outcome and as the key to the sentence shown to the user.
// The message replaces empty facts with "unknown", while the log line keeps them as they were
// found.
RuntimeSupportVerdict unsupported(const RuntimeEnvironment& env, const QString& reason, const QString& platform)
{
    RuntimeSupportVerdict verdict = baseVerdict(env);
    verdict.platform = platform;
    verdict.outcome = reason;
    verdict.title = QStringLiteral("Unsupported runtime environment");
    verdict.confirmLabel = QStringLiteral("OK");
    const QString current = QStringLiteral("%1 %2 / %3")
                                .arg(orUnknown(env.osName), orUnknown(env.osVersion), orUnknown(env.architecture));
    verdict.message = QStringLiteral("MAVO Camera Manager can run only in the following environments.\n\n%1\n\n"
                                     "Current environment: %2\nReason: %3\nThe application will now exit.")
                          .arg(kRequirements, current, unsupportedReasonText(reason));
    verdict.logLine = QStringLiteral("unsupported reason=%1 platform=%2 os=%3 version=%4 arch=%5 detail=%6")
                          .arg(reason, platform, env.osName, env.osVersion, env.architecture, env.detectionDetail);
    return verdict;
}

// A base-10 integer of 0 or more, digits only.
bool parseReleaseNumber(const QString& text, int* value)
{
    // toInt alone would also accept a sign or surrounding spaces, so the characters are checked
    // first: "04" gives 4, but "+4" and "4-beta" are refused.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Digits alone can still be too large for an int; toInt reports that through ok.
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

// Maps the spellings of one architecture to a single name, so that evaluateRuntimeSupport can
// compare with "x86_64" alone: " AMD64 " becomes x86_64. A name not listed here comes back trimmed
// and in lower case, which lets a refusal show what was found.
QString normalizeCpuArchitecture(const QString& name)
{
    const QString arch = name.trimmed().toLower();
    if (arch == QLatin1String("amd64") || arch == QLatin1String("x64") || arch == QLatin1String("x86_64"))
        return QStringLiteral("x86_64");
    if (arch == QLatin1String("x86") || arch == QLatin1String("i386") || arch == QLatin1String("i686")
        || arch == QLatin1String("i586"))
        return QStringLiteral("x86");
    if (arch == QLatin1String("arm64") || arch == QLatin1String("aarch64"))
        return QStringLiteral("arm64");
    if (arch.isEmpty())
        return QStringLiteral("unknown");
    return arch;
}

QString nativeCpuArchitecture()
{
    // The kernel's machine name is the machine's, not this process's: a
    // 32-bit build on a 64-bit kernel still sees x86_64.
    struct utsname names {};
    if (uname(&names) == 0 && names.machine[0] != '\0')
        return normalizeCpuArchitecture(QString::fromLatin1(names.machine));
    // Reached when uname fails or leaves the machine name empty; Qt's own answer then takes its
    // place.
    return normalizeCpuArchitecture(QSysInfo::currentCpuArchitecture());
}

// The match is on the exact text, so "22.04" is in the list and "22.04.1" is not. The same
// releases are spelled out in kRequirements, in the bestEffort message and in
// unsupportedReasonText, so a change to the list has to be made there as well.
bool isUbuntuLtsRelease(const QString& version)
{
    static const QStringList releases{QStringLiteral("22.04"), QStringLiteral("24.04"), QStringLiteral("26.04")};
    return releases.contains(version, Qt::CaseSensitive);
}

// Covers the codes that evaluateRuntimeSupport passes to unsupported. A new code needs a sentence
// here, or the message ends up with an empty reason.
QString unsupportedReasonText(const QString& reasonCode)
{
    if (reasonCode == QLatin1String("os-family"))
        return QStringLiteral("Only Ubuntu Desktop LTS (22.04 / 24.04 / 26.04) is recommended and officially "
                              "supported. The current operating system is not officially supported.");
    if (reasonCode == QLatin1String("os-version"))
        return QStringLiteral("Windows 11 or later, or Ubuntu Desktop 22.04 or later, is required. Recommended / "
                              "officially supported: Ubuntu Desktop LTS (22.04 / 24.04 / 26.04).");
    if (reasonCode == QLatin1String("architecture"))
        return QStringLiteral("Only the x64/amd64 architecture is supported. ARM64 and 32-bit x86 are not supported.");
    if (reasonCode == QLatin1String("detection-error"))
        return QStringLiteral("The operating system or architecture could not be determined, so the app cannot run.");
    return {};
}

RuntimeSupportVerdict evaluateRuntimeSupport(const RuntimeEnvironment& env)
{
    using Kind = RuntimeEnvironment::Kind;
    // Tested first, because after a failed detection the other fields may be unfilled and would
    // give a misleading reason.
    if (env.detectionFailed)
        return unsupported(env, QStringLiteral("detection-error"), QStringLiteral("unknown"));
    // Comes before the system rules, so a 32-bit Windows 10 is refused for its architecture and
    // not for its version.
    if (env.architecture != QLatin1String("x86_64")) {
        QString platform = QStringLiteral("unknown");
        if (env.kind == Kind::Windows)
            platform = QStringLiteral("windows");
        else if (env.osFamily == QLatin1String("ubuntu"))
            platform = QStringLiteral("ubuntu");
        return unsupported(env, QStringLiteral("architecture"), platform);
    }
    if (env.kind == Kind::Windows) {
        // Windows 11 still reports major version 10, so the build number decides: 10 with build
        // 22631 passes, 10 with build 19045 does not.
        if (env.majorVersion >= 11 || env.buildNumber >= 22000)
            return supported(env, QStringLiteral("windows"));
        return unsupported(env, QStringLiteral("os-version"), QStringLiteral("windows"));
    }
    if (env.kind == Kind::Linux) {
        // The family is the ID field alone, so a distribution derived from Ubuntu that has its own
        // ID is refused here.
        if (env.osFamily != QLatin1String("ubuntu"))
            return unsupported(env, QStringLiteral("os-family"), QStringLiteral("unknown"));
        // Empty parts are kept so that "22." yields an empty minor part, which parseReleaseNumber
        // refuses. Parts after the second are not examined.
        const QStringList parts = env.osVersion.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        int major = 0;
        int minor = 0;
        if (parts.size() < 2 || !parseReleaseNumber(parts.at(0), &major) || !parseReleaseNumber(parts.at(1), &minor))
            return unsupported(env, QStringLiteral("os-version"), QStringLiteral("ubuntu"));
        // The minor part is compared as a number: "22.04" gives 22 and 4 and passes, "21.10" fails
        // on the major part. "22.10" passes too, is not in the LTS list and so ends as
        // best-effort.
        if (major < 22 || (major == 22 && minor < 4))
            return unsupported(env, QStringLiteral("os-version"), QStringLiteral("ubuntu"));
        if (isUbuntuLtsRelease(env.osVersion))
            return supported(env, QStringLiteral("ubuntu"));
        return bestEffort(env);
    }
    // Only an environment whose kind is still Unknown gets this far.
    return unsupported(env, QStringLiteral("os-family"), QStringLiteral("unknown"));
}

RuntimeEnvironment windowsEnvironment(int major, int minor, int build, const QString& architecture)
{
    RuntimeEnvironment env;
    env.kind = RuntimeEnvironment::Kind::Windows;
    env.osFamily = QStringLiteral("windows");
    // Taken over as given, unlike on the Linux side, so the caller must pass a normalised name:
    // "AMD64" would be refused by evaluateRuntimeSupport.
    env.architecture = architecture;
    env.majorVersion = major;
    env.minorVersion = minor;
    env.buildNumber = build;
    // The same test as in evaluateRuntimeSupport, so the name shown agrees with the verdict. For
    // 10, 0, 22631 the text is "11 (build 22631)", while majorVersion stays 10.
    if (build >= 22000 || major >= 11) {
        env.osName = QStringLiteral("Windows 11");
        env.osVersion = QStringLiteral("11 (build %1)").arg(build);
    } else if (major == 10) {
        env.osName = QStringLiteral("Windows 10");
        env.osVersion = QStringLiteral("10 (build %1)").arg(build);
    } else {
        env.osName = QStringLiteral("Windows");
        env.osVersion = QStringLiteral("%1.%2 (build %3)").arg(major).arg(minor).arg(build);
    }
    return env;
}

RuntimeEnvironment linuxEnvironmentFromOsRelease(const QHash<QString, QString>& osRelease, bool readable,
                                                 const QString& path, const QString& machine)
{
    RuntimeEnvironment env;
    env.kind = RuntimeEnvironment::Kind::Linux;
    // Set before the early returns, so that a failed detection still reports the architecture.
    env.architecture = normalizeCpuArchitecture(machine);
    if (!readable) {
        env.detectionFailed = true;
        env.detectionDetail = QStringLiteral("os-release-unreadable path=%1").arg(path);
        return env;
    }
    // In lower case because the later comparison with "ubuntu" is exact. Without an ID no rule can
    // be applied, hence the detection failure below.
    env.osFamily = osRelease.value(QStringLiteral("ID")).trimmed().toLower();
    if (env.osFamily.isEmpty()) {
        env.detectionFailed = true;
        env.detectionDetail = QStringLiteral("os-release-without-id path=%1").arg(path);
        return env;
    }
    env.osName = osRelease.value(QStringLiteral("NAME")).trimmed();
    if (env.osName.isEmpty())
        env.osName = osRelease.value(QStringLiteral("PRETTY_NAME")).trimmed();
    env.osVersion = osRelease.value(QStringLiteral("VERSION_ID")).trimmed();
    // value() gives an empty string for a part that is not there, which converts to 0: "24.04"
    // becomes 24, 4 and 0. The Linux rules do not use these numbers; they parse osVersion again,
    // more strictly. A missing VERSION_ID is thus no detection failure but is refused later as
    // os-version.
    const QStringList parts = env.osVersion.split(QLatin1Char('.'));
    env.majorVersion = parts.value(0).toInt();
    env.minorVersion = parts.value(1).toInt();
    env.buildNumber = parts.value(2).toInt();
    return env;
}

RuntimeEnvironment detectRuntimeEnvironment()
{
    bool readable = false;
    QString path;
    const QHash<QString, QString> osRelease = readOsRelease(&readable, &path);
    struct utsname names {};
    const QString machine = uname(&names) == 0 ? QString::fromLatin1(names.machine) : QString();
    RuntimeEnvironment env = linuxEnvironmentFromOsRelease(osRelease, readable, path, machine);
    // An empty machine name was normalised to "unknown" above; nativeCpuArchitecture gets a second
    // chance with Qt's answer.
    if (machine.isEmpty())
        env.architecture = nativeCpuArchitecture();
    return env;
}

} // namespace mavo::app
