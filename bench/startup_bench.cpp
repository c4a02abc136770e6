// Start-up benchmark: starts the real program several times, each in a fresh
// isolated environment on the offscreen platform, and prints the median time
// from process start to the main page's first frame, with the time spent in
// the font bootstrap and in the start-up snapshot.
//
// The program writes, once the main page's first frame is presented, the
// debug line "startup-timing mainPageFirstFrameMs=.. fontsMs=.. snapshotMs=.."
// to its session log. The main-page time is measured here, from just before
// the process is started to that line's timestamp (both on the system clock);
// the two step times come from the line, and the other steps from the
// timestamps of the lines start-up writes anyway (see bench/README.md).
//
// One warm-up run, not counted, fills GStreamer's plug-in registry, which all
// runs share, as an installed program's registry stays from one start to the
// next. The home folder stays too, as a user's does: GStreamer keeps a
// plug-in's registry entry only while the folders it depends on are the
// same, and some (frei0r, LADSPA, LV2) look under the home folder, so a new
// home for every run would rescan them at every start. Everything else (XDG
// folders, settings, temporary folder) is new for every run.

// Each run starts from the test support's TestEnvironment (the fresh XDG
// folders, settings and temporary folder a test of the whole program has),
// with its home and plug-in registry pointed at the folders all runs share.
#include "ResidentMemory.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kTargetMs = 800;
constexpr qint64 kLimitMs = 1200;

struct Run
{
    qint64 mainPageMs = -1;
    qint64 fontsMs = -1;
    qint64 snapshotMs = -1;
    long rssMb = -1;
    // Milliseconds between start-up's log lines; -1 when a line is missing.
    qint64 beforeLogMs = -1; // process start to the session start line
    qint64 windowMs = -1; // single instance, AppShell and its first frame
    qint64 servicesMs = -1; // GStreamer and the service wiring
    qint64 mainLoadMs = -1; // loading Main to its first frame
};

// When each step's line was written, from one session log.
struct StepLines
{
    qint64 sessionStart = -1;
    qint64 firstFontLoad = -1;
    qint64 systemVerdict = -1;
    qint64 lastWiringLine = -1;
};

qint64 lineTime(const QString& line)
{
    const QDateTime at = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return at.isValid() ? at.toMSecsSinceEpoch() : -1;
}

StepLines stepLines(const QList<QByteArray>& lines)
{
    StepLines steps;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        if (steps.sessionStart < 0 && line.contains(QLatin1String("] mavo.log: session start ")))
            steps.sessionStart = lineTime(line);
        else if (steps.firstFontLoad < 0 && line.contains(QLatin1String("] default: font-load-start ")))
            steps.firstFontLoad = lineTime(line);
        else if (steps.systemVerdict < 0 && line.contains(QLatin1String("] default: supported platform=")))
            steps.systemVerdict = lineTime(line);
        // The stored language is installed last of the wiring steps that log.
        else if (line.contains(QLatin1String("] default: translation-load ")))
            steps.lastWiringLine = lineTime(line);
        else if (line.contains(QLatin1String("] default: startup-timing ")))
            break;
    }
    return steps;
}

qint64 between(qint64 from, qint64 to)
{
    return from >= 0 && to >= from ? to - from : -1;
}

long residentMbOf(qint64 pid)
{
    return residentMbOfProcess(pid);
}

// The minimal QQuickView (minimal_view.cpp) on the same platform: its first
// frame and its resident memory.
std::optional<Run> runMinimal(QString* error)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MAVO_MINIMAL_VIEW_PATH), {});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("the minimal view did not end");
        return std::nullopt;
    }
    static const QRegularExpression first(QStringLiteral("minimal-first-frame-ms=(\\d+)"));
    static const QRegularExpression rss(QStringLiteral("minimal-rss-mb=(\\d+)"));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch f = first.match(out);
    const QRegularExpressionMatch r = rss.match(out);
    if (!f.hasMatch() || !r.hasMatch()) {
        *error = QStringLiteral("the minimal view printed no figures");
        return std::nullopt;
    }
    Run run;
    run.mainPageMs = f.captured(1).toLongLong();
    run.rssMb = r.captured(1).toLong();
    return run;
}

QString logFile(const TestEnvironment& env)
{
    const QFileInfoList files =
        QDir(env.logDir()).entryInfoList({QStringLiteral("mavo-camera-manager-*.log")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.constFirst().absoluteFilePath();
}

std::optional<Run> runOnce(const QString& program, const QString& shared, QString* error)
{
    TestEnvironment env;
    if (!env.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return std::nullopt;
    }
    env.set(QStringLiteral("GST_REGISTRY_1_0"), QDir(shared).filePath(QStringLiteral("registry.bin")));
    env.set(QStringLiteral("HOME"), QDir(shared).filePath(QStringLiteral("home")));
    env.set(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env.processEnvironment());
    process.setWorkingDirectory(env.root());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    process.start(program, {});
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1").arg(program);
        return std::nullopt;
    }

    static const QRegularExpression timing(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\[DEBUG\\] default: startup-timing "
                       "mainPageFirstFrameMs=-?\\d+ fontsMs=(-?\\d+) snapshotMs=(-?\\d+)$"));
    std::optional<Run> result;
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < 30000 && process.state() == QProcess::Running) {
        QThread::msleep(20);
        const QString path = logFile(env);
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& raw : lines) {
            const QRegularExpressionMatch match = timing.match(QString::fromUtf8(raw));
            if (!match.hasMatch())
                continue;
            const QDateTime at =
                QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            const qint64 endedAt = at.toMSecsSinceEpoch();
            result = Run{endedAt - startedAt, match.captured(2).toLongLong(), match.captured(3).toLongLong()};
            const StepLines steps = stepLines(lines);
            result->beforeLogMs = between(startedAt, steps.sessionStart);
            result->windowMs = between(steps.sessionStart, steps.firstFontLoad);
            result->servicesMs = between(steps.systemVerdict, steps.lastWiringLine);
            result->mainLoadMs = between(steps.lastWiringLine, endedAt);
            break;
        }
    }
    // The resident memory with no camera, a second after the first frame.
    if (result && process.state() == QProcess::Running) {
        QThread::msleep(1000);
        result->rssMb = residentMbOf(process.processId());
    }
    if (process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
        *error = QStringLiteral("the program did not end on SIGTERM");
        return std::nullopt;
    }
    if (!result) {
        *error = QStringLiteral("no start-up timing line in the session log (exit code %1)").arg(process.exitCode());
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("the program ended with %1").arg(process.exitCode());
        return std::nullopt;
    }
    return result;
}

// The median of one figure over the runs.
template <typename Value>
qint64 median(const std::vector<Run>& runs, Value Run::*figure)
{
    std::vector<qint64> values;
    for (const Run& run : runs)
        values.push_back(qint64(run.*figure));
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void printRun(int index, const Run& run, const Run& minimal)
{
    std::printf("run %d: main page %lld ms (before the log %lld, window %lld, fonts %lld, snapshot %lld, "
                "GStreamer and services %lld, Main %lld ms), %ld MB; minimal view %lld ms, %ld MB\n",
                index, static_cast<long long>(run.mainPageMs), static_cast<long long>(run.beforeLogMs),
                static_cast<long long>(run.windowMs), static_cast<long long>(run.fontsMs),
                static_cast<long long>(run.snapshotMs), static_cast<long long>(run.servicesMs),
                static_cast<long long>(run.mainLoadMs), run.rssMb, static_cast<long long>(minimal.mainPageMs),
                minimal.rssMb);
    std::fflush(stdout);
}

// Prints the medians and returns the program's median main-page time.
qint64 printMedians(const std::vector<Run>& runs, const std::vector<Run>& minimal)
{
    const auto ms = [&runs](qint64 Run::*figure) { return static_cast<long long>(median(runs, figure)); };
    const qint64 mainPage = median(runs, &Run::mainPageMs);
    std::printf("median of %d: main page %lld ms, fonts %lld ms, snapshot %lld ms (target %lld ms, limit %lld ms)\n",
                int(runs.size()), static_cast<long long>(mainPage), ms(&Run::fontsMs), ms(&Run::snapshotMs),
                static_cast<long long>(kTargetMs), static_cast<long long>(kLimitMs));
    std::printf("median steps: before the log %lld ms, window %lld ms, fonts %lld ms, snapshot %lld ms, "
                "GStreamer and services %lld ms, Main %lld ms\n",
                ms(&Run::beforeLogMs), ms(&Run::windowMs), ms(&Run::fontsMs), ms(&Run::snapshotMs),
                ms(&Run::servicesMs), ms(&Run::mainLoadMs));
    const qint64 minimalFirstFrame = median(minimal, &Run::mainPageMs);
    const qint64 minimalRss = median(minimal, &Run::rssMb);
    const qint64 rss = median(runs, &Run::rssMb);
    std::printf("minimal QQuickView: first frame %lld ms, %lld MB; the program's main page %.2f times its time, "
                "%.2f times its memory with no camera (%lld MB)\n",
                static_cast<long long>(minimalFirstFrame), static_cast<long long>(minimalRss),
                minimalFirstFrame > 0 ? double(mainPage) / double(minimalFirstFrame) : 0.0,
                minimalRss > 0 ? double(rss) / double(minimalRss) : 0.0, static_cast<long long>(rss));
    return mainPage;
}

void usage()
{
    std::fprintf(stderr, "usage: mavo-startup-bench [--runs N] [--program PATH]\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    QString program = QStringLiteral(MAVO_PROGRAM_PATH);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = args.at(++i).toInt();
        } else if (args.at(i) == QLatin1String("--program") && i + 1 < args.size()) {
            program = args.at(++i);
        } else {
            usage();
            return 2;
        }
    }
    if (runs < 1) {
        usage();
        return 2;
    }

    QTemporaryDir shared;
    if (!shared.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QDir(shared.path()).mkpath(QStringLiteral("home"));

    QString error;
    std::printf("warm-up run (GStreamer registry) ...\n");
    std::fflush(stdout);
    if (!runOnce(program, shared.path(), &error)) {
        std::fprintf(stderr, "warm-up failed: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<Run> programRuns;
    std::vector<Run> minimalRuns;
    for (int i = 1; i <= runs; ++i) {
        // The minimal view runs before the program in odd runs and after it
        // in even ones.
        std::optional<Run> minimal;
        if (i % 2)
            minimal = runMinimal(&error);
        const std::optional<Run> run = runOnce(program, shared.path(), &error);
        if (!(i % 2))
            minimal = runMinimal(&error);
        if (!run || !minimal) {
            std::fprintf(stderr, "run %d failed: %s\n", i, qPrintable(error));
            return 1;
        }
        printRun(i, *run, *minimal);
        programRuns.push_back(*run);
        minimalRuns.push_back(*minimal);
    }
    return printMedians(programRuns, minimalRuns) <= kLimitMs ? 0 : 1;
}
