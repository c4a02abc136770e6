#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

typedef struct _GstElement GstElement;

// Which H.264 encoder element a re-encoding recording uses and how it is set
// up for a quality preset. Everything here only asks GStreamer's registry or
// sets properties on an element that is not playing yet, so it runs on the
// thread that builds the recording branch.
namespace mavo::video {

// What one quality preset asks of the encoder.
struct EncodingQualitySettings
{
    int bitrateKbps = 8000;
    int maxBitrateKbps = 16000; // 0: no peak bitrate
    int keyIntMax = 30;         // key frame interval in frames
    int quantizer = -1;         // fixed quantizer, -1: none
    bool zeroLatency = true;
    bool qualityFirst = false;
    QString speedPreset;
    QString tune;
};

// The five encoder values kept with a recording, either as the preset plans
// them or as the configured element took them. Each is an integer, a text
// (speed preset, tune, or "unsupported"), or a null variant when unset.
struct EncoderSettingValues
{
    QVariant bitrateKbps;
    QVariant quantizer;
    QVariant speedPreset;
    QVariant tune;
    QVariant keyIntMax;
};

inline constexpr char kUnsupportedEncoderSetting[] = "unsupported";

// The encoders a recording may use, most preferred first.
QStringList preferredH264EncoderCandidates();
// The candidates whose element factory is registered, in candidate order.
QStringList availablePreferredH264Encoders();
// The first registered candidate, or an empty text.
QString preferredH264Encoder();
// True when a registered candidate is a hardware encoder.
bool hardwareH264EncoderAvailable();

// The preset's row; ids other than "lossless" and "high_performance" (exact
// spelling) give the "standard" row.
EncodingQualitySettings encodingQualitySettings(const QString& presetId);
// The planned values of a recording with that preset: the quantizer only
// when the preset favours quality.
EncoderSettingValues plannedEncoderSettings(const QString& presetId);

// Sets up a freshly made encoder element (NULL state, unlinked) for the
// preset and returns what it took. Every property is looked up first and set
// with the element's own value type, so an element version without one of
// them is configured as far as it goes. A null element gives empty values.
EncoderSettingValues configureH264Encoder(GstElement* encoder, const QString& factoryName,
                                          const QString& presetId);

// "bitrate" and, when a peak is given, "max-bitrate", both in kbit/s; the
// read-back bitrate goes to *appliedBitrate (null when there is no "bitrate").
void applyEncoderBitrate(GstElement* encoder, const EncodingQualitySettings& settings,
                         QVariant* appliedBitrate = nullptr);
// The first of "key-int-max", "gop-size", "keyframe-period" the element has;
// the read-back value goes to *appliedInterval.
void applyEncoderKeyframeInterval(GstElement* encoder, int frames, QVariant* appliedInterval = nullptr);

// Raw format label of the encoder's input: "I420" for openh264enc, else "NV12".
QString encoderInputFormatFor(const QString& factoryName);
// The caps forced in front of the MP4 muxer; size only when both sides are set.
QString recordingH264Caps(int width, int height);

} // namespace mavo::video
