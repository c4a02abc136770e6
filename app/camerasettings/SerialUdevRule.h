#pragma once

#include <QString>

// The udev rule that lets the desktop user open a camera's settings port.
namespace mavo::app {

// Four hexadecimal digits, any case.
bool isUsbIdText(const QString& text);
// One line for the tty of that USB vendor and product (ids lower-cased), or
// an empty text when either id is not four hexadecimal digits.
QString serialUdevRuleText(const QString& vendorId, const QString& productId);

// Where the helper puts the rule.
inline constexpr char kSerialUdevRulePath[] = "/etc/udev/rules.d/99-mavo-camera-serial.rules";

} // namespace mavo::app
