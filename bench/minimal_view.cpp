// The smallest Qt Quick program, as the start-up benchmark's yardstick: a
// QQuickView with a rectangle and a text. It prints the milliseconds from
// its process start to its first frame, and a second later its resident
// memory, then ends:
//   minimal-first-frame-ms=<ms>
//   minimal-rss-mb=<MB>
#include "ResidentMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

// Milliseconds since the process started, from the kernel's start time.
qint64 sinceProcessStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return qint64(nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK)));
}

long residentMb()
{
    return residentMbOfProcess();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { width: 640; height: 480; color: \"#202020\"\n"
                      "    Text { anchors.centerIn: parent; text: \"MAVO\"; color: \"white\"; font.pixelSize: 32 } }\n",
                      QUrl());
    view.setContent(QUrl(), &component, component.create());
    bool first = true;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (!first)
            return;
        first = false;
        std::printf("minimal-first-frame-ms=%lld\n", static_cast<long long>(sinceProcessStartMs()));
        std::fflush(stdout);
        QTimer::singleShot(1000, &app, [] {
            std::printf("minimal-rss-mb=%ld\n", residentMb());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }, Qt::QueuedConnection);
    view.show();
    return app.exec();
}
