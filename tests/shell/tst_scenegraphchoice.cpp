// The choice of Qt Quick's renderer: software where OpenGL is only a
// software rasterizer, the GPU elsewhere, the user's own choice always.
#include "shell/SceneGraphChoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

using namespace mavo::app;

// The three table tests pass their input in as a renderer name, a device folder or an environment,
// so they do not depend on the machine's graphics. The last test works on the process's own
// environment and has to put it back.
class TestSceneGraphChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softwareRenderers_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QStringLiteral("softpipe") << true;
        QTest::newRow("swrast") << QStringLiteral("Software Rasterizer") << true;
        // SWR is matched as a whole word. The row "a word that only begins alike" holds
        // "swrastro", which must not match.
        QTest::newRow("swr") << QStringLiteral("SWR (LLVM 11.0.1, 256 bits)") << true;
        QTest::newRow("mesa llvmpipe in a longer name") << QStringLiteral("Mesa llvmpipe") << true;
        QTest::newRow("intel") << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        // Mesa's hardware drivers name LLVM as well, so the word LLVM alone must not mark a
        // renderer as software.
        QTest::newRow("amd") << QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("nvidia") << QStringLiteral("NVIDIA GeForce GTX 1660/PCIe/SSE2") << false;
        QTest::newRow("virgl") << QStringLiteral("virgl (Intel(R) UHD Graphics)") << false;
        QTest::newRow("a word that only begins alike") << QStringLiteral("swiftshader-like swrastro") << false;
        // An empty name means there was no OpenGL to ask, which does not count as a software
        // renderer.
        QTest::newRow("no OpenGL") << QString() << false;
    }
    void softwareRenderers()
    {
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareOpenGlRenderer(renderer), software);
    }

    void gpuDevices_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("present");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("render node") << QStringList{QStringLiteral("dri/card0"), QStringLiteral("dri/renderD128")} << true;
        // A card node alone can be a mere display device; it takes a renderD node to count as a
        // GPU.
        QTest::newRow("display only, no render node") << QStringList{QStringLiteral("dri/card0")} << false;
        QTest::newRow("nvidia") << QStringList{QStringLiteral("nvidia0"), QStringLiteral("nvidiactl")} << true;
        // The control node does not count without a numbered device such as nvidia0 beside it.
        QTest::newRow("nvidia control only") << QStringList{QStringLiteral("nvidiactl")} << false;
    }
    void gpuDevices()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, present);
        // A temporary folder plays the part of /dev. The entries in it are plain empty files, so
        // the answer has to come from their names.
        QTemporaryDir dev;
        QVERIFY(dev.isValid());
        for (const QString& name : files) {
            // Names such as "dri/card0" need their parent folder first, since opening a file for
            // writing does not create it.
            QVERIFY(QDir(dev.path()).mkpath(QFileInfo(dev.filePath(name)).path()));
            QFile file(dev.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(gpuDevicePresent(dev.path()), present);
    }

    void usersChoiceStands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("nothing set") << QString() << QString() << false;
        QTest::newRow("quick backend") << QStringLiteral("QT_QUICK_BACKEND") << QStringLiteral("software") << true;
        QTest::newRow("rhi backend") << QStringLiteral("QSG_RHI_BACKEND") << QStringLiteral("opengl") << true;
        // A variable that is set but empty is no choice, so the automatic one still applies.
        QTest::newRow("set but empty") << QStringLiteral("QT_QUICK_BACKEND") << QString() << false;
    }
    void usersChoiceStands()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, chosen);
        QProcessEnvironment environment;
        // An unrelated variable is present in each row, so "nothing set" shows that other
        // variables are not taken for a choice.
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
        if (!name.isEmpty())
            environment.insert(name, value);
        QCOMPARE(sceneGraphBackendChosenByUser(environment), chosen);
    }

    // With the user's choice of renderer set, it is kept, and OpenGL is not
    // even probed.
    void chosenRendererIsLeftAlone()
    {
        const QByteArray outer = qgetenv("QT_QUICK_BACKEND");
        // qgetenv returns an empty array both for an unset and for an empty variable, so whether
        // it was set is kept separately and restored as it was.
        const bool outerSet = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
        qputenv("QT_QUICK_BACKEND", "software");
        // A guard and not a plain call at the end, because a failing QVERIFY returns early and
        // would leak the changed variable into the rest of the process.
        const auto restore = qScopeGuard([&] {
            if (outerSet)
                qputenv("QT_QUICK_BACKEND", outer);
            else
                qunsetenv("QT_QUICK_BACKEND");
        });
        QVERIFY(sceneGraphBackendChosenByUser(QProcessEnvironment::systemEnvironment()));
        const auto before = QQuickWindow::graphicsApi();
        // False means that nothing was switched; the unchanged graphics API below confirms it.
        QVERIFY(!preferSoftwareSceneGraphOnSoftwareOpenGl());
        QCOMPARE(QQuickWindow::graphicsApi(), before);
    }
};

QTEST_MAIN(TestSceneGraphChoice)
#include "tst_scenegraphchoice.moc"
