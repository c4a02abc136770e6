/*
 * Classifies the raw text of a wired camera's stable key and brings device paths, USB ids and
 * serials into comparable forms, keeping no state beyond constant patterns and word lists. The key
 * tests build on each other: explicit prefixes are ruled out first, then V4L2 nodes, then Windows
 * paths, and only the remainder can be a caps fallback. stableKeyKind asks the same tests in a
 * fixed order and reports the first hit. Serials take a separate path through a chain of
 * rejections, and a text that passes them all is usable as a cable serial.
 */
#include "registry/DeviceIdentity.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace mavo::app {
namespace {

// Such keys carry free text after the prefix, which could contain "vid_" or "|" and be mistaken
// for a Windows path or a caps fallback. The looser tests therefore ask this first. Only the
// mf-usb-serial prefix ignores case.
bool startsWithPrefixedKind(const QString& key)
{
    return key.startsWith(QLatin1String(kMfUsbSerialKeyPrefix), Qt::CaseInsensitive)
        || key.startsWith(QLatin1String("v4l2-by-id:")) || key.startsWith(QLatin1String("v4l2-by-path:"));
}

const QRegularExpression& placeholderNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{1,4}\\s*\\(\\s*V4L2\\s*\\)$"));
    return pattern;
}

// Matches ids such as "5&1a2b3c&0&2" or the same without the last part. The hex class is lower
// case only, so the text must be lower-cased before matching.
const QRegularExpression& instanceIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+&[0-9a-f]+&\\d+(?:&\\d+)?$"));
    return pattern;
}

bool isHangul(char16_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD7B0 && c <= 0xD7FF);
}

// Plain ASCII ranges on purpose: QChar's own letter and digit tests would also accept other
// scripts.
bool isSerialChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
        || u == '-';
}

} // namespace

bool isUnboundWiredKey(const QString& stableKey)
{
    return stableKey.trimmed().startsWith(QLatin1String(kUnboundWiredKeyPrefix));
}

bool isNeverBindingWiredKey(const QString& stableKey)
{
    return isUnboundWiredKey(stableKey) || isCapsFallbackStableKey(stableKey);
}

bool isMfUsbSerialKey(const QString& stableKey)
{
    return stableKey.trimmed().startsWith(QLatin1String(kMfUsbSerialKeyPrefix), Qt::CaseInsensitive);
}

// "v4l2:video0", "video0" and "/dev//video0" all give "/dev/video0". A "v4l2-by-id:" key does not
// start with "v4l2:", so it is not stripped and gives an empty result.
QString v4l2DeviceNode(const QString& stableKey)
{
    QString key = stableKey.trimmed();
    if (key.isEmpty())
        return {};
    if (key.startsWith(QLatin1String("v4l2:"), Qt::CaseInsensitive))
        key = key.mid(5);
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(key));
    if (cleaned.startsWith(QLatin1String("/dev/video")))
        return cleaned;
    // The digit is required so that an ordinary name such as "videocam" is not taken for a node.
    if (cleaned.startsWith(QLatin1String("video")) && cleaned.size() > 5 && cleaned.at(5).isDigit())
        return QStringLiteral("/dev/") + cleaned;
    return {};
}

bool isWindowsDevicePathKey(const QString& stableKey)
{
    const QString key = stableKey.trimmed();
    // The "vid_" and "usb#" searches below look anywhere in the text, so keys of the more exact
    // kinds have to be excluded first.
    if (key.isEmpty() || startsWithPrefixedKind(key) || !v4l2DeviceNode(key).isEmpty())
        return false;
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("vid_")) || lower.contains(QLatin1String("usb#"))
        || lower.startsWith(QLatin1String("\\\\?\\")) || lower.startsWith(QLatin1String("//?/"));
}

bool isCapsFallbackStableKey(const QString& stableKey)
{
    const QString key = stableKey.trimmed();
    if (key.isEmpty() || startsWithPrefixedKind(key) || !v4l2DeviceNode(key).isEmpty()
        || isWindowsDevicePathKey(key))
        return false;
    const int bar = key.indexOf(QLatin1Char('|'));
    // The bar needs at least one character of name before it: "Cam|video/x-raw" is accepted,
    // "|video/x-raw" is not.
    if (bar < 1)
        return false;
    const QString caps = key.mid(bar + 1).trimmed();
    return !caps.isEmpty() && caps.contains(QLatin1Char('/'))
        && (caps.contains(QLatin1String("video/"), Qt::CaseInsensitive)
            || caps.contains(QLatin1String("image/"), Qt::CaseInsensitive)
            || caps.contains(QLatin1String("audio/"), Qt::CaseInsensitive));
}

bool isV4l2PlaceholderName(const QString& deviceName)
{
    return placeholderNamePattern().match(deviceName.trimmed()).hasMatch();
}

// One known id is not enough to settle the identity. With "/dev/video0", "1a2b (V4L2)", vid "1A2B"
// and a blank pid, the pid counts as unknown and the result is true.
bool isProvisionalV4lIdentity(const QString& stableKey, const QString& deviceName, const QString& usbVid,
                              const QString& usbPid)
{
    return !v4l2DeviceNode(stableKey).isEmpty() && isV4l2PlaceholderName(deviceName)
        && !(isKnownUsbId(usbVid) && isKnownUsbId(usbPid));
}

QString stableKeyKind(const QString& stableKey)
{
    const QString key = stableKey.trimmed();
    if (key.isEmpty())
        return QStringLiteral("empty");
    // Must come before the looser tests: "unbound-wired:Cam|video/x-raw" would also pass as a caps
    // fallback, since that test does not exclude this prefix.
    if (isUnboundWiredKey(key))
        return QStringLiteral("unbound-wired");
    if (key.startsWith(QLatin1String("v4l2-by-path:")))
        return QStringLiteral("v4l2-by-path");
    if (key.startsWith(QLatin1String("v4l2-by-id:")))
        return QStringLiteral("v4l2-by-id");
    if (!v4l2DeviceNode(key).isEmpty())
        return QStringLiteral("v4l2-path");
    if (isMfUsbSerialKey(key))
        return QStringLiteral("mf-usb-serial");
    if (isWindowsDevicePathKey(key))
        return QStringLiteral("win-device-path");
    if (isCapsFallbackStableKey(key))
        return QStringLiteral("caps-fallback");
    return QStringLiteral("other");
}

QString normalizeDevicePath(const QString& path)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    // All three spellings have four characters, so they can be swapped for the one canonical
    // prefix.
    if (p.startsWith(QLatin1String("//?/")) || p.startsWith(QLatin1String("//./"))
        || p.startsWith(QLatin1String("\\\\.\\")))
        p = QStringLiteral("\\\\?\\") + p.mid(4);
    p = p.toLower();
    // Drops the trailing "#{...}" interface class, so paths of one device that differ only there
    // compare equal. This also removes whatever follows it; the "\global" check below serves paths
    // without a class part.
    const int classPart = p.lastIndexOf(QLatin1String("#{"));
    if (classPart > 0)
        p.truncate(classPart);
    if (p.endsWith(QLatin1String("\\global")))
        p.chop(7);
    return p;
}

QString normalizeWiredCableSerial(const QString& serial)
{
    return serial.trimmed().toLower();
}

QString normalizeUsbId(const QString& id)
{
    QString text = id.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    text = text.toUpper();
    // Longer ids keep their last four digits and shorter ones are padded: "00001a2b" becomes
    // "1A2B" and "0x1a2" becomes "01A2". Blank text turns into "0000", which isKnownUsbId treats
    // as unknown.
    if (text.size() > 4)
        text = text.right(4);
    text = text.rightJustified(4, QLatin1Char('0'));
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')))
            return {};
    }
    return text;
}

bool isKnownUsbId(const QString& id)
{
    const QString normalized = normalizeUsbId(id);
    return !normalized.isEmpty() && normalized != QLatin1String("0000");
}

bool parseUsbVidPid(const QString& text, QString* vid, QString* pid)
{
    // The vendor id must come first, with at most 24 characters between the two parts.
    // "vid_1a2b&pid_00ff" yields "1A2B" and "00FF".
    const QRegularExpression pattern(QStringLiteral("vid[_:]([0-9a-f]{4}).{0,24}pid[_:]([0-9a-f]{4})"),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    if (vid)
        *vid = match.captured(1).toUpper();
    if (pid)
        *pid = match.captured(2).toUpper();
    return true;
}

// Each check can only reject, so a new rule may be added anywhere after the empty check, which
// front() and back() rely on. "CAM-0042" passes them all.
bool isJunkUsbSerial(const QString& serial)
{
    const QString text = serial.trimmed();
    if (text.isEmpty())
        return true;
    // Separators like these belong to paths and composed ids, not to a serial.
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('#'))
        || text.contains(QLatin1Char(':')))
        return true;
    if (isGeneratedInstanceIdSerial(text) || text.size() < 2)
        return true;
    const QString lower = text.toLower();
    if (isJunkSerialWord(lower))
        return true;
    const QChar first = text.front();
    const QChar last = text.back();
    if (first == QLatin1Char('(') || first == QLatin1Char(')') || last == QLatin1Char('(') || last == QLatin1Char(')'))
        return true;
    for (const QChar c : text) {
        if (isHangul(c.unicode()))
            return true;
    }
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    if (isUsbHostControllerName(lower))
        return true;
    for (const QChar c : text) {
        if (!isSerialChar(c))
            return true;
    }
    // Catches filler such as "0000" or "FfFf", ignoring case. "000" is too short for this rule,
    // and "AAAA" passes because only digits and F count as filler.
    if (text.size() >= 4 && (first.isDigit() || first.toLower() == QLatin1Char('f'))) {
        const QChar lowerFirst = first.toLower();
        bool allSame = true;
        for (const QChar c : text)
            allSame = allSame && c.toLower() == lowerFirst;
        if (allSame)
            return true;
    }
    return false;
}

bool isGeneratedInstanceIdSerial(const QString& serial)
{
    const QString lower = serial.trimmed().toLower();
    return !lower.isEmpty() && instanceIdPattern().match(lower).hasMatch();
}

// Compares the whole text, not a part of it, so "default" is junk and "default1" is not. The
// caller must lower-case the text first.
bool isJunkSerialWord(const QString& lowerText)
{
    static const QStringList words = {
        QStringLiteral("microsoft"), QStringLiteral("windows"), QStringLiteral("unknown"),
        QStringLiteral("none"),      QStringLiteral("null"),    QStringLiteral("n/a"),
        QStringLiteral("na"),        QStringLiteral("undefined"), QStringLiteral("default"),
        QStringLiteral("serial"),    QStringLiteral("oem"),     QStringLiteral("string"),
        QStringLiteral("to be filled by o.e.m."), QStringLiteral("to be filled by o.e.m"),
    };
    return lowerText.isEmpty() || words.contains(lowerText);
}

bool isUsbHostControllerName(const QString& lowerText)
{
    static const QList<QPair<QString, QString>> phrases = {
        {QStringLiteral("usb host controller"), QStringLiteral("usbhostcontroller")},
        {QStringLiteral("host controller"), QStringLiteral("hostcontroller")},
        {QStringLiteral("standard usb"), QStringLiteral("standardusb")},
        {QStringLiteral("root hub"), QStringLiteral("roothub")},
        {QStringLiteral("generic usb"), QStringLiteral("genericusb")},
        {QStringLiteral("표준 usb"), QStringLiteral("표준usb")},
        {QStringLiteral("호스트 컨트롤러"), QStringLiteral("호스트컨트롤러")},
        {QStringLiteral("루트 허브"), QStringLiteral("루트허브")},
    };
    // With the spaces removed, "roothub" and "root  hub" with two spaces are recognised as well as
    // the normal spelling. The text must already be lower-case.
    QString compact = lowerText;
    compact.remove(QLatin1Char(' '));
    for (const auto& [phrase, compactForm] : phrases) {
        if (lowerText.contains(phrase) || compact.contains(compactForm))
            return true;
    }
    return false;
}

} // namespace mavo::app
