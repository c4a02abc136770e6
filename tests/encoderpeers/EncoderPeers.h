#pragma once

// Stand-ins for hardware H.264 encoders that this machine does not have,
// registered inside a test binary under the factory names the recording
// looks for. Both accept raw NV12 or I420 video and advertise H.264 output,
// and carry the properties the encoder set-up touches ("bitrate",
// "max-bitrate" in kbit/s, "gop-size", "zerolatency", "target-usage",
// "trellis") so that set-up can be checked on them. Neither ever produces a
// buffer:
// - the starving encoder takes every buffer and drops it (the read-only
//   property "received-buffers" counts them); EOS and flushes still pass on,
//   so a branch behind it can be closed;
// - the failing encoder posts a stream error ("Encoding failed in test
//   encoder") on its first buffer and returns GST_FLOW_ERROR for it and every
//   later one ("flow-error" false: it drops them instead, after the one error).
namespace mavo::testpeers {

// "qsvh264enc": the starving encoder; "nvh264enc": the failing encoder.
// Initialises GStreamer when needed. Safe to call more than once.
bool registerEncoderPeers();

// The same elements under any other factory name (rank none). False when the
// name is taken by a different element.
bool registerStarvingH264Encoder(const char* factoryName);
bool registerFailingH264Encoder(const char* factoryName);

} // namespace mavo::testpeers
