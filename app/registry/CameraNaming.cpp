/*
 * Decides what a camera is called: default names, checks on typed names, the rules for network
 * names and the row shown for a registration. Default names are produced in the current language
 * but recognised in three, so a name stored under one language is still known as a default after a
 * switch. Network names are handled as a fixed prefix plus a suffix, and most checks here build on
 * that split. decorateForDisplay combines these rules into a copy of the record and leaves the
 * record itself unchanged.
 */
#include "registry/CameraNaming.h"

#include "registry/CameraIdentifiers.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

namespace mavo::app {
namespace {

const QStringList& wirelessDefaultNames()
{
    // The translations of the default name must appear here word for word; otherwise
    // isDefaultWirelessName takes the translated default for some other name.
    static const QStringList names = {QStringLiteral("무선 카메라"), QStringLiteral("Wireless camera"),
                                      QStringLiteral("無線カメラ")};
    return names;
}

const QStringList& wiredBaseNames()
{
    static const QStringList names = {QStringLiteral("유선 카메라"), QStringLiteral("Wired camera"),
                                      QStringLiteral("有線カメラ")};
    return names;
}

QString decodedTrimmed(const QString& text)
{
    QString t = text.trimmed();
    if (t.contains(QLatin1Char('%')))
        t = QUrl::fromPercentEncoding(t.toUtf8()).trimmed();
    return t;
}

bool isConfigurableSuffixChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

} // namespace

QString defaultWirelessName()
{
    return QCoreApplication::translate("mavo::app::CameraRegistry", "무선 카메라");
}

QString wiredBaseName()
{
    return QCoreApplication::translate("mavo::app::CameraRegistry", "유선 카메라");
}

QString wiredDefaultName(int number)
{
    // Numbers start at 1, so 0 and negative values also give 1.
    return wiredBaseName() + QLatin1Char(' ') + QString::number(number < 2 ? 1 : number);
}

bool isDefaultWirelessName(const QString& name)
{
    return wirelessDefaultNames().contains(name.trimmed());
}

bool isDefaultWiredBaseName(const QString& name)
{
    const QString t = name.trimmed();
    return wiredBaseNames().contains(t) || t == QLatin1String("Camera");
}

// "Wired camera" gives 1 and "Wired camera 3" gives 3, while "Wired camera 0" and "Wired cameras"
// are no default names. On false, *number is left untouched.
bool parseWiredDefaultName(const QString& name, int* number)
{
    const QString t = name.trimmed();
    for (const QString& base : wiredBaseNames()) {
        if (t == base) {
            if (number)
                *number = 1;
            return true;
        }
        // The space belongs to the match, so a longer word that merely begins with the base name
        // is not taken for a numbered default.
        if (t.startsWith(base + QLatin1Char(' '))) {
            bool ok = false;
            const int n = t.mid(base.size() + 1).trimmed().toInt(&ok);
            if (ok && n > 0) {
                if (number)
                    *number = n;
                return true;
            }
        }
    }
    return false;
}

int wiredDefaultNumberOf(const QVariantMap& record)
{
    // The stored number wins over the one in the name. 0 as the result means that neither gave a
    // number.
    const int stored = record.value(QStringLiteral("wiredDefaultNumber")).toInt();
    if (stored > 0)
        return stored;
    int parsed = 0;
    return parseWiredDefaultName(record.value(QStringLiteral("displayName")).toString(), &parsed) ? parsed : 0;
}

bool hasUserChosenName(const QVariantMap& record)
{
    const QString name = record.value(QStringLiteral("displayName")).toString();
    // The flag alone is not enough: a bare default name does not count as chosen even when marked
    // as edited. A numbered default such as "Wired camera 2" does count once the flag is set.
    return record.value(QStringLiteral("nameUserEdited")).toBool() && !isDefaultWirelessName(name)
        && !isDefaultWiredBaseName(name);
}

bool isValidDisplayNameChars(const QString& name)
{
    static const QString forbidden = QStringLiteral("\"\\/:*?<>|");
    // Starts false for an empty name, which therefore passes here; displayNameProblem reports
    // emptiness before it calls this.
    bool onlyDots = !name.isEmpty();
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return false;
        onlyDots = onlyDots && c == QLatin1Char('.');
    }
    // "." and ".." name the folder itself or its parent, not a folder of their own.
    return !onlyDots;
}

DisplayNameProblem displayNameProblem(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return DisplayNameProblem::Empty;
    // The length is that of the trimmed name in UTF-16 units, so 20 passes and 21 does not.
    if (t.size() > kMaxDisplayNameLength)
        return DisplayNameProblem::TooLong;
    if (!isValidDisplayNameChars(t))
        return DisplayNameProblem::BadCharacters;
    return DisplayNameProblem::None;
}

bool isWirelessSsidDisplayName(const QString& name)
{
    return name.trimmed().startsWith(QLatin1String(kWirelessSsidPrefix));
}

bool shouldPrefillWirelessRename(bool nameUserEdited, const QString& displayName)
{
    // The one case without a prefill is a network name that the user has not edited.
    return nameUserEdited || !isWirelessSsidDisplayName(displayName);
}

QString prefixedWirelessSsid(const QString& text)
{
    const QString t = decodedTrimmed(text);
    // The prefix is matched with its exact case, after percent-decoding and trimming.
    return t.startsWith(QLatin1String(kWirelessSsidPrefix)) ? t : QString();
}

QString canonicalWirelessSsid(const QString& ssid)
{
    const QString prefixed = prefixedWirelessSsid(ssid);
    // 5 is the length of kWirelessSsidPrefix, also written out in the two functions below, so a
    // change of the prefix must change all three. A name that already has the prefix is checked
    // for its maximum length alone: 20 characters behind the prefix pass, 21 give an empty string.
    if (!prefixed.isEmpty())
        return prefixed.size() - 5 <= kMaxWifiSsidLength ? prefixed : QString();
    const QString bare = decodedTrimmed(ssid);
    // This name would otherwise satisfy the suffix rules and come out with the camera prefix in
    // front.
    if (bare.isEmpty() || bare.compare(QLatin1String("MyNetwork"), Qt::CaseInsensitive) == 0)
        return {};
    const QString candidate = QLatin1String(kWirelessSsidPrefix) + bare;
    // A bare name must meet the full rules once prefixed: "Garage01" has the minimum of 8
    // characters and passes, "cam" gives an empty string.
    return isValidConfigurableWifiSsid(candidate) ? candidate : QString();
}

bool isValidConfigurableWifiSsid(const QString& ssid)
{
    const QString t = ssid.trimmed();
    if (!t.startsWith(QLatin1String(kWirelessSsidPrefix)) || containsWhitespace(t))
        return false;
    const QString suffix = t.mid(5);
    if (suffix.size() < kMinWifiSsidLength || suffix.size() > kMaxWifiSsidLength)
        return false;
    for (const QChar c : suffix) {
        if (!isConfigurableSuffixChar(c))
            return false;
    }
    return true;
}

QString configurableWifiSsidSuffix(const QString& ssid)
{
    return isValidConfigurableWifiSsid(ssid) ? ssid.trimmed().mid(5) : QString();
}

QString editableWifiSsidSuffix(const QString& text)
{
    const QLatin1String prefix(kWirelessSsidPrefix);
    // Just one prefix at the very start is dropped: "NOLT_My Cam!" leaves "MyCam". The length is
    // not checked here.
    const QStringView rest = text.startsWith(prefix) ? QStringView(text).mid(prefix.size()) : QStringView(text);
    QString suffix;
    suffix.reserve(rest.size());
    for (const QChar c : rest) {
        if (isConfigurableSuffixChar(c))
            suffix.append(c);
    }
    return suffix;
}

QString wirelessAutoDisplayName(const QString& name)
{
    const QString t = name.trimmed();
    return isWirelessSsidDisplayName(t) && isValidDisplayNameChars(t) ? t : defaultWirelessName();
}

QString shortIdFor(const QVariantMap& record)
{
    if (record.value(QStringLiteral("type")).toString() == QLatin1String("wireless")) {
        const QUrl url(record.value(QStringLiteral("rtspUrl")).toString(), QUrl::TolerantMode);
        const QString host = url.host(QUrl::FullyDecoded);
        // A wireless camera is identified by its host, or by "AP" when its address has none.
        return host.isEmpty() ? QStringLiteral("AP") : host;
    }
    const QString key = record.value(QStringLiteral("stableKey")).toString();
    if (key.isEmpty())
        return {};
    const QStringList parts = key.split(QLatin1Char('#'));
    // The last non-empty piece between # signs is taken, so "usb#x1#ab12#" gives "AB12". A key
    // with nothing but # signs and spaces falls through to its last 12 characters.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        const QString part = it->trimmed();
        if (!part.isEmpty())
            return part.toUpper().left(16);
    }
    return key.right(12);
}

QVariantMap decorateForDisplay(const QVariantMap& record)
{
    QVariantMap row = record;
    const QString type = record.value(QStringLiteral("type")).toString();
    const bool userEdited = record.value(QStringLiteral("nameUserEdited")).toBool();
    QString shown = record.value(QStringLiteral("displayName")).toString();
    if (type == QLatin1String("wireless") && !userEdited)
        shown = wirelessAutoDisplayName(shown);
    else if (type == QLatin1String("wired") && !userEdited)
        shown = wiredDefaultName(qMax(1, wiredDefaultNumberOf(record)));
    row.insert(QStringLiteral("displayNameForUi"), shown);
    row.insert(QStringLiteral("nameUnresolved"), false);
    row.insert(QStringLiteral("shortId"), shortIdFor(record));
    // Confidence and source are replaced together with the missing model, so the row does not
    // claim a source for a model it lacks.
    if (record.value(QStringLiteral("cameraModel")).toString().trimmed().isEmpty()) {
        row.insert(QStringLiteral("cameraModel"), QStringLiteral("unknown"));
        row.insert(QStringLiteral("modelConfidence"), QStringLiteral("unknown"));
        row.insert(QStringLiteral("modelSource"), QStringLiteral("unresolved"));
    }
    return row;
}

} // namespace mavo::app
