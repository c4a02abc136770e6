/*
 * Builds the XML text of a WLAN profile line by line and joins it with newlines.
 * buildWlanProfileXml passes the network name and the pass phrase through escapeXml before placing
 * them between tags, so characters with a meaning in XML cannot break the document. Whether the
 * pass phrase is blank decides the authentication, the encryption and the presence of the shared
 * key block, and the three have to agree.
 */
#include "WlanProfile.h"

#include <QStringList>

namespace mavo::platform {

QString escapeXml(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return out;
}

QString buildWlanProfileXml(const QString& ssid, const QString& passphrase)
{
    // Trimming serves this test alone: a phrase of spaces gives an open profile, while one with
    // spaces around it is written with them.
    const bool secured = !passphrase.trimmed().isEmpty();
    const QString name = escapeXml(ssid);
    const QString indent(4, QLatin1Char(' '));
    auto at = [&indent](int level) { return indent.repeated(level); };

    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\"?>")
          << QStringLiteral("<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">")
          << at(1) + QStringLiteral("<name>") + name + QStringLiteral("</name>")
          << at(1) + QStringLiteral("<SSIDConfig>")
          << at(2) + QStringLiteral("<SSID>")
          << at(3) + QStringLiteral("<name>") + name + QStringLiteral("</name>")
          << at(2) + QStringLiteral("</SSID>")
          << at(1) + QStringLiteral("</SSIDConfig>")
          << at(1) + QStringLiteral("<connectionType>ESS</connectionType>")
          << at(1) + QStringLiteral("<connectionMode>manual</connectionMode>")
          << at(1) + QStringLiteral("<MSM>")
          << at(2) + QStringLiteral("<security>")
          << at(3) + QStringLiteral("<authEncryption>")
          << at(4) + QStringLiteral("<authentication>") + (secured ? QStringLiteral("WPA2PSK") : QStringLiteral("open"))
                 + QStringLiteral("</authentication>")
          << at(4) + QStringLiteral("<encryption>") + (secured ? QStringLiteral("AES") : QStringLiteral("none"))
                 + QStringLiteral("</encryption>")
          << at(4) + QStringLiteral("<useOneX>false</useOneX>")
          << at(3) + QStringLiteral("</authEncryption>");
    if (secured) {
        lines << at(3) + QStringLiteral("<sharedKey>")
              << at(4) + QStringLiteral("<keyType>passPhrase</keyType>")
              << at(4) + QStringLiteral("<protected>false</protected>")
              << at(4) + QStringLiteral("<keyMaterial>") + escapeXml(passphrase) + QStringLiteral("</keyMaterial>")
              << at(3) + QStringLiteral("</sharedKey>");
    } else {
        // An open profile keeps a line of 12 spaces where the shared key block would stand.
        lines << at(3);
    }
    lines << at(2) + QStringLiteral("</security>")
          << at(1) + QStringLiteral("</MSM>")
          << QStringLiteral("</WLANProfile>");
    // join() puts newlines between the lines, so the one after the last line is added here.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace mavo::platform
