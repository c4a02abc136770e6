/*
 * Decides from its arguments which status lines the settings drawer hides and which model name it
 * shows.
 */
#include "camerasettings/DrawerRules.h"

#include "registry/CameraIdentifiers.h"

namespace mavo::app {

bool isStatusHiddenInDrawer(const QString& statusSource)
{
    static const QStringList hidden = {
        QStringLiteral("무선 설정 조회(적용 전)…"),
        QStringLiteral("무선 설정 저장 중…"),
        QStringLiteral("적용 결과 확인 중…"),
        QStringLiteral("Wi-Fi SSID 변경 요청 중…"),
        QStringLiteral("SSID가 적용되었습니다. 카메라를 재시작합니다."),
        QStringLiteral("카메라 재시작 중…"),
        QStringLiteral("카메라 재시작 요청 중…"),
    };
    // The match is exact and on the source text, so it does not depend on the display language; a
    // source reworded elsewhere has to be changed here too.
    return !statusSource.isEmpty() && hidden.contains(statusSource);
}

namespace {

bool modelLooksUnknown(const QString& model)
{
    const QString text = model.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString drawerCameraModel(const QStringList& reported, const QString& serviceModel)
{
    // Stays in place when each candidate is blank or unknown: {"", " Unknown "} with "X1" leaves
    // "X1" to be normalised.
    QString model = serviceModel;
    for (const QString& candidate : reported) {
        if (!modelLooksUnknown(candidate)) {
            model = candidate;
            break;
        }
    }
    const QString known = normalizeCameraModel(model);
    return known.isEmpty() ? model : known;
}

} // namespace mavo::app
