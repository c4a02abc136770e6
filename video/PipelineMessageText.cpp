/*
 * Prepares pipeline message text for use as QString: converts and shortens it, strips user info
 * from URLs, and sorts out stream warnings by keyword.
 */
#include "PipelineMessageText.h"

#include <QChar>
#include <QRegularExpression>

#include <cstring>

namespace mavo::video {

QString gcharToQString(const char* text)
{
    if (!text || !*text)
        return QString();
    const size_t length = std::strlen(text);
    // The limit counts UTF-8 bytes, not characters.
    if (length <= 4096)
        return QString::fromUtf8(text, qsizetype(length));
    return QString::fromUtf8(text, 4096) + QChar(0x2026);
}

QString scrubCredentials(const QString& text)
{
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"));
    QString result = text;
    return result.replace(userInfo, QStringLiteral("\\1"));
}

bool isRtspStreamWarning(const QString& source, const QString& text)
{
    const QString s = source.toLower();
    const QString t = text.toLower();
    // Substrings suffice: "rtph264depay0" matches on "rtp". The text matters only when the source
    // name does not match.
    for (const char* word : {"rtp", "rtsp", "depay", "decoder", "h264"}) {
        if (s.contains(QLatin1String(word)))
            return true;
    }
    for (const char* word : {"late", "jitter", "timestamp", "discont", "corrupt"}) {
        if (t.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace mavo::video
