/*
 * Turns the bodies a camera sends back into typed values and builds bodies to post to it. The
 * Wi-Fi readers first try the body as a JSON object and take that answer as final; other text is
 * searched for key=value pairs and input fields, and for a channel the page's select list comes
 * before both. The helpers at the top settle what counts as a number, a key or a page element, so
 * the readers share one set of rules. An unreadable channel or name comes back as an empty
 * optional, while an unreadable image setting reads as 0.
 */
#include "camerasettings/CameraReplyReaders.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/ImageSettings.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace mavo::app {

namespace {

// The order is the order of preference: the readers take the first key that yields a usable name.
const QStringList& ssidKeys()
{
    static const QStringList keys{QStringLiteral("ssid"), QStringLiteral("SSID"), QStringLiteral("wifiSsid"),
                                  QStringLiteral("WifiSsid")};
    return keys;
}

// Also in order of preference. The last entry is the id of the page's select element, which may
// serve as a field name too.
const QStringList& channelKeys()
{
    static const QStringList keys{QStringLiteral("channel"), QStringLiteral("wifiChannel"),
                                  QStringLiteral("input-channel")};
    return keys;
}

// A JSON number with a whole value, of any size; nothing for anything else.
// The value is kept as a double so that a number beyond int still clamps.
std::optional<double> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Rejects fractions: 3.0 passes, 3.5 does not.
    if (!std::isfinite(d) || std::floor(d) != d)
        return std::nullopt;
    return d;
}

// Any whole number but 0 counts as on, so -1 gives 1. A JSON true is not a number and gives 0, as
// do a string and a missing key.
int onOffNumber(const QJsonValue& value)
{
    const std::optional<double> d = wholeNumber(value);
    return d && *d != 0 ? 1 : 0;
}

int clampedWholeNumber(const QJsonValue& value, int low, int high)
{
    const std::optional<double> d = wholeNumber(value);
    // Clamping happens on the double, because converting a value beyond int's range first would be
    // undefined. With limits 0 and 9, 1e12 gives 9 and -4 gives 0; a value that is no whole number
    // counts as 0 before its own clamp.
    return d ? int(std::clamp(*d, double(low), double(high))) : std::clamp(0, low, high);
}

// Unlike clampedWholeNumber(), this refuses what is out of range: 12 gives nothing rather than 11,
// since a clamped channel would name one the camera did not report.
std::optional<int> wholeChannel(const QJsonValue& value)
{
    const std::optional<double> d = wholeNumber(value);
    if (!d || *d < 0 || *d > kMaxWifiChannel)
        return std::nullopt;
    return int(*d);
}

// One element of a settings page: what lies between "<name" and the first
// ">" after it, and what follows up to the first closing tag.
struct PageElement
{
    QString attributes;
    QString content;
    qsizetype end = 0; // just past the closing tag
};

// Stands in for the \b of the pattern described below. It covers ASCII only, so a letter outside
// ASCII ends a tag name.
bool isPatternWordCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// The first element named `name` at or after `from` whose attributes hold
// `required` (when given): the match of "<name\b([^>]*)>([\s\S]*?)</name>"
// (any case) with that condition on the attributes, found by plain searches
// that never go back, so a page full of unclosed tags costs time in
// proportion to its size, not to its square. An opening tag whose attributes
// lack `required` is passed over up to its ">": any opening tag inside it has
// a tail of the same attributes, which lacks it too.
std::optional<PageElement> nextPageElement(const QString& text, qsizetype from, QLatin1String name,
                                           const QRegularExpression* required)
{
    const QString opener = QLatin1Char('<') + name;
    const QString closer = QStringLiteral("</") + name + QLatin1Char('>');
    qsizetype position = from;
    while (true) {
        const qsizetype open = text.indexOf(opener, position, Qt::CaseInsensitive);
        if (open < 0)
            return std::nullopt;
        const qsizetype attributesStart = open + opener.size();
        if (attributesStart < text.size() && isPatternWordCharacter(text.at(attributesStart))) {
            position = open + 1; // "<selection" is no select tag
            continue;
        }
        // The first ">" ends the tag even inside a quoted attribute value, just as [^>]* would.
        const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), attributesStart);
        if (tagEnd < 0)
            return std::nullopt; // no later tag ends either
        const QString attributes = text.mid(attributesStart, tagEnd - attributesStart);
        if (required && !required->match(attributes).hasMatch()) {
            position = tagEnd + 1;
            continue;
        }
        const qsizetype close = text.indexOf(closer, tagEnd + 1, Qt::CaseInsensitive);
        if (close < 0)
            return std::nullopt; // no later element closes either
        // For "<option>3</option>" tagEnd is 7 and close is 9, so the content is the one character
        // at 8 and end is 18, where a caller can resume the search.
        return PageElement{attributes, text.mid(tagEnd + 1, close - tagEnd - 1), close + closer.size()};
    }
}

} // namespace

// Fills *object only on success, so a caller's earlier value survives a failure. A valid JSON
// array or bare value is refused like broken JSON. Both output pointers may be null.
bool parseCameraJsonObject(const QByteArray& body, QJsonObject* object, QString* error)
{
    if (body.isEmpty()) {
        qCWarning(cameraSettingsLog()) << "parseJsonObject empty response";
        if (error)
            *error = trCameraSettings(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라에서 응답이 없습니다"));
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        if (object)
            *object = document.object();
        return true;
    }
    // Logs the size alone, so the reply's content stays out of the log.
    qCWarning(cameraSettingsLog()) << "parseJsonObject non-object body size=" << body.size();
    if (error)
        *error = trCameraSettings(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 응답을 해석할 수 없습니다"));
    return false;
}

QVariantMap imageSettingsFromDisplayJson(const QJsonObject& object)
{
    QVariantMap record;
    const auto onOff = [&object](const char* key) { return onOffNumber(object.value(QLatin1String(key))); };
    record.insert(QStringLiteral("flip"), onOff("flip"));
    record.insert(QStringLiteral("mirror"), onOff("mirror"));
    // "showgrid" wins when the reply holds both keys. With neither, "focus" stays out of the
    // record, which tells "not reported" apart from "off".
    if (object.contains(QLatin1String("showgrid")))
        record.insert(QStringLiteral("focus"), onOff("showgrid"));
    else if (object.contains(QLatin1String("focus")))
        record.insert(QStringLiteral("focus"), onOff("focus"));
    // A missing key reads as an undefined JSON value and therefore becomes 0.
    record.insert(QStringLiteral("shading"), clampedWholeNumber(object.value(QLatin1String("shading")), 0, kShadingMax));
    record.insert(QStringLiteral("sense"), clampedWholeNumber(object.value(QLatin1String("sense")), 0, kSenseMax));
    return record;
}

// Starts from the camera's own object so that fields this program does not know are sent back
// unchanged. For example, {"flip":0,"showgrid":1,"focus":1} with a request of flip=1 becomes
// {"flip":1}.
QJsonObject mergeDisplayPostBody(const QJsonObject& current, const QVariantMap& requested)
{
    QJsonObject body = current;
    for (auto it = requested.cbegin(); it != requested.cend(); ++it)
        body.insert(it.key(), it.value().toInt());
    if (!requested.contains(QStringLiteral("showgrid")))
        body.remove(QStringLiteral("showgrid"));
    // Runs after the requested keys are copied in, so it drops a requested "focus" as well; a
    // caller has to ask for "showgrid" instead.
    body.remove(QStringLiteral("focus"));
    return body;
}

QString decodeCameraText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text without "%" is returned as it stands, which spares plain names the decoding step.
    if (trimmed.isEmpty() || !trimmed.contains(QLatin1Char('%')))
        return trimmed;
    // "My%20Cam" becomes "My Cam". A "+" stays a plus, and spaces that come out of the decoding
    // are kept because trimming happened before it.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(trimmed.toUtf8()));
}

// Accepts "AUTO" in any case as 0, and one or two digits up to the maximum: "07" gives 7, "12" and
// "+6" give nothing.
std::optional<int> parseChannelText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0)
        return 0;
    // Two digits at most also keeps toInt() far from overflowing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int channel = trimmed.toInt();
    if (channel < 0 || channel > kMaxWifiChannel)
        return std::nullopt;
    return channel;
}

// A key with an unusable value does not end the search: {"channel":"x","wifiChannel":6} gives 6.
// Strings go through the text rules and numbers through the whole-number rules.
std::optional<int> channelFromJson(const QJsonObject& object)
{
    for (const QString& key : channelKeys()) {
        if (!object.contains(key))
            continue;
        const QJsonValue value = object.value(key);
        std::optional<int> channel;
        if (value.isString())
            channel = parseChannelText(value.toString());
        else
            channel = wholeChannel(value);
        if (channel)
            return channel;
    }
    return std::nullopt;
}

std::optional<QString> ssidFromWifiJson(const QJsonObject& object)
{
    for (const QString& key : ssidKeys()) {
        if (!object.contains(key))
            continue;
        // toString() gives an empty string for anything but a JSON string, so a numeric or null
        // name is passed over and the next key is tried.
        const QString name = decodeCameraText(object.value(key).toString());
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// Finds key=value at the very start of the text or after "&" or "?", in any letter case.
// "a=1&ssid=My%20Cam#x" gives "My Cam" for the key "ssid". A missing key and an empty value both
// return an empty string.
QString formQueryValue(const QString& text, const QString& key)
{
    // The key is escaped so that its characters are matched literally. The value ends at "&",
    // white space, "#" or a quote, which lets the pattern pick a query out of a link inside a
    // page.
    const QRegularExpression pattern(
        QStringLiteral("(?:^|[&?])%1=([^&\\s#\"']*)").arg(QRegularExpression::escape(key)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? decodeCameraText(match.captured(1)) : QString();
}

// The attributes may stand in either order, so there is one pattern for each. [^>]* keeps both
// attributes within the same tag; without it the name of one field could pair with the value of
// another.
QString htmlInputValue(const QString& text, const QString& name)
{
    const QString escaped = QRegularExpression::escape(name);
    const QRegularExpression nameFirst(
        QStringLiteral("name=[\"']%1[\"'][^>]*value=[\"']([^\"']*)[\"']").arg(escaped),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression valueFirst(
        QStringLiteral("value=[\"']([^\"']*)[\"'][^>]*name=[\"']%1[\"']").arg(escaped),
        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* pattern : {&nameFirst, &valueFirst}) {
        const QRegularExpressionMatch match = pattern->match(text);
        // The first match decides, even when its value is empty.
        if (match.hasMatch())
            return decodeCameraText(match.captured(1));
    }
    return {};
}

// Reads the channel from the selected option of the select element whose id is "input-channel".
// For an option written <option value="6" selected>, the value attribute gives 6.
std::optional<int> channelFromWifiPage(const QString& text)
{
    // \1 demands the same quote at the end as at the start.
    static const QRegularExpression channelId(QStringLiteral("\\bid\\s*=\\s*([\"'])input-channel\\1"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Needs a space or the start in front, so "data-selected" does not count, while bare
    // "selected" and "selected=..." both do.
    static const QRegularExpression selectedPattern(QStringLiteral("(?:^|\\s)selected(?:\\s|=|/|$)"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valuePattern(
        QStringLiteral("\\bvalue\\s*=\\s*([\"'])(.*?)\\1"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tagPattern(QStringLiteral("<[^>]*>"));

    const std::optional<PageElement> select = nextPageElement(text, 0, QLatin1String("select"), &channelId);
    if (!select)
        return std::nullopt;
    qsizetype from = 0;
    while (const std::optional<PageElement> option =
               nextPageElement(select->content, from, QLatin1String("option"), nullptr)) {
        // Moves on before the tests below, otherwise the continue would find the same option again
        // for ever.
        from = option->end;
        if (!selectedPattern.match(option->attributes).hasMatch())
            continue;
        const QRegularExpressionMatch value = valuePattern.match(option->attributes);
        QString chosen;
        if (value.hasMatch()) {
            chosen = value.captured(2).trimmed();
        } else {
            // Without a value attribute the option's text counts, as in HTML. Nested tags are
            // removed first, so "<b>6</b>" leaves "6".
            chosen = option->content.trimmed();
            chosen.remove(tagPattern);
            chosen = chosen.trimmed();
        }
        // The first selected option settles the matter; an unreadable one gives nothing instead of
        // trying later options.
        return parseChannelText(chosen);
    }
    return std::nullopt;
}

std::optional<int> parseWifiChannel(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // An object without a usable channel ends the search here; its text is not scanned as a page.
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        return channelFromJson(document.object());
    const QString text = QString::fromUtf8(body);
    if (const auto channel = channelFromWifiPage(text))
        return channel;
    // Both text forms are tried for one key before the next key, so the key's rank counts for more
    // than the form it was found in.
    for (const QString& key : channelKeys()) {
        if (const auto channel = parseChannelText(formQueryValue(text, key)))
            return channel;
        if (const auto channel = parseChannelText(htmlInputValue(text, key)))
            return channel;
    }
    return std::nullopt;
}

std::optional<QString> parseWifiSsid(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        return ssidFromWifiJson(document.object());
    const QString text = QString::fromUtf8(body).trimmed();
    // What still starts like JSON here is broken or is an array. Refusing it keeps the searches
    // below from lifting a name out of a fragment such as {"url":"?ssid=x.
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    for (const QString& key : ssidKeys()) {
        QString value = formQueryValue(text, key);
        if (value.isEmpty())
            value = htmlInputValue(text, key);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// Looks for signs of failure and takes everything else, an empty body included, as acceptance.
bool wifiFormPostAccepted(const QByteArray& body, QString* error)
{
    const auto reject = [error] {
        if (error)
            *error = trCameraSettings(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService",
                                                        "SSID 변경에 실패했습니다. SSID 형식이나 길이를 확인하세요."));
        return false;
    };
    if (body.isEmpty())
        return true;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue errorValue = object.value(QLatin1String("error"));
        // An empty "error" string does not count as a failure, and neither does an "error" that is
        // not a string.
        if (errorValue.isString() && !errorValue.toString().trimmed().isEmpty())
            return reject();
        // When present, "success" has to be the JSON value true; 1 or "true" as a string is a
        // rejection.
        if (object.contains(QLatin1String("success")) && object.value(QLatin1String("success")) != QJsonValue(true))
            return reject();
        const QJsonValue result = object.value(QLatin1String("result"));
        if (result.isString()) {
            const QString word = result.toString().trimmed().toLower();
            if (word == QLatin1String("fail") || word == QLatin1String("error"))
                return reject();
        }
        return true;
    }
    const QString text = QString::fromUtf8(body).trimmed().toLower();
    // Plain text is refused if either word occurs anywhere in it, even inside a longer word such
    // as "failed".
    if (text.contains(QLatin1String("error")) || text.contains(QLatin1String("fail")))
        return reject();
    return true;
}

QByteArray wifiFormPostBody(const QString& field, const QString& value)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QStringLiteral("wifi-settings"));
    query.addQueryItem(field, value);
    // FullyEncoded percent-encodes spaces and non-ASCII letters: the field "ssid" with "My Cam"
    // gives id=wifi-settings&ssid=My%20Cam.
    return query.query(QUrl::FullyEncoded).toUtf8();
}

QByteArray rebootCommandBody()
{
    return QByteArrayLiteral("{\"cmd\":\"reboot\"}");
}

} // namespace mavo::app
