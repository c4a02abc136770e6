/*
 * Walks a sequence parameter set field by field, in bitstream order, to get the cropped picture
 * size and a few facts its slices depend on. sequenceFacts does the parsing, and pictureSize keeps
 * only the width and height. Fields of no further use are still read, because their coded lengths
 * decide where the next field begins. The reader's state is checked once, after the last field,
 * before anything is derived from the values.
 */
#include "H264PictureSize.h"

#include "H264BitReader.h"

namespace mavo::video::mp4 {

std::optional<std::pair<quint32, quint32>> pictureSize(const QByteArray& sps)
{
    const std::optional<SequenceFacts> facts = sequenceFacts(sps);
    return facts ? std::optional(std::make_pair(facts->width, facts->height)) : std::nullopt;
}

std::optional<SequenceFacts> sequenceFacts(const QByteArray& sps)
{
    // The first byte is the NAL unit header, so the data must begin there, without a start code or
    // length prefix.
    H264BitReader r(sps.mid(1));
    const quint32 profile = r.bits(8);
    r.bits(16); // constraint flags and level
    r.ue();     // seq_parameter_set_id
    quint32 chromaFormat = 1;
    bool separateColourPlanes = false;
    // Only these profiles code the chroma format, bit depths and scaling lists; for the rest the
    // format stays 1 (4:2:0).
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83
        || profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134
        || profile == 135) {
        chromaFormat = r.ue();
        if (chromaFormat == 3)
            separateColourPlanes = r.bits(1);
        r.ue(); // bit depth luma
        r.ue(); // bit depth chroma
        r.bits(1);
        if (r.bits(1)) { // scaling matrices
            for (int i = 0; i < (chromaFormat != 3 ? 8 : 12); ++i) {
                if (!r.bits(1))
                    continue;
                const int entries = i < 6 ? 16 : 64;
                int last = 8;
                int next = 8;
                // A scale of 0 ends the coded deltas of a list, so reading on would eat the next
                // field. A first delta of -8 gives (8 - 8 + 256) % 256 = 0 and stops after one
                // read.
                for (int j = 0; j < entries && next != 0; ++j) {
                    next = (last + r.se() + 256) % 256;
                    last = next == 0 ? last : next;
                }
            }
        }
    }
    const quint32 frameNumBits = r.ue() + 4; // log2_max_frame_num
    const quint32 pocType = r.ue();
    if (pocType == 0) {
        r.ue();
    } else if (pocType == 1) {
        r.bits(1);
        r.se();
        r.se();
        const quint32 cycle = r.ue();
        for (quint32 i = 0; i < cycle && i < 256; ++i)
            r.se();
    }
    r.ue();     // max_num_ref_frames
    r.bits(1);  // gaps_in_frame_num_allowed
    const quint32 widthMbs = r.ue() + 1;
    const quint32 heightMapUnits = r.ue() + 1;
    const bool frameMbsOnly = r.bits(1);
    if (!frameMbsOnly)
        r.bits(1);
    r.bits(1); // direct_8x8_inference
    quint32 cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (r.bits(1)) {
        cropLeft = r.ue();
        cropRight = r.ue();
        cropTop = r.ue();
        cropBottom = r.ue();
    }
    if (!r.ok())
        return std::nullopt;
    const quint32 chroma = separateColourPlanes ? 0 : chromaFormat;
    const quint32 cropX = chroma == 1 || chroma == 2 ? 2 : 1;
    // Crop offsets count chroma samples, and row pairs where field coding is possible. With 68 map
    // units, 4:2:0 and frames only, a bottom crop of 4 gives 1088 - 4 * 2 = 1080.
    const quint32 cropY = (chroma == 1 ? 2 : 1) * (frameMbsOnly ? 1 : 2);
    const quint64 width = quint64(widthMbs) * 16;
    const quint64 height = quint64(heightMapUnits) * 16 * (frameMbsOnly ? 1 : 2);
    const quint64 cutX = quint64(cropLeft + cropRight) * cropX;
    const quint64 cutY = quint64(cropTop + cropBottom) * cropY;
    if (cutX >= width || cutY >= height || width > 16384 || height > 16384 || frameNumBits > 16)
        return std::nullopt;
    return SequenceFacts{quint32(width - cutX), quint32(height - cutY), int(frameNumBits), separateColourPlanes,
                         frameMbsOnly};
}

} // namespace mavo::video::mp4
