/*
 * Decides which enumerated serial ports may be offered as a camera's settings port and builds the
 * texts shown for them. The filter looks at the bare device name, so it runs the name through the
 * normalizer first, while a list row keeps the name as enumerated for its id. Port-open failures
 * are recognized by their Korean wording, so that check depends on the texts used where the errors
 * are made.
 */
#include "camerasettings/SerialPortCandidates.h"

#include <QStringList>

namespace mavo::app {

QString normalizeSerialPortName(const QString& name)
{
    QString out = name.trimmed();
    if (out.startsWith(QLatin1String("/dev/")))
        out.remove(0, 5);
    if (out.startsWith(QLatin1String("\\\\.\\")))
        out.remove(0, 4);
    return out;
}

bool isSettingsPortCandidate(const QString& name, const QString& description, bool deviceFileNaming)
{
    const QString normalized = normalizeSerialPortName(name);
    if (normalized.isEmpty())
        return false;
    // Tested before the naming rules, so it applies to both naming schemes.
    if (description.trimmed().contains(QLatin1String("Bluetooth"), Qt::CaseInsensitive))
        return false;
    if (!deviceFileNaming)
        return normalized.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    if (normalized.startsWith(QLatin1String("ttyS"), Qt::CaseInsensitive))
        return false;
    // The last two are searched anywhere in the name because macOS puts a prefix before them, as
    // in cu.usbserial-110.
    return normalized.startsWith(QLatin1String("ttyUSB"), Qt::CaseInsensitive)
           || normalized.startsWith(QLatin1String("ttyACM"), Qt::CaseInsensitive)
           || normalized.contains(QLatin1String("usbserial"), Qt::CaseInsensitive)
           || normalized.contains(QLatin1String("usbmodem"), Qt::CaseInsensitive);
}

QString serialPortRowDescription(const SerialPortDescriptor& port)
{
    const QString description = port.description.trimmed();
    if (!description.isEmpty())
        return QStringLiteral("%1 (%2)").arg(description, port.name);
    const QString manufacturer = port.manufacturer.trimmed();
    if (!manufacturer.isEmpty())
        return QStringLiteral("%1 (%2)").arg(manufacturer, port.name);
    return port.name;
}

QVariantMap serialPortRow(const SerialPortDescriptor& port)
{
    return QVariantMap{{QStringLiteral("id"), port.name},
                       {QStringLiteral("description"), serialPortRowDescription(port)}};
}

QString formatUsbId(bool present, quint16 id)
{
    if (!present)
        return QStringLiteral("-");
    // Padded to four digits: 0x403 becomes 0403.
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

bool isSettingsPortOpenError(const QString& text)
{
    static const QStringList exact{
        QStringLiteral("설정 포트가 없습니다"),
        QStringLiteral("이 포트를 사용할 권한이 없습니다"),
        QStringLiteral("설정 포트를 열 수 없습니다"),
        QStringLiteral("설정 포트 열기 시간이 초과되었습니다"),
        QStringLiteral("설정 포트 열기 실패"),
        QStringLiteral("COM 포트가 없습니다"),
        QStringLiteral("COM 포트 접근이 거부되었습니다"),
        QStringLiteral("COM 포트를 열 수 없습니다"),
        QStringLiteral("COM 포트 열기 시간이 초과되었습니다"),
        QStringLiteral("COM 포트 열기 실패"),
    };
    if (exact.contains(text))
        return true;
    // Matched by its start because the text goes on with advice about the cable.
    return text.startsWith(QStringLiteral("설정 포트를 찾을 수 없습니다"))
           || text.startsWith(QStringLiteral("COM 포트를 찾을 수 없습니다"));
}

} // namespace mavo::app
