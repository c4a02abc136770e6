#pragma once

#include <QtGlobal>

namespace mavo::video {

// Rewrites a recording's timestamps so that the file starts at zero with a
// regular first frame step, whatever the camera's clock did before: a start
// far from zero, a zero followed by a jump, or a jump between the first two
// frames. One state per probe that rebases a recording, used by its
// streaming thread only.
struct PtsRebaseState
{
    static constexpr quint64 kNone = ~quint64(0);
    static constexpr quint64 kDefaultStepNs = 33333333;

    bool started = false;
    bool sawZeroTimestamp = false;
    quint64 offsetNs = 0;
    quint64 lastPtsNs = kNone;
    quint64 frameDurationNs = 0;
    quint64 framesSeen = 0;
    quint64 initialJumpNs = 0;
    quint64 baseAdjustmentNs = 0;
    quint64 step() const { return frameDurationNs ? frameDurationNs : kDefaultStepNs; }
};

struct RebaseResult
{
    quint64 pts = PtsRebaseState::kNone;
    quint64 dts = PtsRebaseState::kNone;
    bool repaired = false;
    quint64 initialJumpNs = 0;
    quint64 baseAdjustmentNs = 0;
};

quint64 rebaseRecordingTimestamp(PtsRebaseState& state, quint64 timeNs);
RebaseResult rebaseRecordingBuffer(PtsRebaseState& state, quint64 ptsNs, quint64 dtsNs);

} // namespace mavo::video
