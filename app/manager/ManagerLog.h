#pragma once

#include <QLoggingCategory>

// The camera manager's log lines, its concern classes' included, share one
// category ("mavo.camera.manager"), defined in CameraManager.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcCameraManager)
