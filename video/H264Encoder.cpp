/*
 * Picks an encoder from the registered candidates and turns a quality preset into properties on
 * it. encodingQualitySettings gives the preset's row; plannedEncoderSettings reports that row as
 * asked, while configureH264Encoder pushes it into the element and reports the outcome. Both
 * encoder branches write through setNumericProperty, which passes over a property the element
 * lacks, and readBack fetches what a property then holds. No state is kept between calls, but the
 * factory name handed in must be that of the element, because it alone selects the branch and with
 * it the bitrate unit.
 */
#include "H264Encoder.h"

#include "ElementAvailability.h"
#include "H264ElementNames.h"

#include <gst/gst.h>

#include <limits>
#include <optional>

namespace mavo::video {

namespace {

GParamSpec* findProperty(GstElement* element, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
}

// Sets an integer-like property through a GValue of the property's own type:
// the encoders disagree on int, uint, enum and bool for the same property
// names, and a variadic g_object_set with the wrong width is undefined.
bool setNumericProperty(GstElement* element, const char* name, qint64 value)
{
    GParamSpec* pspec = findProperty(element, name);
    // A missing or read-only property is not an error: the false return lets a caller go on with
    // the next one.
    if (!pspec || !(pspec->flags & G_PARAM_WRITABLE))
        return false;
    const GType type = pspec->value_type;
    GValue target = G_VALUE_INIT;
    g_value_init(&target, type);
    bool ok = true;
    if (G_TYPE_IS_ENUM(type)) {
        g_value_set_enum(&target, static_cast<gint>(value));
    } else if (G_TYPE_IS_FLAGS(type)) {
        g_value_set_flags(&target, static_cast<guint>(value));
    } else if (type == G_TYPE_BOOLEAN) {
        g_value_set_boolean(&target, value != 0);
    } else {
        GValue source = G_VALUE_INIT;
        g_value_init(&source, G_TYPE_INT64);
        g_value_set_int64(&source, value);
        // Asks first whether GLib can convert to the property's type, so a text property, for
        // instance, is never handed a value that was not converted.
        ok = g_value_type_transformable(G_TYPE_INT64, type) && g_value_transform(&source, &target);
        g_value_unset(&source);
    }
    if (ok) {
        // Keeps an out-of-range value inside what the element accepts.
        g_param_value_validate(pspec, &target);
        // A true return means that the property was set, not that it holds the number asked for,
        // since validation may have clamped it. Whoever needs the value taken has to read it back.
        g_object_set_property(G_OBJECT(element), name, &target);
    }
    g_value_unset(&target);
    return ok;
}

// Gives no value when the property is missing, write-only or of a type that does not convert to a
// 64-bit integer, so that 0 stays a real reading.
std::optional<qint64> readNumericProperty(GstElement* element, const char* name)
{
    GParamSpec* pspec = findProperty(element, name);
    if (!pspec || !(pspec->flags & G_PARAM_READABLE))
        return std::nullopt;
    const GType type = pspec->value_type;
    GValue value = G_VALUE_INIT;
    g_value_init(&value, type);
    g_object_get_property(G_OBJECT(element), name, &value);
    std::optional<qint64> result;
    if (G_TYPE_IS_ENUM(type)) {
        result = g_value_get_enum(&value);
    } else if (G_TYPE_IS_FLAGS(type)) {
        result = g_value_get_flags(&value);
    } else if (type == G_TYPE_BOOLEAN) {
        result = g_value_get_boolean(&value) ? 1 : 0;
    } else if (g_value_type_transformable(type, G_TYPE_INT64)) {
        GValue converted = G_VALUE_INIT;
        g_value_init(&converted, G_TYPE_INT64);
        if (g_value_transform(&value, &converted))
            result = g_value_get_int64(&converted);
        g_value_unset(&converted);
    }
    g_value_unset(&value);
    return result;
}

QVariant readBack(GstElement* element, const char* name)
{
    const std::optional<qint64> value = readNumericProperty(element, name);
    if (!value)
        return {};
    // Keeps the variant an int wherever it fits, the type the planned values have; only a number
    // beyond that range becomes a 64-bit one.
    if (*value >= std::numeric_limits<int>::min() && *value <= std::numeric_limits<int>::max())
        return QVariant(static_cast<int>(*value));
    return QVariant(*value);
}

// Enum and flags types are refused, because a 1 written there would pick a member instead of
// switching something on.
bool isBooleanOrIntegerProperty(GParamSpec* pspec)
{
    const GType type = G_TYPE_FUNDAMENTAL(pspec->value_type);
    return type == G_TYPE_BOOLEAN || type == G_TYPE_INT || type == G_TYPE_UINT || type == G_TYPE_LONG
        || type == G_TYPE_ULONG;
}

void configureOpenH264(GstElement* encoder, const QString& presetId, const EncodingQualitySettings& settings,
                       EncoderSettingValues& applied)
{
    // Nothing below sets a speed preset or a tune on this element, so both are reported as
    // unsupported whatever the preset asks.
    applied.speedPreset = QString::fromLatin1(kUnsupportedEncoderSetting);
    applied.tune = QString::fromLatin1(kUnsupportedEncoderSetting);
    setNumericProperty(encoder, "rate-control", 1); // bitrate mode
    // This element counts bits per second.
    setNumericProperty(encoder, "bitrate", qint64(settings.bitrateKbps) * 1000);
    // With a peak of 0, as in the "high_performance" row, the element keeps its own default.
    if (settings.maxBitrateKbps > 0)
        setNumericProperty(encoder, "max-bitrate", qint64(settings.maxBitrateKbps) * 1000);
    applyEncoderKeyframeInterval(encoder, settings.keyIntMax, &applied.keyIntMax);
    int complexity = 1;
    if (presetId == QLatin1String("high_performance"))
        complexity = 0;
    else if (presetId == QLatin1String("lossless"))
        complexity = 2;
    setNumericProperty(encoder, "complexity", complexity);
    // Reported in kbit/s from the preset rather than read back, since the element would answer in
    // bits per second.
    applied.bitrateKbps = settings.bitrateKbps;

    applied.quantizer = QString::fromLatin1(kUnsupportedEncoderSetting);
    // Equal bounds pin the quantizer: the "lossless" row sets both to 15. With qp-min alone there
    // is only a lower bound, so the quantizer stays reported as unsupported.
    if (settings.qualityFirst && settings.quantizer >= 0 && findProperty(encoder, "qp-min")) {
        setNumericProperty(encoder, "qp-min", settings.quantizer);
        if (findProperty(encoder, "qp-max")) {
            setNumericProperty(encoder, "qp-max", settings.quantizer);
            applied.quantizer = settings.quantizer;
        }
    }
}

// Speed preset and tune are left as null variants here, unlike in the openh264enc branch. The
// bitrate and key frame interval reported are the ones read back from the element.
void configureHardwareEncoder(GstElement* encoder, const QString& factoryName,
                              const EncodingQualitySettings& settings, EncoderSettingValues& applied)
{
    applyEncoderKeyframeInterval(encoder, settings.keyIntMax, &applied.keyIntMax);
    if (settings.zeroLatency)
        setNumericProperty(encoder, "zerolatency", 1);
    if (factoryName == QLatin1String(kQsvH264Encoder) && settings.qualityFirst) {
        setNumericProperty(encoder, "target-usage", 1); // best quality
        GParamSpec* trellis = findProperty(encoder, "trellis");
        // The type is checked because the same property name need not be a plain switch in every
        // version of the element.
        if (trellis && isBooleanOrIntegerProperty(trellis))
            setNumericProperty(encoder, "trellis", 1);
    }
    applyEncoderBitrate(encoder, settings, &applied.bitrateKbps);
    // No quantizer is set on these elements, so even the one of the "lossless" row is reported as
    // unsupported.
    applied.quantizer = QString::fromLatin1(kUnsupportedEncoderSetting);
}

} // namespace

QStringList preferredH264EncoderCandidates()
{
    return recordingH264EncoderNames();
}

QStringList availablePreferredH264Encoders()
{
    return installedElements(preferredH264EncoderCandidates());
}

QString preferredH264Encoder()
{
    const QStringList found = availablePreferredH264Encoders();
    // The filters keep the table's order, so the first entry is the most preferred one installed.
    return found.isEmpty() ? QString() : found.first();
}

bool hardwareH264EncoderAvailable()
{
    for (const QString& name : availablePreferredH264Encoders()) {
        // With openh264enc as the only candidate installed the loop runs out and the answer is
        // false.
        if (!isSoftwareH264Encoder(name))
            return true;
    }
    return false;
}

// The struct's defaults are the "standard" row (8000 kbit/s, peak 16000, a key frame every 30
// frames), and a branch names only what differs. Changing a default therefore also changes the
// other presets where they do not set that field.
EncodingQualitySettings encodingQualitySettings(const QString& presetId)
{
    EncodingQualitySettings settings;
    if (presetId == QLatin1String("lossless")) {
        settings.bitrateKbps = 20000;
        settings.maxBitrateKbps = 40000;
        settings.keyIntMax = 10;
        settings.quantizer = 15;
        settings.zeroLatency = false;
        settings.qualityFirst = true;
        settings.speedPreset = QStringLiteral("medium");
        settings.tune = QStringLiteral("none");
    } else if (presetId == QLatin1String("high_performance")) {
        settings.bitrateKbps = 2500;
        settings.maxBitrateKbps = 0;
        settings.speedPreset = QStringLiteral("ultrafast");
        settings.tune = QStringLiteral("zerolatency");
    } else {
        settings.speedPreset = QStringLiteral("superfast");
        settings.tune = QStringLiteral("zerolatency");
    }
    return settings;
}

EncoderSettingValues plannedEncoderSettings(const QString& presetId)
{
    const EncodingQualitySettings settings = encodingQualitySettings(presetId);
    EncoderSettingValues planned;
    planned.bitrateKbps = settings.bitrateKbps;
    // Left null otherwise, so that the -1 for "none" does not get stored as a quantizer.
    if (settings.qualityFirst)
        planned.quantizer = settings.quantizer;
    planned.speedPreset = settings.speedPreset;
    planned.tune = settings.tune;
    planned.keyIntMax = settings.keyIntMax;
    return planned;
}

// A factory name outside the three handled here leaves the element untouched and gives all null
// values.
EncoderSettingValues configureH264Encoder(GstElement* encoder, const QString& factoryName,
                                          const QString& presetId)
{
    EncoderSettingValues applied;
    if (!encoder)
        return applied;
    const EncodingQualitySettings settings = encodingQualitySettings(presetId);
    if (factoryName == QLatin1String(kOpenH264Encoder))
        configureOpenH264(encoder, presetId, settings, applied);
    else if (factoryName == QLatin1String(kNvH264Encoder) || factoryName == QLatin1String(kQsvH264Encoder))
        configureHardwareEncoder(encoder, factoryName, settings, applied);
    return applied;
}

// Writes the kbit/s numbers as they are, so it must not be used on openh264enc, which would take
// 8000 as bits per second.
void applyEncoderBitrate(GstElement* encoder, const EncodingQualitySettings& settings, QVariant* appliedBitrate)
{
    if (!encoder)
        return;
    const bool hasBitrate = findProperty(encoder, "bitrate") != nullptr;
    if (hasBitrate)
        setNumericProperty(encoder, "bitrate", settings.bitrateKbps);
    if (settings.maxBitrateKbps > 0 && findProperty(encoder, "max-bitrate"))
        setNumericProperty(encoder, "max-bitrate", settings.maxBitrateKbps);
    if (appliedBitrate)
        *appliedBitrate = hasBitrate ? readBack(encoder, "bitrate") : QVariant();
}

void applyEncoderKeyframeInterval(GstElement* encoder, int frames, QVariant* appliedInterval)
{
    if (!encoder)
        return;
    // Only the first name found is used, and the search ends there even if the write fails. With
    // none of them present *appliedInterval keeps its old value, whereas applyEncoderBitrate sets
    // its result to null.
    for (const char* name : {"key-int-max", "gop-size", "keyframe-period"}) {
        if (!findProperty(encoder, name))
            continue;
        setNumericProperty(encoder, name, frames);
        if (appliedInterval)
            *appliedInterval = readBack(encoder, name);
        return;
    }
}

QString encoderInputFormatFor(const QString& factoryName)
{
    return factoryName == QLatin1String(kOpenH264Encoder) ? QStringLiteral("I420") : QStringLiteral("NV12");
}

QString recordingH264Caps(int width, int height)
{
    // The avc format carries length-prefixed units with the parameter sets in the caps, as MP4
    // stores them, and au alignment makes each buffer one whole picture.
    const QString base = QStringLiteral("video/x-h264,stream-format=avc,alignment=au");
    if (width >= 1 && height >= 1)
        return base + QStringLiteral(",width=%1,height=%2").arg(width).arg(height);
    return base;
}

} // namespace mavo::video
