// Preloaded into the unchanged program by bench/program_bench.sh and by the
// 4K test (tests/e2e/tst_uhdpreview.sh): counts, per
// camera, the frames the program's windows drew with a new image of that
// camera, and writes the counts twice a second to the file that
// MAVO_BENCH_PROBE_OUT names:
//   pid=<pid> ms=<monotonic ms> syncs=<frames of all windows> <cameraId>=<frames> ...
// A frame counts for a camera when one of its "videoImage" items carries a
// newer "image://preview/<id>?<tick>" address than the one drawn before.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace {

struct Probe
{
    QMutex lock;
    QList<QPointer<QQuickItem>> images;
    QHash<QQuickItem*, QUrl> drawn;
    QHash<QString, qint64> rendered;
    qint64 syncs = 0;
    QSet<QQuickWindow*> watched;
    QElapsedTimer clock;
};

Probe& probe()
{
    static Probe instance;
    return instance;
}

// On the render thread while the GUI thread waits for the synchronisation.
void onSync()
{
    Probe& p = probe();
    QMutexLocker locker(&p.lock);
    ++p.syncs;
    for (const QPointer<QQuickItem>& image : std::as_const(p.images)) {
        if (!image || !image->isVisible())
            continue;
        const QUrl source = image->property("source").toUrl();
        if (source.scheme() != QLatin1String("image") || source == p.drawn.value(image))
            continue;
        p.drawn.insert(image, source);
        ++p.rendered[source.path().mid(1)];
    }
}

// Items of the visual tree: a Loader's or a Repeater's items are not QObject
// children of the window's items.
void collectImages(QQuickItem* item, QList<QPointer<QQuickItem>>& images)
{
    if (item->objectName() == QLatin1String("videoImage"))
        images.append(item);
    for (QQuickItem* child : item->childItems())
        collectImages(child, images);
}

void look()
{
    Probe& p = probe();
    QList<QPointer<QQuickItem>> images;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick)
            continue;
        if (!p.watched.contains(quick)) {
            p.watched.insert(quick);
            QObject::connect(quick, &QQuickWindow::beforeSynchronizing, quick, &onSync, Qt::DirectConnection);
        }
        collectImages(quick->contentItem(), images);
    }
    QString line = QStringLiteral("pid=%1 ms=%2").arg(getpid()).arg(p.clock.elapsed());
    {
        QMutexLocker locker(&p.lock);
        p.images = images;
        line += QStringLiteral(" syncs=%1").arg(p.syncs);
        for (auto it = p.rendered.cbegin(); it != p.rendered.cend(); ++it)
            line += QStringLiteral(" %1=%2").arg(it.key()).arg(it.value());
    }
    QSaveFile out(qEnvironmentVariable("MAVO_BENCH_PROBE_OUT"));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(line.toUtf8() + '\n');
        out.commit();
    }
}

void startProbe()
{
    if (qEnvironmentVariableIsEmpty("MAVO_BENCH_PROBE_OUT") || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    probe().clock.start();
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, &look);
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
