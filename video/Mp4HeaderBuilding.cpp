/*
 * Builds MP4 header bytes in memory from a list of samples; no file is read or written here.
 * fragmentHeader lays out one flat "moof" whose sizes are worked out beforehand, while
 * plainMovieHeader nests box writers into a "moov" and leaves the tables that locate the samples
 * to putSampleTable. Both refer to the media data by the samples' absolute file offsets, so the
 * samples must stay where they are once a header is built. The two forms of plainMovieHeader
 * differ only in how the time per sample is given.
 */
#include "Mp4HeaderBuilding.h"

#include "Mp4Boxes.h"

#include <QtEndian>

namespace mavo::video::mp4 {

namespace {

void putMatrix(QByteArray& out)
{
    for (const quint32 value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        putBe32(out, value);
}

// The sample table of a plain movie header: one H.264 sample entry, each
// sample one frame long, every sync sample, and a chunk for each run of
// samples that lie one after another.
void putSampleTable(QByteArray& stbl, const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                    quint32 height, quint32 sampleDuration)
{
    putBox(stbl, "stsd", [&](QByteArray& stsd) {
        putBe32(stsd, 0);
        putBe32(stsd, 1);
        putBox(stsd, "avc1", [&](QByteArray& b) {
            putZeros(b, 6);
            b.append("\x00\x01", 2); // data reference
            putZeros(b, 16);
            b.append(char(width >> 8)).append(char(width));
            b.append(char(height >> 8)).append(char(height));
            putBe32(b, 0x00480000); // 72 dpi
            putBe32(b, 0x00480000);
            putZeros(b, 4);
            b.append("\x00\x01", 2); // frames per sample
            putZeros(b, 32);
            b.append("\x00\x18\xff\xff", 4); // depth, no colour table
            putBox(b, "avcC", [&](QByteArray& c) {
                // Bytes 1 to 3 of the SPS, behind its NAL header byte, are the profile, the
                // compatibility flags and the level, which "avcC" repeats.
                c.append(char(1)).append(stream.sps.mid(1, 3));
                // The low two bits hold the NAL length width less one, so a width of 4 gives 0xff;
                // 0xe1 is three reserved bits and a count of one SPS.
                c.append(char(0xfc | (kInBandNalLengthSize - 1))).append(char(0xe1));
                // The lengths of both parameter sets are 16-bit fields, so each set must be
                // shorter than 65536 bytes.
                c.append(char(stream.sps.size() >> 8)).append(char(stream.sps.size()));
                c.append(stream.sps).append(char(1));
                c.append(char(stream.pps.size() >> 8)).append(char(stream.pps.size()));
                c.append(stream.pps);
            });
        });
    });
    putBox(stbl, "stts", [&](QByteArray& b) {
        putZeros(b, 4);
        // A single entry covers all samples, which works only because they share one duration.
        putBe32(b, 1);
        putBe32(b, quint32(samples.size()));
        putBe32(b, sampleDuration);
    });
    putBox(stbl, "stss", [&](QByteArray& b) {
        putZeros(b, 4);
        // The count is known only after the loop, so its place is kept and filled in afterwards.
        // It is kept as an offset because appending can move the buffer.
        const qsizetype countAt = b.size();
        putBe32(b, 0);
        quint32 count = 0;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            if (samples.at(i).sync) {
                // Sample numbers in this table start at 1.
                putBe32(b, quint32(i + 1));
                ++count;
            }
        }
        qToBigEndian<quint32>(count, reinterpret_cast<uchar*>(b.data() + countAt));
    });
    // A chunk for each run of samples that lie one after another.
    QList<std::pair<qint64, quint32>> chunks;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        // Samples at 100 (50 bytes), 150 (30 bytes) and 400 (20 bytes) give the chunks (100, 2)
        // and (400, 1). The test for the first sample also ensures that there is a last chunk to
        // count into.
        if (i == 0 || samples.at(i - 1).offset + samples.at(i - 1).size != samples.at(i).offset)
            chunks.append({samples.at(i).offset, 0});
        ++chunks.last().second;
    }
    putBox(stbl, "stsc", [&](QByteArray& b) {
        putZeros(b, 4);
        const qsizetype countAt = b.size();
        putBe32(b, 0);
        quint32 entries = 0;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            // An entry holds for the chunks after it until the next entry, so one is written only
            // where the count per chunk changes. Chunks of 3, 3 and 2 samples give the entries (1,
            // 3) and (3, 2).
            if (i > 0 && chunks.at(i - 1).second == chunks.at(i).second)
                continue;
            putBe32(b, quint32(i + 1));
            putBe32(b, chunks.at(i).second);
            putBe32(b, 1);
            ++entries;
        }
        qToBigEndian<quint32>(entries, reinterpret_cast<uchar*>(b.data() + countAt));
    });
    putBox(stbl, "stsz", [&](QByteArray& b) {
        // The second four bytes are a common sample size of zero, which tells readers that a size
        // for each sample follows.
        putZeros(b, 8);
        putBe32(b, quint32(samples.size()));
        for (const Sample& sample : samples)
            putBe32(b, sample.size);
    });
    // 64-bit offsets, so that chunks beyond 4 GiB can be reached.
    putBox(stbl, "co64", [&](QByteArray& b) {
        putZeros(b, 4);
        putBe32(b, quint32(chunks.size()));
        for (const auto& chunk : std::as_const(chunks))
            putBe64(b, quint64(chunk.first));
    });
}

} // namespace

// The list must not be empty, since its first sample gives the base offset. One run describes them
// all, so a gap between samples would shift every later one.
QByteArray fragmentHeader(quint32 sequence, quint32 trackId, quint64 start, quint32 duration,
                          const QList<Sample>& samples)
{
    // These sums must match the bytes written below. Two samples give a "trun" of 44, a "traf" of
    // 96 and a "moof" of 120 bytes.
    const quint32 trunSize = 20 + 12 * quint32(samples.size());
    const quint32 trafSize = 8 + 24 + 20 + trunSize;
    QByteArray out;
    putBe32(out, 8 + 16 + trafSize);
    out.append("moof");
    putBe32(out, 16);
    out.append("mfhd");
    putBe32(out, 0);
    putBe32(out, sequence);
    putBe32(out, trafSize);
    out.append("traf");
    putBe32(out, 24);
    out.append("tfhd");
    putBe32(out, 0x000001); // base data offset present
    putBe32(out, trackId);
    // An absolute base lets the header lie behind its media data; the run's own data offset is
    // therefore zero.
    putBe64(out, quint64(samples.first().offset));
    putBe32(out, 20);
    out.append("tfdt");
    // Version 1 makes the decode time 64 bits wide.
    putBe32(out, 0x01000000); // version 1
    putBe64(out, start);
    putBe32(out, trunSize);
    out.append("trun");
    putBe32(out, 0x000701); // data offset; each sample's duration, size and flags
    putBe32(out, quint32(samples.size()));
    putBe32(out, 0);
    for (const Sample& sample : samples) {
        putBe32(out, duration);
        putBe32(out, sample.size);
        // A sync sample depends on nothing; any other on earlier ones.
        putBe32(out, sample.sync ? 0x02000000 : 0x01010000);
    }
    return out;
}

QByteArray plainMovieHeader(const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                            quint32 height, int frameRate)
{
    // At 25 frames a second this gives a timescale of 25000 and 1000 units per sample, a whole
    // number at any rate.
    return plainMovieHeader(stream, samples, width, height, quint32(frameRate) * 1000, 1000);
}

QByteArray plainMovieHeader(const HeaderlessStream& stream, const QList<Sample>& samples, quint32 width,
                            quint32 height, quint32 timescale, quint32 sampleDuration)
{
    // Widened before multiplying, so that a long recording does not wrap at 32 bits.
    const quint64 mediaDuration = quint64(samples.size()) * sampleDuration;
    // Converted to the movie's timescale of 1000: 50 samples of 1000 units at 25000 give 2000. The
    // timescale must not be zero. The field is 32 bits wide, so longer durations stop at its
    // maximum.
    const quint32 movieDuration = quint32(qMin<quint64>(mediaDuration * 1000 / timescale, 0xFFFFFFFFu));
    QByteArray out;
    putBox(out, "moov", [&](QByteArray& moov) {
        putBox(moov, "mvhd", [&](QByteArray& b) {
            putZeros(b, 12); // version, flags, creation and modification times
            putBe32(b, 1000);
            putBe32(b, movieDuration);
            putBe32(b, 0x00010000); // rate
            b.append("\x01\x00", 2); // volume
            putZeros(b, 10);
            putMatrix(b);
            putZeros(b, 24);
            putBe32(b, 2); // next track id
        });
        putBox(moov, "trak", [&](QByteArray& trak) {
            putBox(trak, "tkhd", [&](QByteArray& b) {
                putBe32(b, 0x00000003); // enabled, in the movie
                putZeros(b, 8);
                putBe32(b, 1); // track id
                putZeros(b, 4);
                putBe32(b, movieDuration);
                putZeros(b, 16); // reserved, layer, alternate group, volume, reserved
                putMatrix(b);
                // 16.16 fixed point, so a width of 1920 becomes 0x07800000.
                putBe32(b, width << 16);
                putBe32(b, height << 16);
            });
            putBox(trak, "mdia", [&](QByteArray& mdia) {
                putBox(mdia, "mdhd", [&](QByteArray& b) {
                    putZeros(b, 12);
                    putBe32(b, timescale);
                    putBe32(b, quint32(qMin<quint64>(mediaDuration, 0xFFFFFFFFu)));
                    b.append("\x55\xc4\x00\x00", 4); // "und"
                });
                putBox(mdia, "hdlr", [&](QByteArray& b) {
                    putZeros(b, 8);
                    b.append("vide", 4);
                    putZeros(b, 12);
                    // 13 bytes take in the terminating zero that ends the name.
                    b.append("VideoHandler", 13);
                });
                putBox(mdia, "minf", [&](QByteArray& minf) {
                    putBox(minf, "vmhd", [&](QByteArray& b) {
                        putBe32(b, 1);
                        putZeros(b, 8);
                    });
                    putBox(minf, "dinf", [&](QByteArray& dinf) {
                        putBox(dinf, "dref", [&](QByteArray& b) {
                            putBe32(b, 0);
                            putBe32(b, 1);
                            putBox(b, "url ", [](QByteArray& u) { putBe32(u, 1); }); // in this file
                        });
                    });
                    putBox(minf, "stbl", [&](QByteArray& stbl) { putSampleTable(stbl, stream, samples, width, height, sampleDuration); });
                });
            });
        });
    });
    return out;
}

} // namespace mavo::video::mp4
