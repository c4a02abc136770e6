#include "shell/EarlierInstanceWait.h"

#include "settings/LocalSettingsStore.h"
#include "shell/FontBootstrap.h"
#include "shell/FontPolicy.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/StartupWindows.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QQmlApplicationEngine>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>
#include <optional>

namespace mavo::app {

namespace {

// The embedded face of a language, registered only while the window shows:
// the fonts proper are loaded later, by the start-up that follows.
class WindowFace
{
public:
    explicit WindowFace(const QString& language)
    {
        const FontAssets assets = embeddedFontAssets();
        const FontAsset& asset = language == QLatin1String("ja")   ? assets.ja
                                 : language == QLatin1String("en") ? assets.en
                                                                   : assets.ko;
        m_id = QFontDatabase::addApplicationFont(asset.resource);
        const QStringList families = m_id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(m_id);
        if (!families.isEmpty())
            m_family = families.constFirst();
    }
    ~WindowFace()
    {
        if (m_id >= 0)
            QFontDatabase::removeApplicationFont(m_id);
    }
    WindowFace(const WindowFace&) = delete;
    WindowFace& operator=(const WindowFace&) = delete;

    QString family() const { return m_family; }

private:
    int m_id = -1;
    QString m_family;
};

qint64 holderPid(const QString& lockPath)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    QLockFile(lockPath).getLockInfo(&pid, &hostName, &appName);
    return pid;
}

const char* resultName(EarlierInstanceWaitResult result)
{
    switch (result) {
    case EarlierInstanceWaitResult::Primary:
        return "primary";
    case EarlierInstanceWaitResult::Raised:
        return "raised";
    case EarlierInstanceWaitResult::Cancelled:
        break;
    }
    return "cancelled";
}

// The wait with its window, until the holder's lock is free, another
// primary answers, or the start is given up.
EarlierInstanceWaitResult waitInWindow(SingleInstanceGuard& guard, const QString& language)
{
    QTranslator translator;
    loadAppTranslation(&translator, language);
    const WindowFace face(language);

    // The host window comes after this one: closing this one is no reason to quit.
    const bool quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The module's AppFonts is declared before its first import, as for the host window.
    FontPolicy::declareQmlSingleton();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    addProgramImportPaths(*engine);
    engine->load(QUrl(QStringLiteral("qrc:/MAVOCameraManager/startup/EarlierInstanceWait.qml")));
    QObject* window = engine->rootObjects().isEmpty() ? nullptr : engine->rootObjects().constFirst();
    if (!window)
        qWarning("EarlierInstanceWait failed to load; waiting without a window");
    qInfo().noquote() << "single-instance-secondary waiting pid=" << holderPid(guard.lockPath())
                      << "window=" << (window ? 1 : 0);

    // The loop ends with 0 on the user's cancel and on the termination
    // watcher's exit(0) alike: both give up the start.
    enum : int { kBecamePrimary = 1, kRaisedAnother = 2 };
    QEventLoop loop;
    if (window) {
        if (auto* quickWindow = qobject_cast<QWindow*>(window))
            quickWindow->setIcon(QIcon(QStringLiteral(":/icons/mavo.ico")));
        if (!face.family().isEmpty())
            window->setProperty("font", QFont(face.family()));
        QObject::connect(window, SIGNAL(cancelled()), &loop, SLOT(quit()));
    }
    QTimer poll;
    poll.setInterval(250);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&guard, &loop] {
        switch (guard.pollEndingHolder()) {
        case SingleInstanceGuard::HolderPoll::Primary:
            loop.exit(kBecamePrimary);
            break;
        case SingleInstanceGuard::HolderPoll::Raised:
            loop.exit(kRaisedAnother);
            break;
        case SingleInstanceGuard::HolderPoll::Waiting:
            break;
        }
    });
    poll.start();
    const int code = loop.exec();
    poll.stop();
    engine.reset();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed);
    QCoreApplication::removeTranslator(&translator);
    return code == kBecamePrimary   ? EarlierInstanceWaitResult::Primary
           : code == kRaisedAnother ? EarlierInstanceWaitResult::Raised
                                    : EarlierInstanceWaitResult::Cancelled;
}

} // namespace

EarlierInstanceWaitResult waitForEarlierInstance(SingleInstanceGuard& guard, const QString& language)
{
    QElapsedTimer waited;
    waited.start();
    // A holder that was only starting listens a moment later: it is raised
    // without a window that would speak of recordings being saved.
    std::optional<EarlierInstanceWaitResult> result;
    for (int look = 0; look < 2 && !result; ++look) {
        QThread::msleep(100);
        const SingleInstanceGuard::HolderPoll early = guard.pollEndingHolder();
        if (early == SingleInstanceGuard::HolderPoll::Primary)
            result = EarlierInstanceWaitResult::Primary;
        else if (early == SingleInstanceGuard::HolderPoll::Raised)
            result = EarlierInstanceWaitResult::Raised;
    }
    if (!result)
        result = waitInWindow(guard, language);
    qInfo().noquote() << "single-instance-secondary wait-ended result=" << resultName(*result)
                      << "waitedMs=" << waited.elapsed();
    return *result;
}

} // namespace mavo::app
