#pragma once

#include <QString>

// The one spelling of a flag in log lines and diagnostics: "true" or "false".
// Reentrant; callable from any thread.
namespace mavo::base {

QString boolText(bool value);

} // namespace mavo::base
