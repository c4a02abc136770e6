/*
 * Builds a private environment for a test in two stages. The constructor creates folders below a
 * temporary directory and records the variables that point at them in m_env, a copy of the
 * system's environment; the process itself is not touched yet. Child processes can be started with
 * that copy, while applyToCurrentProcess() writes it into the running process. From then on set()
 * and unset() change both, and the first change of each variable saves its earlier value in
 * m_saved, from which the destructor restores it.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// The variables written into the process on apply even when the test never called set() or unset()
// for them.
const char* const kVariables[] = {
    "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
    "MAVO_TEST_SETTINGS_DIR", "GST_REGISTRY_1_0", "MAVO_OS_RELEASE_FILE",
    "MAVO_CAMERA_ADDRESS", "MAVO_CAMERA_HTTP_PORT", "MAVO_CAMERA_RTSP_PORT",
};

} // namespace

TestEnvironment::TestEnvironment()
    : m_env(QProcessEnvironment::systemEnvironment())
{
    if (!m_dir.isValid())
        return;
    const QDir root(m_dir.path());
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp", "settings", "gst"})
        root.mkpath(QString::fromLatin1(sub));
    // The XDG base directory rules want the runtime folder accessible to its owner alone, and
    // programs may complain about wider permissions.
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_env.insert("HOME", root.filePath("home"));
    m_env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    m_env.insert("XDG_DATA_HOME", root.filePath("data"));
    m_env.insert("XDG_CACHE_HOME", root.filePath("cache"));
    m_env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    m_env.insert("TMPDIR", root.filePath("tmp"));
    m_env.insert("MAVO_TEST_SETTINGS_DIR", root.filePath("settings"));
    m_env.insert("GST_REGISTRY_1_0", root.filePath("gst/registry.bin"));
    m_env.insert("MAVO_OS_RELEASE_FILE", QStringLiteral(MAVO_TEST_FIXTURES_DIR "/os-release-ubuntu-24.04"));
    // Port 1 on loopback refuses at once: a test that forgets to start a
    // simulator fails fast instead of reaching a real camera.
    m_env.insert("MAVO_CAMERA_ADDRESS", "127.0.0.1");
    m_env.insert("MAVO_CAMERA_HTTP_PORT", "1");
    m_env.insert("MAVO_CAMERA_RTSP_PORT", "1");
}

TestEnvironment::~TestEnvironment()
{
    if (!m_applied)
        return;
    for (const auto& [name, value] : m_saved) {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than left behind as an empty string.
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestEnvironment::home() const { return m_env.value("HOME"); }
QString TestEnvironment::dataHome() const { return m_env.value("XDG_DATA_HOME"); }
QString TestEnvironment::configHome() const { return m_env.value("XDG_CONFIG_HOME"); }
QString TestEnvironment::runtimeDir() const { return m_env.value("XDG_RUNTIME_DIR"); }
QString TestEnvironment::tempDir() const { return m_env.value("TMPDIR"); }
QString TestEnvironment::settingsDir() const { return m_env.value("MAVO_TEST_SETTINGS_DIR"); }
QString TestEnvironment::appDataDir() const { return QDir(dataHome()).filePath("MAVO/CameraManager"); }
QString TestEnvironment::logDir() const { return QDir(appDataDir()).filePath("logs"); }

void TestEnvironment::rememberOriginal(const QByteArray& key)
{
    // Only the first value counts. If X was "a" and the test sets "b" and then "c", the second
    // call finds X already saved, and the destructor puts "a" back.
    for (const auto& saved : m_saved) {
        if (saved.first == key)
            return;
    }
    m_saved.emplace_back(key, qEnvironmentVariableIsSet(key) ? std::optional(qgetenv(key)) : std::nullopt);
}

void TestEnvironment::set(const QString& name, const QString& value)
{
    m_env.insert(name, value);
    // Remembered even before applying, so that applyToCurrentProcess() also covers names outside
    // kVariables.
    if (!m_touched.contains(name))
        m_touched << name;
    if (m_applied) {
        const QByteArray key = name.toLocal8Bit();
        rememberOriginal(key);
        qputenv(key.constData(), value.toLocal8Bit());
    }
}

void TestEnvironment::unset(const QString& name)
{
    m_env.remove(name);
    if (!m_touched.contains(name))
        m_touched << name;
    if (m_applied) {
        const QByteArray key = name.toLocal8Bit();
        rememberOriginal(key);
        qunsetenv(key.constData());
    }
}

QProcessEnvironment TestEnvironment::processEnvironment() const { return m_env; }

void TestEnvironment::applyToCurrentProcess()
{
    if (m_applied)
        return;
    // Must be set before the loop below: set() and unset() reach the process and save the old
    // values only while this flag is true.
    m_applied = true;
    // Our own variables, and whatever the test set or unset before applying.
    QStringList names = m_touched;
    for (const char* name : kVariables) {
        if (!names.contains(QLatin1String(name)))
            names << QString::fromLatin1(name);
    }
    // Iterates over a copy, because set() and unset() append to m_touched. A name missing from
    // m_env was unset by the test or never existed, and is removed from the process too.
    for (const QString& name : names) {
        if (m_env.contains(name))
            set(name, m_env.value(name));
        else
            unset(name);
    }
}

void TestEnvironment::applyToCurrentProcessAsProgram()
{
    applyToCurrentProcess();
    QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
    QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // QSettings objects that already exist keep their path, so this has to run before the code
    // under test creates its own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir());
}
