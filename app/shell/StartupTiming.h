#pragma once

#include <QString>
#include <QtGlobal>

class QQuickWindow;

// How long the slow steps of start-up took, written as one debug line once
// the main page's first frame is on screen, so that a start-up benchmark
// (bench/startup_bench.cpp) can read it from the session log.
namespace mavo::app {

enum class StartupStep { Fonts, Snapshot };

// Remembers the wall time of a step in milliseconds (the last call counts).
// GUI thread only.
void recordStartupStepTime(StartupStep step, qint64 milliseconds);

// Milliseconds since the process was started, -1 when unknown. The kernel
// counts the start in clock ticks (usually 10 ms).
qint64 millisecondsSinceProcessStart();

// "startup-timing mainPageFirstFrameMs=%1 fontsMs=%2 snapshotMs=%3"; a step
// that was not recorded reads -1.
QString startupTimingLine(qint64 sinceStartMs);

// Logs the timing line at debug level after the window's next frame, once.
void logStartupTimingAfterNextFrame(QQuickWindow* window);

} // namespace mavo::app
