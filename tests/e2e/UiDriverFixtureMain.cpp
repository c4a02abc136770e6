// A small Qt Quick program for the UI driver's own tests: it shows the QML
// file it is given, whose items change under the driver as a scenario needs.
//
//   uidriver_fixture <file.qml>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: uidriver_fixture <file.qml>\n");
        return 2;
    }
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::quit, &app, &QCoreApplication::quit);
    engine.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (engine.rootObjects().isEmpty())
        return 2;
    return app.exec();
}
