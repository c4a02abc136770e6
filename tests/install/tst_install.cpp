/*
 * Installs the build into a temporary folder, packs it as a Debian package, and checks the files,
 * dependencies and behaviour of both results. The setup slot does the install and stores the
 * program's path for the slots that examine the installed tree. The package slots each ask for the
 * package, which is built at most once and shared through a member. External tools all run through
 * one helper that returns exit code and output; further helpers turn that output into library and
 * package names. Both copies of the program are started and stopped by the same routine.
 */
#include "ProgramRunner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gst/gst.h>

#include <memory>

namespace {

// The outcome of one tool. The exit code stays -1 when the tool did not start, ran out of time or
// crashed, so a comparison with 0 is enough to tell success.
struct Run
{
    int exitCode = -1;
    QByteArray output;
};

// Runs a tool to its end with both channels merged; a tool that does not start
// or does not finish in time counts as failed.
Run runTool(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000)) {
        // The reason goes into the output, which the callers print as their failure message.
        run.output = QStringLiteral("%1 did not start").arg(program).toUtf8();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Lets the killed process really end before the QProcess object goes out of scope;
        // destroying it while the process still runs gives a warning.
        process.waitForFinished(5000);
        run.output = QStringLiteral("%1 did not finish").arg(program).toUtf8();
        return run;
    }
    run.output = process.readAll();
    // The exit code of a crashed process has no meaning, so -1 is kept.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

// Returns paths relative to the root in sorted order, so that the result can be compared with a
// list as a whole. Folders are not listed themselves.
QStringList relativeFiles(const QString& root)
{
    QStringList files;
    // Hidden brings in dot files and System such things as broken symbolic links, so a stray one
    // shows up in the comparison too.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The shared libraries a binary names in its dynamic section, and whether it
// carries a run path.
struct DynamicSection
{
    QStringList needed;
    QStringList runPaths;
    // Stays false when readelf failed. Without it, a failed call would look like a binary that has
    // no run path.
    bool ok = false;
};

DynamicSection readDynamicSection(const QString& binary)
{
    DynamicSection section;
    const Run run = runTool(QStringLiteral(MAVO_READELF), {QStringLiteral("-d"), QStringLiteral("-W"), binary});
    if (run.exitCode != 0)
        return section;
    section.ok = true;
    // A line ending in "(NEEDED) Shared library: [libz.so.1]" gives NEEDED and libz.so.1. RPATH
    // and RUNPATH lines have the same shape and are gathered together as run paths.
    const QRegularExpression entry(QStringLiteral("\\((NEEDED|RPATH|RUNPATH)\\)\\s+\\S.*\\[(.*)\\]"));
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        if (match.captured(1) == QLatin1String("NEEDED"))
            section.needed << match.captured(2);
        else
            section.runPaths << match.captured(2);
    }
    return section;
}

// The packages that own a file, by its name anywhere in the system's folders.
QStringList owningPackages(const QString& fileNameOrPath)
{
    const QString pattern =
        fileNameOrPath.startsWith(QLatin1Char('/')) ? fileNameOrPath : QStringLiteral("*/") + fileNameOrPath;
    const Run run = runTool(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), pattern});
    QStringList packages;
    // dpkg-query fails when no package owns the file, so an empty list means either no owner or no
    // answer; the callers treat both as a failure.
    if (run.exitCode != 0)
        return packages;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line can read "libc6:amd64, libc6:i386: /path". The owners end at the first colon
        // followed by a space, so the colon before an architecture does not cut them short.
        const QString owners = line.section(QStringLiteral(": "), 0, 0);
        for (QString owner : owners.split(QStringLiteral(", "))) {
            // Drops the architecture: libc6:amd64 and libc6:i386 both give libc6, which is then
            // listed once.
            owner = owner.section(QLatin1Char(':'), 0, 0).trimmed();
            if (!owner.isEmpty() && !packages.contains(owner))
                packages << owner;
        }
    }
    return packages;
}

// "a (>= 1), b | c" -> {{"a"}, {"b", "c"}}
QList<QStringList> parseRelations(const QString& field)
{
    QList<QStringList> relations;
    for (const QString& relation : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList alternatives;
        // Cuts the version at the first space, then a qualifier at the colon: "python3:any (>=
        // 3.8)" gives python3. Trimming also removes the newline that ends the tool's output.
        for (const QString& alternative : relation.split(QLatin1Char('|')))
            alternatives << alternative.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        relations << alternatives;
    }
    return relations;
}

// Puts required packages and alternatives into one set, so a name counts as listed even where it
// is only one of several choices.
QSet<QString> packageNames(const QList<QStringList>& relations)
{
    QSet<QString> names;
    for (const QStringList& alternatives : relations) {
        for (const QString& name : alternatives)
            names.insert(name);
    }
    return names;
}

// The QML modules the program's own documents import.
QSet<QString> importedQmlModules()
{
    QSet<QString> modules;
    // Takes only the module name: "import QtQuick.Controls 2.15" gives QtQuick.Controls. An import
    // of a folder or script begins with a quotation mark and does not match. The multiline option
    // lets ^ match at the start of each line.
    const QRegularExpression import(QStringLiteral("^import\\s+([A-Za-z][A-Za-z0-9.]*)"),
                                    QRegularExpression::MultilineOption);
    for (const char* folder : {"qml", "styles"}) {
        QDirIterator it(QStringLiteral(MAVO_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QRegularExpressionMatchIterator matches = import.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext())
                modules.insert(matches.next().captured(1));
        }
    }
    return modules;
}

// Starts a program in an isolated home, lets it reach its event loop, stops it
// with SIGTERM and checks that it ended cleanly and used nothing from the build
// folder while it ran.
void checkStartAndStop(const QString& program)
{
    // A QVERIFY that fails in here returns only from this function. Both callers therefore make it
    // their last step, so nothing runs on after a failure.
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    TestEnvironment env;
    QVERIFY(env.isValid());
    ProgramRunner runner(env, program);
    QVERIFY(runner.start());
    QVERIFY2(!runner.waitForLogLine(QRegularExpression(QStringLiteral("\\[INFO\\] mavo\\.log: session start ")), 20000)
                  .isEmpty(),
             runner.standardError().constData());
    // Gives the program 2.5 seconds beyond its first log line, so that an early crash shows and
    // libraries loaded late appear in the map read below.
    QTest::qWait(2500);
    QVERIFY2(runner.isRunning(), runner.standardError().constData());

    // This file names what is mapped into the process, including plug-ins opened at run time,
    // which the dynamic section does not show. It has to be read before the program is stopped.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(runner.pid()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    // The kernel lists resolved paths, so links in the build path are resolved first. The slash
    // added in the check keeps a neighbouring folder such as build-release from matching build.
    const QString buildDir = QDir(QStringLiteral(MAVO_BUILD_DIR)).canonicalPath();
    QVERIFY2(!mapped.contains(buildDir + QLatin1Char('/')), qPrintable(mapped));
    // Shows that the map is really that of this program and that paths appear in it in resolved
    // form; on an empty map the check above would pass without meaning anything.
    QVERIFY(mapped.contains(QFileInfo(program).canonicalFilePath()));

    QVERIFY(runner.terminate(20000, 15));
    // A process that the signal itself ends is reported as crashed, so a normal exit shows that
    // the program handled the signal and left by its own way.
    QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
    QCOMPARE(runner.exitCode(), 0);
    const QStringList lines = runner.logLines();
    QVERIFY(!lines.isEmpty());
    // The session end has to be the very last line: anything logged after it would fail here.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[INFO\\] mavo\\.log: session end$"))
                 .match(lines.constLast())
                 .hasMatch(),
             qPrintable(lines.constLast()));
}

} // namespace

// The slots run in the order of their declaration. The package slots do not rely on each other:
// each asks for the package itself, so a single one can be run alone.
class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // Installs what is already built and compiles nothing; the prefix given here replaces the
        // one set when the build was configured.
        const Run install = runTool(QStringLiteral(MAVO_CMAKE),
                                    {QStringLiteral("--install"), QStringLiteral(MAVO_BUILD_DIR),
                                     QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, install.output.constData());
        m_program = m_prefix.filePath(QStringLiteral(MAVO_INSTALL_BINDIR "/mavo-camera-manager"));
    }

    void installHoldsTheProgramHelperEntryAndIconsOnly()
    {
        const QString bin = QStringLiteral(MAVO_INSTALL_BINDIR "/");
        const QString share = QStringLiteral(MAVO_INSTALL_DATADIR "/");
        QStringList expected{
            bin + "mavo-camera-manager",
            bin + "mavo-serial-udev-helper",
            share + "applications/mavo-camera-manager.desktop",
            share + "icons/hicolor/16x16/apps/mavo-camera-manager.png",
            share + "icons/hicolor/32x32/apps/mavo-camera-manager.png",
        };
        // Sorted as relativeFiles sorts its result, because comparing two lists also compares
        // their order.
        expected.sort();
        // No test program, test device plug-in or benchmark comes along.
        QCOMPARE(relativeFiles(m_prefix.path()), expected);
        QVERIFY(QFileInfo(m_program).isExecutable());
        // The settings port helper is looked up beside the program.
        QVERIFY(QFileInfo(m_prefix.filePath(bin + "mavo-serial-udev-helper")).isExecutable());
        QCOMPARE(QFileInfo(m_prefix.filePath(bin + "mavo-serial-udev-helper")).absolutePath(),
                 QFileInfo(m_program).absolutePath());
    }

    void desktopEntryIsValidAndNamesTheInstalledProgramAndIcon()
    {
        const QString entryPath =
            m_prefix.filePath(QStringLiteral(MAVO_INSTALL_DATADIR "/applications/mavo-camera-manager.desktop"));
        const Run validate = runTool(QStringLiteral(MAVO_DESKTOP_FILE_VALIDATE), {entryPath});
        QVERIFY2(validate.exitCode == 0, validate.output.constData());
        // Hints are printed too; an entry without any output is what we ship.
        QVERIFY2(validate.output.trimmed().isEmpty(), validate.output.constData());

        QFile entry(entryPath);
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QHash<QString, QString> keys;
        for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
            // Only the first equals sign splits a line, so "Exec=prog --a=1" keeps "prog --a=1" as
            // its value. Group headings and blank lines have none and drop out.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                keys.insert(line.left(eq), line.mid(eq + 1));
        }
        QCOMPARE(keys.value("Type"), QStringLiteral("Application"));
        QCOMPARE(keys.value("Name"), QStringLiteral("MAVO Camera Manager"));
        // Arguments and field codes such as %U come after the first space; only the command itself
        // is looked up in the installed program folder.
        const QString command = keys.value("Exec").section(QLatin1Char(' '), 0, 0);
        QVERIFY(QFileInfo::exists(m_prefix.filePath(QStringLiteral(MAVO_INSTALL_BINDIR "/") + command)));
        QCOMPARE(keys.value("TryExec"), command);

        const QString icon = keys.value("Icon");
        QVERIFY(!icon.isEmpty());
        for (int size : {16, 32}) {
            // The first arg() fills both places marked %1: size 16 gives 16x16, and the icon's
            // name then goes into %2.
            const QString file = m_prefix.filePath(
                QStringLiteral(MAVO_INSTALL_DATADIR "/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon));
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            // Desktops choose an icon by the size in its folder's name, so the picture has to have
            // that size in pixels.
            QCOMPARE(image.size(), QSize(size, size));
        }
    }

    void installedProgramNeedsNothingFromTheBuildFolder()
    {
        const DynamicSection section = readDynamicSection(m_program);
        QVERIFY(section.ok);
        // A dynamically linked program names at least one library. An empty list would mean that
        // the output was not understood, and the next check would prove nothing.
        QVERIFY(!section.needed.isEmpty());
        // With a run path the loader would look in folders fixed at build time before it turns to
        // the system's own.
        QVERIFY2(section.runPaths.isEmpty(), qPrintable(section.runPaths.join(';')));
        // Nothing the program loads lies in the build folder: no beside-the-
        // program plug-in folder came along with it.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_program).absolutePath() + "/lib/gstreamer-1.0"));
        QVERIFY(!QFileInfo::exists(QFileInfo(m_program).absolutePath() + "/../lib/gstreamer-1.0"));
    }

    void installedProgramStartsAndStops() { checkStartAndStop(m_program); }

    void packageDependsOnRunTimePackagesOnly()
    {
        buildPackage();
        // A failure inside buildPackage returns only from there; the empty path is what ends this
        // slot.
        QVERIFY(!m_package.isEmpty());
        const Run info = runTool(QStringLiteral(MAVO_DPKG_DEB), {QStringLiteral("--info"), m_package});
        QVERIFY2(info.exitCode == 0, info.output.constData());
        // The tool indents the control fields by one space, and the newline keeps a longer package
        // name from matching.
        QVERIFY(info.output.contains(" Package: mavo-camera-manager\n"));

        const Run field = runTool(QStringLiteral(MAVO_DPKG_DEB), {QStringLiteral("--field"), m_package,
                                                                   QStringLiteral("Depends")});
        QVERIFY2(field.exitCode == 0, field.output.constData());
        const QList<QStringList> depends = parseRelations(QString::fromUtf8(field.output));
        QVERIFY(!depends.isEmpty());
        const QSet<QString> names = packageNames(depends);
        // The first part matches endings such as -dev, the second whole names only, so libgcc-s1
        // is not taken for gcc.
        const QRegularExpression buildOnly(
            QStringLiteral("(-dev|-dev-tools|-tools)$|^(cmake|pkg-config|build-essential|g\\+\\+|gcc|make)$"));
        for (const QString& name : names)
            QVERIFY2(!buildOnly.match(name).hasMatch(), qPrintable(name));
        // A misspelt name would make the package uninstallable.
        QStringList query{QStringLiteral("show"), QStringLiteral("--no-all-versions")};
        query += QStringList(names.cbegin(), names.cend());
        const Run known = runTool(QStringLiteral("apt-cache"), query);
        QVERIFY2(known.exitCode == 0, known.output.constData());
        // Each name needs a record of its own in the output; the newline keeps it from matching a
        // longer name that begins the same way.
        for (const QString& name : names)
            QVERIFY2(known.output.contains("Package: " + name.toUtf8() + '\n'), qPrintable(name));

        // Every library the program links comes from a listed package.
        const DynamicSection section = readDynamicSection(m_program);
        QVERIFY(section.ok);
        // Only the libraries the program itself names are walked. What those libraries need in
        // turn is left to the dependencies of their own packages.
        for (const QString& library : section.needed) {
            const QStringList owners = owningPackages(library);
            QVERIFY2(!owners.isEmpty(), qPrintable(library));
            // The search goes by file name and may find several packages; one of them among the
            // dependencies is enough.
            bool listed = false;
            for (const QString& owner : owners)
                listed = listed || names.contains(owner);
            QVERIFY2(listed, qPrintable(library + " from " + owners.join(',')));
        }

        // Every QML module the documents import that the system provides.
        const QString qmlRoot = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
        for (const QString& module : importedQmlModules()) {
            // QtQuick.Controls is looked up as QtQuick/Controls/qmldir below the import root. The
            // name is copied first because replace() changes the string in place.
            const QString qmldir = qmlRoot + QLatin1Char('/') + QString(module).replace('.', '/') + "/qmldir";
            if (!QFileInfo::exists(qmldir))
                continue; // built into the program or the QML engine
            const QStringList owners = owningPackages(qmldir);
            QVERIFY2(!owners.isEmpty(), qPrintable(qmldir));
            QVERIFY2(names.contains(owners.constFirst()), qPrintable(module + " from " + owners.join(',')));
        }

        // Every GStreamer element the pipelines create by name, where this
        // system has it.
        TestEnvironment env;
        // Has to come before gst_init, since GStreamer reads its plug-in paths and registry
        // location from the environment at that point.
        env.applyToCurrentProcess();
        gst_init(nullptr, nullptr);
        for (const char* element : {"decodebin", "tee", "queue", "videoconvert", "videoscale", "videorate",
                                    "capsfilter", "appsink", "rtspsrc", "rtph264depay", "h264parse", "identity",
                                    "clockoverlay", "mp4mux", "filesink", "v4l2src", "openh264enc", "avdec_h264"}) {
            // The factory and the plug-in are each a reference owned here, and both are released
            // once the file name has been taken.
            GstElementFactory* factory = gst_element_factory_find(element);
            QVERIFY2(factory, element);
            GstPlugin* plugin = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory));
            QVERIFY(plugin);
            // The C string belongs to the plug-in, so it is copied before the plug-in is released.
            const QString file = QString::fromUtf8(gst_plugin_get_filename(plugin));
            gst_object_unref(plugin);
            gst_object_unref(factory);
            // Searched by file name alone, so the folder the plug-in was loaded from makes no
            // difference.
            const QStringList owners = owningPackages(QFileInfo(file).fileName());
            QVERIFY2(!owners.isEmpty(), qPrintable(file));
            QVERIFY2(names.contains(owners.constFirst()), qPrintable(QString::fromLatin1(element) + " from " + owners.join(',')));
        }

        // Checked apart from Depends, because a recommended package may be left out when the
        // program is installed.
        const Run recommends = runTool(QStringLiteral(MAVO_DPKG_DEB), {QStringLiteral("--field"), m_package,
                                                                        QStringLiteral("Recommends")});
        QVERIFY(packageNames(parseRelations(QString::fromUtf8(recommends.output))).contains(QStringLiteral("pkexec")));
    }

    void extractedPackageStartsAndStops()
    {
        buildPackage();
        QVERIFY(!m_package.isEmpty());
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Only unpacks the files, without registering the package or running its scripts, so this
        // needs no administrator rights.
        const Run extract = runTool(QStringLiteral(MAVO_DPKG_DEB), {QStringLiteral("-x"), m_package, root.path()});
        QVERIFY2(extract.exitCode == 0, extract.output.constData());
        // The package has its own prefix, so the paths begin with usr/ and do not use the install
        // folder macros. The list is written in sorted order, as relativeFiles returns it.
        QStringList expected{
            "usr/bin/mavo-camera-manager",
            "usr/bin/mavo-serial-udev-helper",
            "usr/share/applications/mavo-camera-manager.desktop",
            "usr/share/icons/hicolor/16x16/apps/mavo-camera-manager.png",
            "usr/share/icons/hicolor/32x32/apps/mavo-camera-manager.png",
        };
        QCOMPARE(relativeFiles(root.path()), expected);
        const QString program = root.filePath(QStringLiteral("usr/bin/mavo-camera-manager"));
        QVERIFY(readDynamicSection(program).runPaths.isEmpty());
        checkStartAndStop(program);
    }

private:
    // Packs the build once, into a folder of this test run.
    void buildPackage()
    {
        if (m_packageTried)
            return;
        // Set before packing, so a failed attempt is not repeated: the next slot finds the path
        // empty and fails at once instead of waiting up to three minutes again.
        m_packageTried = true;
        QVERIFY(m_packageDir.isValid());
        // The -B folder receives the package, so a package left in the build folder by an earlier
        // run cannot be picked up by mistake.
        const Run pack = runTool(QStringLiteral(MAVO_CPACK),
                                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                  QStringLiteral(MAVO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                                  m_packageDir.path()},
                                 180000);
        QVERIFY2(pack.exitCode == 0, pack.output.constData());
        const QStringList debs = QDir(m_packageDir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one package is expected; constFirst() below must not be called on an empty list.
        QCOMPARE(debs.size(), 1);
        m_package = QDir(m_packageDir.path()).filePath(debs.constFirst());
    }

    // Both folders are removed together with the test object, and the installed program and the
    // package with them.
    QTemporaryDir m_prefix;
    QTemporaryDir m_packageDir;
    QString m_program;
    // Stays empty until buildPackage has succeeded, which is how the slots recognise a failed
    // attempt.
    QString m_package;
    bool m_packageTried = false;
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
