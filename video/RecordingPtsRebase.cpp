/*
 * Shifts a recording's timestamps onto a line that starts at zero, with all decisions kept in the
 * caller's PtsRebaseState. The buffer function passes PTS and then DTS through the
 * single-timestamp function, which fixes the offset once, and then checks the second buffer for a
 * jump. Buffers must come in stream order, since each result depends on those before it.
 */
#include "RecordingPtsRebase.h"

namespace mavo::video {

namespace {
constexpr quint64 kOneSecondNs = 1000000000ULL;
}

quint64 rebaseRecordingTimestamp(PtsRebaseState& s, quint64 t)
{
    if (t == PtsRebaseState::kNone)
        return PtsRebaseState::kNone;
    // Once the offset is fixed, a time before it becomes 0, as the unsigned subtraction would
    // otherwise wrap.
    if (s.started)
        return t >= s.offsetNs ? t - s.offsetNs : 0;
    if (t == 0) {
        s.sawZeroTimestamp = true;
        // A zero leaves the offset open, because the next non-zero time decides whether the clock
        // jumped.
        return 0;
    }
    if (s.sawZeroTimestamp && t < kOneSecondNs) {
        s.started = true;
        s.offsetNs = 0;
        return t;
    }
    if (s.sawZeroTimestamp) {
        // A jump right after a zero timestamp: keep one frame step.
        s.started = true;
        const quint64 step = s.step();
        s.initialJumpNs = t;
        // With the default step, 0 followed by 5000000000 gives offset 4966666667, so this frame
        // lands at 33333333.
        s.offsetNs = s.baseAdjustmentNs = t > step ? t - step : 0;
        return t - s.offsetNs;
    }
    s.started = true;
    s.offsetNs = t;
    return 0;
}

RebaseResult rebaseRecordingBuffer(PtsRebaseState& s, quint64 pts, quint64 dts)
{
    const quint64 previous = s.lastPtsNs;
    const bool noJumpYet = s.initialJumpNs == 0;
    RebaseResult r;
    r.pts = rebaseRecordingTimestamp(s, pts);
    r.dts = rebaseRecordingTimestamp(s, dts);
    quint64 f = r.pts != PtsRebaseState::kNone ? r.pts : r.dts;
    // The jump was found inside one of the two calls above, so it is reported once, on this
    // buffer.
    if (noJumpYet && s.initialJumpNs != 0) {
        r.repaired = true;
        r.initialJumpNs = s.initialJumpNs;
        r.baseAdjustmentNs = s.baseAdjustmentNs;
    }
    // Covers a first frame that began far from zero: times of 7 s and 12 s rebase to 0 and 5 s,
    // and the second is pulled back to one step. Raising the offset by the same amount keeps later
    // frames in line.
    if (s.framesSeen == 1 && previous != PtsRebaseState::kNone && f != PtsRebaseState::kNone && f >= previous
        && f - previous >= kOneSecondNs) {
        const quint64 expected = previous + s.step();
        s.started = true;
        s.initialJumpNs = f - previous;
        r.repaired = true;
        r.initialJumpNs = f - previous;
        const quint64 adjustment = f - expected;
        s.offsetNs += adjustment;
        s.baseAdjustmentNs = r.baseAdjustmentNs = adjustment;
        if (dts == PtsRebaseState::kNone) {
            r.dts = expected;
        } else {
            const quint64 rebased = dts >= s.offsetNs ? dts - s.offsetNs : 0;
            // DTS must not pass the PTS that this frame is about to get.
            r.dts = rebased > expected ? expected : rebased;
        }
        f = expected;
    }
    if (f == PtsRebaseState::kNone) {
        if (s.lastPtsNs == PtsRebaseState::kNone) {
            f = 0;
            // An untimed first buffer counts as a zero, so a large time after it is treated as a
            // jump.
            s.sawZeroTimestamp = true;
        } else {
            f = s.lastPtsNs + s.step();
        }
    }
    s.lastPtsNs = r.pts = f;
    if (r.dts == PtsRebaseState::kNone)
        r.dts = f;
    // Stops at 2, as only the second buffer is tested for a jump.
    if (s.framesSeen < 2)
        ++s.framesSeen;
    return r;
}

} // namespace mavo::video
