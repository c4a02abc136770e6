/*
 * Lets the service's source files log under one shared category.
 */
#pragma once

#include <QLoggingCategory>

namespace mavo::app {

Q_DECLARE_LOGGING_CATEGORY(lcWifiConnect)

} // namespace mavo::app
