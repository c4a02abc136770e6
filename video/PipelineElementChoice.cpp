/*
 * Picks pipeline elements by asking whether a factory of each candidate name exists, for the
 * decoder as for the recording elements.
 */
#include "PipelineElementChoice.h"

#include "ElementAvailability.h"
#include "H264ElementNames.h"

#include <QDebug>

namespace mavo::video {

QString selectH264Decoder()
{
    const QString override = QString::fromLatin1(qgetenv("MAVO_H264_DECODER")).trimmed();
    if (!override.isEmpty()) {
        if (elementFactoryExists(override))
            return override;
        // An override that is not installed is logged, and the choice goes on as if none were set.
        qWarning().noquote() << QStringLiteral("h264-decoder-override-unavailable name=%1 fallingBack=auto").arg(override);
    }
    // The list's order is the preference.
    for (const QString& name : previewH264DecoderNames()) {
        if (elementFactoryExists(name))
            return name;
    }
    return QString();
}

QStringList missingRecordingElements()
{
    QStringList missing;
    for (const char* name : {"queue", "h264parse", "mp4mux", "filesink"}) {
        if (!elementFactoryExists(name))
            missing << QString::fromLatin1(name);
    }
    return missing;
}

} // namespace mavo::video
