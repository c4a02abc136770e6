#pragma once

#include <QString>

namespace mavo::video {

// The operating system as the log lines and the recording metadata name it.
inline QString osName()
{
    return QStringLiteral("linux");
}

} // namespace mavo::video
