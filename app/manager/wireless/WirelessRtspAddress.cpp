/*
 * Clears the user info of a parsed address, so log lines can name the camera's URL without its
 * login.
 */
#include "manager/wireless/WirelessRtspAddress.h"

#include <QUrl>

namespace mavo::app {

QString rtspUrlForLog(const QString& url)
{
    const QString trimmed = url.trimmed();
    QUrl parsed(trimmed);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return trimmed;
    parsed.setUserInfo(QString());
    return parsed.toString();
}

} // namespace mavo::app
