/*
 * Checks which plug-in folder a program selects from the folders around its executable, and that
 * existing settings survive when there is none. Each data row lays out an install folder, a copy
 * of the probe runs from its bin folder with three preset variables, and the NAME=value lines it
 * prints are compared with the expected path.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// The plug-in path rule, checked on copies of a real executable placed in
// prepared folders.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Runs a copy of the probe so that `folder` is where the executable lies. The map is empty
    // when the copy fails or the run does not finish within 20 seconds; the caller's size check
    // then fails.
    QMap<QString, QString> runProbeFrom(const QString& folder, const QProcessEnvironment& env)
    {
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(QStringLiteral("probe"));
        // QFile::copy() does not overwrite, so an earlier copy has to go first.
        QFile::remove(copy);
        if (!QFile::copy(QStringLiteral(GST_PLUGIN_PATH_PROBE), copy))
            return {};
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(copy, {});
        if (!process.waitForFinished(20000))
            return {};
        QMap<QString, QString> values;
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            // Splits at the first equals sign, so a value may contain more of them.
            // "GST_PLUGIN_PATH=/kept/a" has it at 15: left(15) is the name and mid(16) the path.
            const int eq = line.indexOf('=');
            values.insert(line.left(eq), line.mid(eq + 1));
        }
        return values;
    }

private Q_SLOTS:
    void pluginPathRule_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside the program") << "bin/lib/gstreamer-1.0" << "bin/lib/gstreamer-1.0";
        QTest::newRow("one folder up") << "lib/gstreamer-1.0" << "lib/gstreamer-1.0";
        QTest::newRow("beside wins over one up") << "both" << "bin/lib/gstreamer-1.0";
        QTest::newRow("neither") << "" << "";
    }

    void pluginPathRule()
    {
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        TestEnvironment env;
        QVERIFY(env.isValid());
        const QDir root(env.root() + "/install");
        if (layout == "both") {
            root.mkpath("bin/lib/gstreamer-1.0");
            root.mkpath("lib/gstreamer-1.0");
        } else if (!layout.isEmpty()) {
            root.mkpath(layout);
        }
        QProcessEnvironment processEnv = env.processEnvironment();
        // Three different values, so that a mix-up between the variables would show.
        processEnv.insert("GST_PLUGIN_PATH", "/kept/a");
        processEnv.insert("GST_PLUGIN_PATH_1_0", "/kept/b");
        processEnv.insert("GST_PLUGIN_SYSTEM_PATH_1_0", "/kept/c");

        const auto values = runProbeFrom(root.filePath("bin"), processEnv);
        QCOMPARE(values.size(), 3);
        if (expected.isEmpty()) {
            QCOMPARE(values.value("GST_PLUGIN_PATH"), QString("/kept/a"));
            QCOMPARE(values.value("GST_PLUGIN_PATH_1_0"), QString("/kept/b"));
            QCOMPARE(values.value("GST_PLUGIN_SYSTEM_PATH_1_0"), QString("/kept/c"));
        } else {
            // Both sides are cleaned before comparing, because a path such as
            // bin/../lib/gstreamer-1.0 names the same folder as lib/gstreamer-1.0.
            const QString absolute = QDir::cleanPath(root.filePath(expected));
            for (const char* name : {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0"})
                QCOMPARE(QDir::cleanPath(values.value(name)), absolute);
            QVERIFY(QDir::isAbsolutePath(values.value("GST_PLUGIN_PATH")));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
