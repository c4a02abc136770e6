#pragma once

#include <QStringList>

// The H.264 element factories this program names, kept in one table so that
// the recording, the preview and the platform's availability report never
// disagree on a spelling or on the order of preference. Each caller takes its
// own filter of the table, in table order:
// - the recording's encoders: the ones whose settings the program knows how
//   to set up (qsvh264enc, nvh264enc, openh264enc);
// - the preview's decoders: those the wireless preview may pick when no
//   decoder is forced (d3d11h264dec, qsvh264dec, avdec_h264);
// - the availability report: the encoders and decoders a platform report
//   lists as installed (mfh264enc, qsvh264enc, nvh264enc, x264enc and
//   d3d11h264dec, qsvh264dec, nvh264dec, avdec_h264).
// Reentrant.
namespace mavo::video {

// The encoders whose own settings the recording sets up.
inline constexpr char kQsvH264Encoder[] = "qsvh264enc";
inline constexpr char kNvH264Encoder[] = "nvh264enc";
inline constexpr char kOpenH264Encoder[] = "openh264enc";

QStringList recordingH264EncoderNames();
QStringList previewH264DecoderNames();
QStringList reportedH264EncoderNames();
QStringList reportedH264DecoderNames();

// True for the encoders of the table that run on the processor alone.
bool isSoftwareH264Encoder(const QString& factoryName);

} // namespace mavo::video
