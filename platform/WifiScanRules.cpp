/*
 * Turns raw scan values into channel numbers, BSSID text and one entry per network name, and finds
 * the local address that shares a camera's subnet. Apart from localCameraSubnetAddress, which
 * reads the machine's interfaces, the results depend on the arguments alone. Malformed input gives
 * 0 or an empty text instead of an error, except in normalizeBssidText, which hands the text back
 * in upper case.
 */
#include "WifiScanRules.h"


#include <QHash>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QStringList>

namespace mavo::platform {

int wifiChannelForFrequencyMhz(int mhz)
{
    // The bounds keep 2484 MHz out, for which the formula would give 15. Inside them 2437 gives
    // (2437 - 2407) / 5 = 6.
    if (mhz >= 2412 && mhz <= 2472)
        return (mhz - 2407) / 5;
    return 0;
}

QString formatBssid(const QByteArray& macBytes)
{
    if (macBytes.size() != 6)
        return {};
    QStringList parts;
    // Where char is signed, 0xF0 would reach arg() as a negative number without the cast to uchar.
    for (char byte : macBytes)
        parts << QStringLiteral("%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

QString normalizeBssidText(const QString& mac)
{
    static const QRegularExpression sixPairs(
        QStringLiteral("^([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]"
                       "([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})$"));
    const QString trimmed = mac.trimmed();
    const auto match = sixPairs.match(trimmed);
    if (!match.hasMatch())
        return trimmed.toUpper();
    QStringList parts;
    // Capture 0 is the whole match, so the pairs start at 1.
    for (int i = 1; i <= 6; ++i)
        parts << match.captured(i).toUpper();
    return parts.join(QLatin1Char(':'));
}

QList<WifiNetworkInfo> dedupeNetworksByName(const QList<WifiNetworkInfo>& entries)
{
    QHash<QString, WifiNetworkInfo> best;
    for (const WifiNetworkInfo& entry : entries) {
        if (entry.ssid.isEmpty())
            continue;
        auto it = best.find(entry.ssid);
        if (it == best.end())
            best.insert(entry.ssid, entry);
        else if (entry.signalQuality > it->signalQuality)
            *it = entry;
    }
    return best.values();
}

QString cameraSubnetPrefix(const QString& cameraAddress)
{
    QHostAddress address;
    if (!address.setAddress(cameraAddress.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return {};
    const QStringList octets = address.toString().split(QLatin1Char('.'));
    if (octets.size() != 4)
        return {};
    return octets.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
}

QString localCameraSubnetAddress(const QString& cameraAddress)
{
    const QString prefix = cameraSubnetPrefix(cameraAddress);
    if (prefix.isEmpty())
        return {};
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            // The prefix ends with a dot, so a third octet of 1 does not match one of 10.
            const QString text = ip.toString();
            if (text.startsWith(prefix))
                return text;
        }
    }
    return {};
}

} // namespace mavo::platform
