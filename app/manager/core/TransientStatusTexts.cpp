/*
 * Holds the untranslated sources of three passing statuses and compares a given source with them,
 * so a match does not depend on the language.
 */
#include "manager/core/TransientStatusTexts.h"

#include <QCoreApplication>

namespace mavo::app {

const char* const kReconnectingCameraText = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 재연결 중…");
const char* const kConnectedText = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "연결되었습니다");
const char* const kRestartingCameraText = QT_TRANSLATE_NOOP("mavo::app::CameraManager", "카메라 재시작 중…");

bool isTransientStatusText(const QString& source)
{
    for (const char* text : {kReconnectingCameraText, kConnectedText, kRestartingCameraText}) {
        // Compares the whole text by content, not by pointer.
        if (source == QString::fromUtf8(text))
            return true;
    }
    return false;
}

} // namespace mavo::app
