/*
 * Gives settings tests a private home and a record of the store's signals. SettingsFixture
 * redirects the process to its TestEnvironment, after which tests can seed or inspect the INI
 * stores and settings.json directly. It has to be constructed before the store or any QSettings,
 * since those pick up their paths when created. SignalLog is then attached to a store, and take()
 * hands over the signals seen since the last call.
 */
#pragma once

#include "settings/LocalSettingsStore.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringList>

#include <memory>

// One isolated settings home per test: the INI store under the test's settings
// folder and settings.json under its configuration folder.
struct SettingsFixture
{
    // The environment goes first because settingsDir() and the JSON path belong to it.
    // QSettings::setPath affects only objects created afterwards.
    SettingsFixture()
    {
        env.applyToCurrentProcess();
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, env.settingsDir());
    }

    QString iniPath() const { return QDir(env.settingsDir()).filePath("MAVO/CameraManager.ini"); }
    QString jsonPath() const { return mavo::app::LocalSettingsStore::settingsJsonPath(); }

    // Returns a new object on each call. Destroying it writes pending changes to disk, so let it
    // go before reading the INI file itself.
    static std::unique_ptr<QSettings> current()
    {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("MAVO"), QStringLiteral("CameraManager"));
    }
    static std::unique_ptr<QSettings> legacy()
    {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("MAVO"), QStringLiteral("MAVO Camera Manager"));
    }

    // Takes raw bytes so that broken JSON can be written too. The folder is made first because
    // QFile does not create missing folders.
    void writeJsonBytes(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(jsonPath()).absolutePath());
        QFile f(jsonPath());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    void writeJson(const QJsonObject& object) const { writeJsonBytes(QJsonDocument(object).toJson()); }

    // A missing file and invalid JSON both come back as an empty object.
    QJsonObject readJson() const
    {
        QFile f(jsonPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    QStringList asideFiles() const
    {
        return QFileInfo(jsonPath()).dir().entryList({QStringLiteral("settings.json.corrupt-*")}, QDir::Files);
    }

    TestEnvironment env;
};

// Records the names of the store's signals in the order they arrive.
struct SignalLog
{
    explicit SignalLog(mavo::app::LocalSettingsStore* store)
    {
        using S = mavo::app::LocalSettingsStore;
        const auto track = [this, store](auto signal, const char* name) {
            // The connection is bound to the store but captures this log, so the log must stay at
            // its address for as long as the store can emit.
            QObject::connect(store, signal, store, [this, name] { names.append(QString::fromLatin1(name)); });
        };
        track(&S::languageChanged, "languageChanged");
        track(&S::recordingBasePathChanged, "recordingBasePathChanged");
        track(&S::recordingSlotBasePathsChanged, "recordingSlotBasePathsChanged");
        track(&S::recordingQualityPresetChanged, "recordingQualityPresetChanged");
        track(&S::recordingOutputProfileChanged, "recordingOutputProfileChanged");
        track(&S::recordingSlotPrefsChanged, "recordingSlotPrefsChanged");
        track(&S::layoutChanged, "layoutChanged");
        track(&S::selectionChanged, "selectionChanged");
        track(&S::camerasChanged, "camerasChanged");
        track(&S::leftPanelCollapsedChanged, "leftPanelCollapsedChanged");
        track(&S::lastRegisterPrefsChanged, "lastRegisterPrefsChanged");
        track(&S::statusChanged, "statusChanged");
        track(&S::pendingWifiRejoinChanged, "pendingWifiRejoinChanged");
    }
    QStringList take()
    {
        QStringList out = names;
        names.clear();
        return out;
    }
    QStringList names;
};
