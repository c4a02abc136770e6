#pragma once

#include <QString>

// The preview's tuning that the environment may change (the preview queue,
// the RTSP jitter buffer) with the profile names its log lines give each
// setting, and the threads of its colour conversion and scaling.
namespace mavo::video {

// An integer variable: unset, not a number or below `minimum` gives
// `fallback`; above `maximum` it is held at `maximum`.
int boundedIntFromEnvironment(const char* name, int fallback, int minimum, int maximum);

int previewQueueMaxBuffers();
// The preview queue's "leaky" mode: 0 none, 1 upstream, 2 downstream.
int previewQueueLeakyMode();
QString leakyModeName(int leakyMode);
QString rtspQueueProfileName(int maxBuffers, int leakyMode);

int rtspJitterLatencyMs();
bool rtspDropOnLatency();
QString rtspJitterProfileName(int latencyMs, bool dropOnLatency);

// Threads the preview's colour conversion and scaling may each use: one
// thread cannot convert a 4K frame in a frame's time.
int previewConversionThreads();

} // namespace mavo::video
