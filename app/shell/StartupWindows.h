#pragma once

#include "shell/RuntimeSupport.h"

class QGuiApplication;
class QQmlEngine;

// The two start-up windows of the operating-system check, each in a QML
// engine of its own, apart from the host window.
namespace mavo::app {

// Where every engine of the program finds its QML modules: the program's own
// module in the resources (so that the style's import of it sees its QML
// types, Theme among them, and not only the types registered from C++) and
// the control style.
void addProgramImportPaths(QQmlEngine& engine);

// Shows the best-effort warning and returns once the user confirmed or closed it.
void runSupportWarning(const RuntimeSupportVerdict& verdict);

// Shows the blocking unsupported-system window and runs the event loop until
// it ends; returns the exit code (64 unless the loop ended with another code).
int runCompatibilityGate(QGuiApplication& app, const RuntimeSupportVerdict& verdict);

} // namespace mavo::app
