#include "camerasettings/SerialUdevRule.h"

#include <QRegularExpression>

namespace mavo::app {

bool isUsbIdText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    return pattern.match(text).hasMatch();
}

QString serialUdevRuleText(const QString& vendorId, const QString& productId)
{
    if (!isUsbIdText(vendorId) || !isUsbIdText(productId))
        return {};
    // The group and mode cover users in dialout; the uaccess tag gives the
    // logged-in desktop user access at once, without logging in again.
    return QStringLiteral("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", "
                          "GROUP=\"dialout\", MODE=\"0660\", TAG+=\"uaccess\"\n")
        .arg(vendorId.toLower(), productId.toLower());
}

} // namespace mavo::app
