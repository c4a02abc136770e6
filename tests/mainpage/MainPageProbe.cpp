/*
 * Gives QML tests a singleton, registered at application startup, that records file URLs and log
 * lines, reads persisted settings and alters devices, environment and translations. Log lines
 * travel from the warning guard's tap through captureTap() to the probe that g_probe points at,
 * which starts with startLogCapture(). g_probeMutex covers that pointer and the collected lines,
 * because messages can come from other threads. The destructor undoes the process-wide hooks the
 * probe has installed.
 */
#include "MainPageProbe.h"

#include "ContextMarkTranslator.h"

#include "QmlWarningGuard.h"
#include "TestDeviceProvider.h"
#include "settings/LocalSettingsStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>

namespace {

QMutex g_probeMutex;
QPointer<MainPageProbe> g_probe;

// Sees every message through the warning guard, which stays the runner's
// only message handler.
void captureTap(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Held across the append as well, so the destructor cannot finish while a line is being added.
    // The mutex is not recursive: code that runs under it must not log through this tap.
    QMutexLocker lock(&g_probeMutex);
    if (g_probe) {
        // A message without a category still gets the separator, so its line starts with ": ";
        // with category "qml" and text "ready" it is "qml: ready".
        const QString category = context.category ? QString::fromLatin1(context.category) : QString();
        g_probe->appendLogLine(category + QStringLiteral(": ") + message);
    }
}

void registerProbe()
{
    qmlRegisterSingletonType<MainPageProbe>("MainPageTest", 1, 0, "MainPageProbe",
                                            [](QQmlEngine* engine, QJSEngine*) -> QObject* {
                                                auto* probe = new MainPageProbe;
                                                probe->setEngine(engine);
                                                return probe;
                                            });
}

} // namespace

// Runs when the application object is constructed, so the import is known before an engine loads
// QML that names it.
Q_COREAPP_STARTUP_FUNCTION(registerProbe)

MainPageProbe::MainPageProbe(QObject* parent)
    : QObject(parent)
{
    // The slot is found by its name, so renaming open() means changing this string too.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

MainPageProbe::~MainPageProbe()
{
    // Unlike clearTextMarks(), this does not retranslate: the engine owns the singleton and may be
    // shutting down while it destroys it.
    if (m_marks)
        QCoreApplication::removeTranslator(m_marks.get());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QMutexLocker lock(&g_probeMutex);
    // Another probe may have taken over the capture since; its pointer and tap must then stay.
    if (g_probe == this) {
        g_probe = nullptr;
        QmlWarningGuard::setMessageTap(nullptr);
    }
}

void MainPageProbe::open(const QUrl& url)
{
    m_openedUrls.append(url);
    Q_EMIT openedUrlsChanged();
}

void MainPageProbe::clearOpenedUrls()
{
    m_openedUrls.clear();
    Q_EMIT openedUrlsChanged();
}

// Installed on top of whatever handles messages now, so the test log and the
// warning guard below it still see every line.
void MainPageProbe::startLogCapture()
{
    // Calling this again during a capture only empties the lines, so a test can count from a fresh
    // start.
    QMutexLocker lock(&g_probeMutex);
    m_logLines.clear();
    if (!m_capturing) {
        m_capturing = true;
        g_probe = this;
        QmlWarningGuard::setMessageTap(captureTap);
    }
}

// The caller must hold g_probeMutex, as captureTap() does; locking here too would deadlock.
void MainPageProbe::appendLogLine(const QString& line)
{
    m_logLines.append(line);
}

// Counts lines, not occurrences: a line holding the fragment twice adds one, and an empty fragment
// matches every line.
int MainPageProbe::countLogLines(const QString& fragment) const
{
    QMutexLocker lock(&g_probeMutex);
    int count = 0;
    for (const QString& line : m_logLines) {
        if (line.contains(fragment))
            ++count;
    }
    return count;
}

QVariant MainPageProbe::iniValue(const QString& key) const
{
    QSettings settings;
    // Picks up values that were written to storage elsewhere before the key is read.
    settings.sync();
    return settings.value(key);
}

QVariant MainPageProbe::settingsJsonValue(const QString& key) const
{
    QFile file(mavo::app::LocalSettingsStore::settingsJsonPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Looks at top-level keys only. An unreadable file, malformed JSON or an absent key all end in
    // an invalid QVariant.
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toVariant();
}

QString MainPageProbe::homePath() const
{
    return QDir::homePath();
}

QString MainPageProbe::moviesPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

bool MainPageProbe::folderExists(const QString& path) const
{
    return QDir(path).exists();
}

QStringList MainPageProbe::filesBelow(const QString& folder, const QString& suffix) const
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix))
            found.append(path);
    }
    // QDirIterator promises no order, so sorting makes results comparable between runs.
    found.sort();
    return found;
}

int MainPageProbe::plugTestCameras(const QString& configs)
{
    return TestDeviceProvider::addDevicesFromText(configs);
}

void MainPageProbe::unplugTestCameras()
{
    TestDeviceProvider::removeAllDevices();
}

void MainPageProbe::setEnvironmentValue(const QString& name, const QString& value)
{
    if (value.isEmpty())
        qunsetenv(name.toUtf8().constData());
    else
        qputenv(name.toUtf8().constData(), value.toUtf8());
}

bool MainPageProbe::storeWiredImageSettings(QObject* settingsStore, const QString& registeredCameraId,
                                            const QVariantMap& settings)
{
    auto* store = qobject_cast<mavo::app::LocalSettingsStore*>(settingsStore);
    if (!store || registeredCameraId.isEmpty())
        return false;
    store->setWiredImageSettingsFor(registeredCameraId, settings);
    return true;
}

void MainPageProbe::markTextsOfContext(const QString& context)
{
    // An earlier mark has to leave the translator list first, so two contexts are never marked
    // together.
    clearTextMarks();
    m_marks = std::make_unique<ContextMarkTranslator>(context);
    QCoreApplication::installTranslator(m_marks.get());
    if (m_engine)
        m_engine->retranslate();
}

void MainPageProbe::clearTextMarks()
{
    if (!m_marks)
        return;
    // Taken off the application's list before it is destroyed, and retranslated afterwards so that
    // bindings look their texts up without it.
    QCoreApplication::removeTranslator(m_marks.get());
    m_marks.reset();
    if (m_engine)
        m_engine->retranslate();
}

bool MainPageProbe::makeFolder(const QString& path) const
{
    // Also true when the folder already exists; missing parents are created.
    return QDir().mkpath(path);
}
