/*
 * Turns environment variables into bounded settings for the preview queue and the RTSP jitter
 * buffer, and gives the resulting combinations short names. The readers keep no state and look
 * their variable up at each call. Text that cannot be understood leads to a built-in default
 * instead of an error.
 */
#include "PreviewTuning.h"

#include <QThread>
#include <QtGlobal>

namespace mavo::video {

int boundedIntFromEnvironment(const char* name, int fallback, int minimum, int maximum)
{
    bool ok = false;
    // An unset variable arrives here as empty text, which toInt rejects, so it takes the same path
    // as a malformed one.
    const int value = QString::fromLatin1(qgetenv(name)).trimmed().toInt(&ok, 10);
    // With the latency's 200, 0 and 2000, "-5" gives 200, not 0, while "9000" gives 2000.
    if (!ok || value < minimum)
        return fallback;
    return qMin(value, maximum);
}

int previewQueueMaxBuffers()
{
    return boundedIntFromEnvironment("MAVO_RTSP_PREVIEW_QUEUE_BUFFERS", 1, 1, 120);
}

int previewQueueLeakyMode()
{
    const QByteArray raw = qgetenv("MAVO_RTSP_PREVIEW_QUEUE_LEAKY");
    if (raw.isEmpty())
        return 2;
    const QString text = QString::fromLatin1(raw).trimmed().toLower();
    if (text == QLatin1String("0") || text == QLatin1String("none") || text == QLatin1String("no"))
        return 0;
    if (text == QLatin1String("1") || text == QLatin1String("upstream"))
        return 1;
    if (text == QLatin1String("2") || text == QLatin1String("downstream") || text == QLatin1String("yes")
        || text == QLatin1String("true"))
        return 2;
    // Catches numbers the comparisons above miss: "02" reads as 2 and "00" as 0, while "7" ends at
    // the default.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok && value >= 0 && value <= 2)
        return value;
    return 2;
}

QString leakyModeName(int leakyMode)
{
    switch (leakyMode) {
    case 0: return QStringLiteral("none");
    case 1: return QStringLiteral("upstream");
    case 2: return QStringLiteral("downstream");
    default: return QStringLiteral("unknown");
    }
}

QString rtspQueueProfileName(int maxBuffers, int leakyMode)
{
    if (maxBuffers == 1) {
        if (leakyMode == 2)
            return QStringLiteral("Q1");
        if (leakyMode == 0)
            return QStringLiteral("Qblock");
        return QStringLiteral("Qcustom");
    }
    // With mode 2, 8 buffers are deep and 7 are not.
    if (maxBuffers > 7 && leakyMode == 2)
        return QStringLiteral("Qdeep");
    return QStringLiteral("Qcustom");
}

int rtspJitterLatencyMs()
{
    return boundedIntFromEnvironment("MAVO_RTSP_JITTER_LATENCY_MS", 200, 0, 2000);
}

bool rtspDropOnLatency()
{
    const QByteArray raw = qgetenv("MAVO_RTSP_DROP_ON_LATENCY");
    if (raw.isEmpty())
        return true;
    const QString text = QString::fromLatin1(raw).trimmed().toLower();
    // Only these four words switch dropping off; a value of blanks keeps it on.
    return !(text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("off")
             || text == QLatin1String("no"));
}

QString rtspJitterProfileName(int latencyMs, bool dropOnLatency)
{
    if (latencyMs == 0)
        return dropOnLatency ? QStringLiteral("baseline") : QStringLiteral("custom");
    if (latencyMs == 200)
        return dropOnLatency ? QStringLiteral("B1") : QStringLiteral("B2");
    if (latencyMs == 100 && dropOnLatency)
        return QStringLiteral("B3");
    return QStringLiteral("custom");
}

int previewConversionThreads()
{
    // 16 threads give 4, 2 give 2.
    return qBound(1, QThread::idealThreadCount(), 4);
}

} // namespace mavo::video
