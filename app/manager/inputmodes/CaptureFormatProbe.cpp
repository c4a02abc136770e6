/*
 * Turns GStreamer caps into the list of capture modes a camera offers. Each caps structure is
 * first reduced to its pixel formats, frame sizes and rates, and structures that lack any of these
 * or have another media type are dropped. The modes are the product of those three lists:
 * captureCandidatesFromCaps writes it out in full, while captureFormatsFromCaps walks it best
 * first through a shortlist and stops early. The value collectors at the end are shared by both
 * paths and accept null, ranges and nested lists.
 */
#include "manager/inputmodes/CaptureFormatProbe.h"

#include "SourceCaps.h"
#include "manager/CaptureFormats.h"
#include "manager/inputmodes/CaptureModeShortlist.h"

#include <QPair>

#include <algorithm>

namespace mavo::app {

namespace {

bool isRangeValue(const GValue* value)
{
    // gst_structure_get_value gives null for an absent field, which counts as no range.
    return value && (GST_VALUE_HOLDS_INT_RANGE(value) || GST_VALUE_HOLDS_FRACTION_RANGE(value));
}

bool isContainerValue(const GValue* value)
{
    return GST_VALUE_HOLDS_LIST(value) || GST_VALUE_HOLDS_ARRAY(value);
}

// The value must be a list or an array: whatever is not a list is read as an array. Callers test
// with isContainerValue first.
guint containerSize(const GValue* value)
{
    return GST_VALUE_HOLDS_LIST(value) ? gst_value_list_get_size(value) : gst_value_array_get_size(value);
}

const GValue* containerElement(const GValue* value, guint index)
{
    return GST_VALUE_HOLDS_LIST(value) ? gst_value_list_get_value(value, index)
                                       : gst_value_array_get_value(value, index);
}

void appendPositiveFps(const GValue* fraction, QList<int>& out)
{
    // Results of zero or less are left out, so every rate collected is at least 1.
    const int fps = mavo::video::fpsFromFraction(fraction);
    if (fps > 0)
        out.append(fps);
}

using FrameSize = QPair<int, int>;

// The frame sizes one structure describes, from its sorted distinct widths
// and heights; which rule applies depends on how many of each there are and
// whether they came from ranges.
QList<FrameSize> frameSizesOf(const QList<int>& widths, bool widthRange, const QList<int>& heights,
                              bool heightRange)
{
    QList<FrameSize> sizes;
    if (widths.size() == 1 && heights.size() == 1) {
        sizes.append({widths.constFirst(), heights.constFirst()});
    } else if (widths.isEmpty() || heights.isEmpty()) {
        // no size
    } else if (widths.size() == heights.size() && !widthRange && !heightRange) {
        // Lists of equal length are read as pairs by rank: widths 640 and 1280 with heights 480
        // and 720 give 640x480 and 1280x720, but not 640x720.
        for (int k = 0; k < widths.size(); ++k)
            sizes.append({widths.at(k), heights.at(k)});
    } else if (widths.size() == 1 && !widthRange) {
        for (int h : heights)
            sizes.append({widths.constFirst(), h});
    } else if (heights.size() == 1 && !heightRange) {
        for (int w : widths)
            sizes.append({w, heights.constFirst()});
    } else {
        // Both ranges, or lists that do not pair up: the smallest and the
        // largest corner stand for the whole set.
        const FrameSize first{widths.constFirst(), heights.constFirst()};
        // Widths 160 to 1920 with heights 120 to 1080 give 160x120 and 1920x1080. This relies on
        // both lists being sorted.
        const FrameSize last{widths.constLast(), heights.constLast()};
        sizes.append(first);
        if (last != first)
            sizes.append(last);
    }

    // A range may start at zero: for 0 to 1920 by 0 to 1080 the 0x0 corner is dropped here and
    // only 1920x1080 is kept.
    QList<FrameSize> kept;
    for (const FrameSize& size : qAsConst(sizes)) {
        if (size.first > 0 && size.second > 0 && !kept.contains(size))
            kept.append(size);
    }
    return kept;
}

// What one caps structure offers: every pixel format at every size and rate.
struct StructureModes
{
    QStringList pixelFormats;
    QList<FrameSize> sizes;
    QList<int> rates; // ascending
    bool verified = false;
};

// False for a structure that offers no mode.
bool readStructureModes(const GstStructure* structure, StructureModes* out)
{
    const QString name = QString::fromUtf8(gst_structure_get_name(structure));
    QStringList pixelFormats;
    // Both spellings give the same pixel format text, so equal modes from the two count as one in
    // the shortlist.
    if (name == QLatin1String("image/jpeg") || name == QLatin1String("image/jpg")) {
        pixelFormats << QStringLiteral("image/jpeg");
    } else if (name == QLatin1String("video/x-raw")) {
        pixelFormats = collectStringValues(gst_structure_get_value(structure, "format"));
        // Raw video that names no format still has modes; the media type stands in as their pixel
        // format.
        if (pixelFormats.isEmpty())
            pixelFormats << QStringLiteral("video/x-raw");
    } else {
        return false;
    }

    const GValue* widthValue = gst_structure_get_value(structure, "width");
    const GValue* heightValue = gst_structure_get_value(structure, "height");
    const GValue* rateValue = gst_structure_get_value(structure, "framerate");
    QList<int> widths, heights, rates;
    collectIntValues(widthValue, widths);
    collectIntValues(heightValue, heights);
    widths = sortedUniqueInts(widths);
    heights = sortedUniqueInts(heights);
    const bool widthRange = isRangeValue(widthValue);
    const bool heightRange = isRangeValue(heightValue);

    const QList<FrameSize> sizes = frameSizesOf(widths, widthRange, heights, heightRange);
    if (sizes.isEmpty())
        return false;
    collectFpsValues(rateValue, rates);
    rates = sortedUniqueInts(rates);
    // Without a positive rate there is no mode to offer, so a structure with no framerate field is
    // dropped although its sizes are known.
    if (rates.isEmpty())
        return false;

    // The result is written only once all checks have passed, so a refused structure leaves it
    // untouched.
    out->pixelFormats = pixelFormats;
    out->sizes = sizes;
    out->rates = rates;
    // A list of several rates does not prevent this, but a list of several widths or heights does,
    // since the pairing of sizes is then an assumption.
    out->verified = !widthRange && !heightRange && !isRangeValue(rateValue) && widths.size() == 1
        && heights.size() == 1;
    return true;
}

QList<StructureModes> structureModesOf(const GstCaps* caps)
{
    QList<StructureModes> structures;
    const guint count = caps ? gst_caps_get_size(caps) : 0;
    for (guint i = 0; i < count; ++i) {
        StructureModes modes;
        if (readStructureModes(gst_caps_get_structure(caps, i), &modes))
            structures.append(modes);
    }
    return structures;
}

// One pixel format at one size of a structure, at its highest rate; its
// other rates sort after it.
struct ModeRun
{
    CaptureMode best;
    const QList<int>* rates = nullptr;
};

} // namespace

void collectIntValues(const GValue* value, QList<int>& out)
{
    if (!value)
        return;
    if (G_VALUE_HOLDS_INT(value)) {
        out.append(g_value_get_int(value));
    } else if (G_VALUE_HOLDS_INT64(value)) {
        out.append(int(g_value_get_int64(value)));
    } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        out.append(gst_value_get_int_range_min(value));
        out.append(gst_value_get_int_range_max(value));
    } else if (isContainerValue(value)) {
        // Elements may be ranges or containers themselves, hence the recursion: a list of 640 and
        // the range 1280 to 1920 gives 640, 1280 and 1920.
        for (guint i = 0; i < containerSize(value); ++i)
            collectIntValues(containerElement(value, i), out);
    }
}

void collectFpsValues(const GValue* value, QList<int>& out)
{
    if (!value)
        return;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        appendPositiveFps(value, out);
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        appendPositiveFps(gst_value_get_fraction_range_min(value), out);
        appendPositiveFps(gst_value_get_fraction_range_max(value), out);
    } else if (isContainerValue(value)) {
        for (guint i = 0; i < containerSize(value); ++i)
            collectFpsValues(containerElement(value, i), out);
    }
}

QStringList collectStringValues(const GValue* value)
{
    QStringList strings;
    if (!value)
        return strings;
    if (G_VALUE_HOLDS_STRING(value)) {
        const QString text = QString::fromUtf8(g_value_get_string(value));
        if (!text.isEmpty())
            strings << text;
    } else if (isContainerValue(value)) {
        for (guint i = 0; i < containerSize(value); ++i)
            strings << collectStringValues(containerElement(value, i));
    }
    return strings;
}

QList<int> sortedUniqueInts(QList<int> values)
{
    // std::unique removes only neighbouring duplicates, so the sort must come first: 30, 60, 30
    // becomes 30, 60. Callers also rely on the ascending order when they take the first and last
    // values as the extremes.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

QList<CaptureMode> captureCandidatesFromCaps(const GstCaps* caps)
{
    // Two formats, three sizes and four rates in one structure already make 24 entries, and equal
    // modes from different structures are all kept.
    QList<CaptureMode> candidates;
    for (const StructureModes& structure : structureModesOf(caps)) {
        for (const QString& pixelFormat : structure.pixelFormats) {
            for (const FrameSize& size : structure.sizes) {
                for (int fps : structure.rates)
                    candidates.append({pixelFormat, size.first, size.second, fps, structure.verified});
            }
        }
    }
    return candidates;
}

QVariantList captureFormatsFromCaps(const GstCaps* caps, qint64* candidatesExamined)
{
    // Set before the early return, so the caller never reads a stale count for null or empty caps.
    if (candidatesExamined)
        *candidatesExamined = 0;
    if (!caps || gst_caps_is_empty(caps))
        return {};
    // The modes multiply (formats by sizes by rates) into more than any list
    // can hold for a long caps text. Taken run by run, best run first, and
    // each run from its highest rate down, the modes stop making the
    // shortlist at the first one it refuses: within a run, and for the run
    // whose best mode it refuses, for every run after it.
    const QList<StructureModes> structures = structureModesOf(caps);
    // Each run points at the rates inside `structures`, so that list must stay unchanged and alive
    // until the loop over the runs is done.
    QList<ModeRun> runs;
    for (const StructureModes& structure : structures) {
        for (const QString& pixelFormat : structure.pixelFormats) {
            for (const FrameSize& size : structure.sizes)
                runs.append({{pixelFormat, size.first, size.second, structure.rates.constLast(), structure.verified},
                             &structure.rates});
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const ModeRun& a, const ModeRun& b) { return captureModeSortsBefore(a.best, b.best); });

    // With a capacity of 2, and runs of 1920x1080 at 60 and 30 and of 1280x720 at 60, the first
    // run fills the list, the second is refused at its first offer, and the loop ends after three
    // offers.
    CaptureModeShortlist shortlist(kMaxCaptureFormatCandidates);
    for (const ModeRun& run : qAsConst(runs)) {
        CaptureMode mode = run.best;
        // Stays true only if the highest rate of the run is refused. A refusal further down ends
        // just this run, because the best mode of the next one may still sort before a kept mode.
        bool refusedAtOnce = true;
        for (auto rate = run.rates->crbegin(); rate != run.rates->crend(); ++rate) {
            mode.fps = *rate;
            if (!shortlist.offer(mode))
                break;
            refusedAtOnce = false;
        }
        if (refusedAtOnce)
            break;
    }
    if (candidatesExamined)
        *candidatesExamined = shortlist.offered();
    return captureFormatRecords(shortlist.modes());
}

QVariantList probeCaptureFormats(GstDevice* device)
{
    if (!device)
        return {};
    // gst_device_get_caps hands over a reference, which g_autoptr releases on every return.
    g_autoptr(GstCaps) caps = gst_device_get_caps(device);
    if (!caps)
        return {};
    return captureFormatsFromCaps(caps);
}

} // namespace mavo::app
