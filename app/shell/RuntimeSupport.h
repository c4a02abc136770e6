#pragma once

#include <QHash>
#include <QString>

// The operating-system support check: a description of the machine and the
// verdict on it. Every text here is fixed English; none is translated.
namespace mavo::app {

struct RuntimeEnvironment
{
    enum class Kind { Windows, Linux, Unknown };

    Kind kind = Kind::Unknown;
    QString osFamily;
    QString osName;
    QString osVersion;
    qint32 majorVersion = 0;
    qint32 minorVersion = 0;
    qint32 buildNumber = 0;
    QString architecture;
    bool detectionFailed = false;
    QString detectionDetail;
};

struct RuntimeSupportVerdict
{
    bool allowed = false;
    bool showWarning = false;
    QString platform;
    QString osName;
    QString osVersion;
    QString architecture;
    QString outcome;
    QString title;
    QString message;
    QString confirmLabel;
    QString logLine;
};

// Describes this machine (os-release and uname on Linux).
RuntimeEnvironment detectRuntimeEnvironment();
RuntimeSupportVerdict evaluateRuntimeSupport(const RuntimeEnvironment& environment);

// The machine's own processor architecture, normalised.
QString nativeCpuArchitecture();
QString normalizeCpuArchitecture(const QString& name);
bool isUbuntuLtsRelease(const QString& version);
QString unsupportedReasonText(const QString& reasonCode);

// Linux detection from the fields of an os-release file and the machine name;
// `readable` false means no os-release file could be read at `path`.
RuntimeEnvironment linuxEnvironmentFromOsRelease(const QHash<QString, QString>& osRelease, bool readable,
                                                 const QString& path, const QString& machine);

// Windows naming of a version triple (used by Windows detection, kept for the rules).
RuntimeEnvironment windowsEnvironment(int major, int minor, int build, const QString& architecture);

} // namespace mavo::app
