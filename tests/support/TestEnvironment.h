#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

// One isolated home for a test: HOME, the XDG folders, TMPDIR, the settings
// folder and GStreamer's registry all point into a fresh temporary folder, and
// the camera's address points at loopback, where nothing answers unless the
// test starts a simulator there.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString home() const;
    QString dataHome() const;    // XDG_DATA_HOME
    QString configHome() const;  // XDG_CONFIG_HOME
    QString runtimeDir() const;  // XDG_RUNTIME_DIR
    QString tempDir() const;     // TMPDIR
    QString settingsDir() const; // MAVO_TEST_SETTINGS_DIR
    // The program's data folder ("MAVO/CameraManager" in the data home).
    QString appDataDir() const;
    QString logDir() const;

    // Sets or overrides one variable for both the child processes and,
    // after applyToCurrentProcess(), this process.
    void set(const QString& name, const QString& value);
    void unset(const QString& name);

    QProcessEnvironment processEnvironment() const;

    // Puts the variables into this process; the destructor restores them.
    void applyToCurrentProcess();
    // The same, and this process then names itself as the program does, with
    // its settings in INI files in the settings folder (as start-up does
    // under MAVO_TEST_SETTINGS_DIR), for tests that host the services.
    void applyToCurrentProcessAsProgram();

private:
    void rememberOriginal(const QByteArray& key);

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_applied = false;
    QStringList m_touched;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
