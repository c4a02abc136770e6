#pragma once

#include "registry/CameraRegistry.h"
#include "settings/LocalSettingsStore.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QStringList>

#include <memory>

// An isolated settings home for registry and layout tests: the store writes
// its INI file and settings.json into a fresh temporary folder.
class SettingsHome
{
public:
    SettingsHome()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("MAVO"));
        QCoreApplication::setApplicationName(QStringLiteral("CameraManager"));
        m_env.applyToCurrentProcess();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_env.settingsDir());
    }

    TestEnvironment& env() { return m_env; }
    QString settingsJsonPath() const
    {
        return QDir(m_env.configHome()).filePath(QStringLiteral("MAVO/CameraManager/settings.json"));
    }
    QByteArray storedFiles() const
    {
        QByteArray all;
        for (const QString& path : {settingsJsonPath(),
                                    QDir(m_env.settingsDir()).filePath(QStringLiteral("MAVO/CameraManager.ini"))}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                all += path.toUtf8() + '\n' + file.readAll();
        }
        return all;
    }

private:
    TestEnvironment m_env;
};

// Records the names of signals in the order they arrive.
class SignalLog : public QObject
{
public:
    QStringList events;
    template <typename Sender, typename Signal>
    void watch(Sender* sender, Signal signal, const QString& name)
    {
        connect(sender, signal, this, [this, name] { events.append(name); });
    }
};

// A registry over a store in a fresh settings home, started from a stored
// list of registrations the way the program starts.
class RegistryRig
{
protected:
    std::unique_ptr<SettingsHome> m_home;
    std::unique_ptr<mavo::app::LocalSettingsStore> m_store;
    std::unique_ptr<mavo::app::CameraRegistry> m_registry;

    void startWith(const QVariantList& stored)
    {
        stopRig();
        m_home = std::make_unique<SettingsHome>();
        if (!stored.isEmpty()) {
            mavo::app::LocalSettingsStore seed;
            seed.load();
            seed.setRegisteredCameras(stored);
        }
        m_store = std::make_unique<mavo::app::LocalSettingsStore>();
        m_store->load();
        m_registry = std::make_unique<mavo::app::CameraRegistry>(m_store.get());
        m_registry->loadFromSettings();
    }

    // The home goes last: it restores the environment the next one replaces.
    void stopRig()
    {
        m_registry.reset();
        m_store.reset();
        m_home.reset();
    }
};
