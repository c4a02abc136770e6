/*
 * Brings an RTSP address into one comparable form by parsing it, rewriting scheme, host and path,
 * and printing it again.
 */
#include "settings/RtspAddressNormalization.h"

#include <QStringList>
#include <QUrl>

namespace mavo::app {

QString removeDotSegments(const QString& path)
{
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList segments = (absolute ? path.mid(1) : path).split(QLatin1Char('/'));
    QStringList kept;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        const bool last = i + 1 == segments.size();
        // The length tells ".." from ".": only the former takes back a segment, and with nothing
        // left to take back it is dropped.
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            if (segment.size() == 2 && !kept.isEmpty())
                kept.removeLast();
            // The empty segment produces the trailing slash: /a/b/../c/. keeps a, c and an empty
            // one, giving /a/c/.
            if (last)
                kept.append(QString());
            continue;
        }
        kept.append(segment);
    }
    return (absolute ? QStringLiteral("/") : QString()) + kept.join(QLatin1Char('/'));
}

QString normalizeRtspAddress(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::TolerantMode);
    // Tolerant parsing accepts many odd texts, so scheme and host are checked separately. The
    // scheme may be in any case here because it is rewritten next.
    if (!url.isValid() || url.scheme().compare(QLatin1String("rtsp"), Qt::CaseInsensitive) != 0
        || url.host(QUrl::FullyDecoded).isEmpty())
        return QString();
    url.setScheme(QStringLiteral("rtsp"));
    url.setHost(url.host(QUrl::FullyDecoded).toLower());
    url.setFragment(QString());
    // Qt's own path normalisation also drops segments that only start with
    // a dot and one leading slash per call; the encoded path keeps "%2F"
    // inside a segment.
    url.setPath(removeDotSegments(url.path(QUrl::FullyEncoded)), QUrl::TolerantMode);
    return url.toString(QUrl::PrettyDecoded | QUrl::RemoveFragment);
}

} // namespace mavo::app
