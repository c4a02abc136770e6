#include "Mp4FrameWalk.h"

#include "H264BitReader.h"
#include "H264PictureSize.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace mavo::video::mp4 {

namespace {

// No NAL unit a recorder writes comes near this; a length beyond it is no
// length of one.
constexpr qint64 kMaxNalBytes = 32LL * 1024 * 1024;

// The top-level boxes the muxer writes, and the name it gives a retired
// first moov: where one of them begins, media data has ended.
bool isMuxerBoxType(const uchar* type)
{
    static const char* const kTypes[] = {"mdat", "moof", "moov", "free", "skip", "wide", "ftyp", "mfra", "hoov"};
    for (const char* known : kTypes) {
        if (std::memcmp(type, known, 4) == 0)
            return true;
    }
    return false;
}

// A box type as files spell them: letters, digits, a space.
bool looksLikeBoxType(const uchar* type)
{
    for (int i = 0; i < 4; ++i) {
        const uchar c = type[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    }
    return true;
}

// A NAL unit header a recorder writes: the forbidden bit clear, a type of a
// picture's slice or of what comes with one, and the reference flag the
// type demands.
bool nalHeaderValid(uchar header)
{
    if (header & 0x80)
        return false;
    const int type = header & 0x1f;
    const int reference = (header >> 5) & 0x03;
    switch (type) {
    case 1:
        return true;
    case 5:
    case 7:
    case 8:
        return reference != 0;
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return reference == 0;
    default:
        return false;
    }
}

// The lengths a unit of each type has: parameter sets and delimiters are
// short, the end of a sequence or stream is its header alone.
bool nalLengthSane(uchar header, qint64 length)
{
    switch (header & 0x1f) {
    case 7:
    case 8:
        return length <= 4096;
    case 9:
        return length == 2;
    case 10:
    case 11:
        return length == 1;
    default:
        return true;
    }
}

// A file's bytes a window at a time, handed out in place.
class FileBytes
{
public:
    FileBytes(QFile& file, qint64 windowBytes) : m_file(file), m_size(file.size()), m_windowBytes(windowBytes) {}
    qint64 size() const { return m_size; }
    // `count` bytes from `at`; null where the file holds fewer.
    const uchar* at(qint64 at, qint64 count)
    {
        if (at < 0 || count < 0 || at + count > m_size)
            return nullptr;
        if (at < m_start || at + count > m_start + m_bytes.size()) {
            if (!m_file.seek(at))
                return nullptr;
            m_start = at;
            m_bytes = m_file.read(qMax(count, m_windowBytes));
            if (at + count > m_start + m_bytes.size())
                return nullptr;
        }
        return reinterpret_cast<const uchar*>(m_bytes.constData()) + (at - m_start);
    }

private:
    QFile& m_file;
    qint64 m_size = 0;
    qint64 m_windowBytes = 0;
    qint64 m_start = 0;
    QByteArray m_bytes;
};

enum class NalState {
    Whole,   // within the file
    Cut,     // runs past the file's end
    Invalid, // no NAL unit a recorder writes
};

struct Nal
{
    qint64 end = 0;
    qint64 length = 0;
    int type = 0;
    bool slice = false;
    bool reference = false;
    // It begins an access unit; known only when its start is in the file.
    bool opens = false;
    bool opensKnown = false;
};

class Walker
{
public:
    explicit Walker(QFile& file) : m_file(file), m_walked(file, 1024 * 1024), m_ahead(file, 4 * 1024), m_size(file.size()) {}

    FrameWalk walk()
    {
        qint64 at = 0;
        while (at < m_size) {
            if (boxAt(at)) {
                // A box header shows that the unit in front of it ended.
                close(true);
                ++m_out.boxes;
                at = pastBox(at);
                continue;
            }
            const qint64 stopped = walkUnits(at);
            if (stopped > at) {
                at = stopped;
                continue;
            }
            // Neither box nor NAL unit: what lies here was damaged.
            close(false);
            at = resync(at + 1);
        }
        close(true);
        finish();
        return m_out;
    }

private:
    QFile& m_file;
    // The walk reads through one window; what it looks ahead at, through
    // another, so that a look ahead does not move the walk's window away.
    FileBytes m_walked;
    FileBytes m_ahead;
    FileBytes* m_reader = &m_walked;
    qint64 m_size = 0;
    // Each place a chain of units could begin is looked at, up to a bound
    // that keeps a crafted file's work linear; beyond it, only boxes.
    static constexpr qint64 kMaxChainLooks = 1 << 18;
    qint64 m_chainLooks = 0;
    FrameWalk m_out;
    // The access unit being gathered.
    qint64 m_unitStart = -1;
    qint64 m_unitEnd = 0;
    bool m_unitSlice = false;
    bool m_unitSync = false;
    bool m_unitTainted = false;
    QByteArray m_unitSps;
    QByteArray m_unitPps;
    QByteArray m_unitSliceHeader; // of its first slice
    bool m_unitReference = false;
    QList<qint64> m_lost;
    // Each whole frame's first slice header, and whether others refer to it.
    QList<QByteArray> m_sliceHeaders;
    QList<bool> m_references;
    qint64 m_longestUnit = 0;

    void close(bool whole)
    {
        if (m_unitStart < 0)
            return;
        const qint64 size = m_unitEnd - m_unitStart;
        if (whole && m_unitSlice && !m_unitTainted && size <= 0xFFFFFFFFLL) {
            m_out.frames.append({m_unitStart, quint32(size), m_unitSync});
            m_sliceHeaders.append(m_unitSliceHeader);
            m_references.append(m_unitReference);
            if (m_out.sps.isEmpty() && !m_unitSps.isEmpty() && !m_unitPps.isEmpty()) {
                m_out.sps = m_unitSps;
                m_out.pps = m_unitPps;
            }
        } else {
            m_lost.append(m_unitStart);
        }
        m_unitStart = -1;
        m_unitSlice = m_unitSync = m_unitTainted = false;
        m_unitSps.clear();
        m_unitPps.clear();
        m_unitSliceHeader.clear();
        m_unitReference = false;
    }

    // The pointers the window hands out last until its next read.
    bool muxerBoxAt(qint64 at)
    {
        const uchar* header = m_reader->at(at, 8);
        return header && isMuxerBoxType(header + 4);
    }

    // A box header at `at`: a type the muxer writes, or one spelled as box
    // types are where no NAL unit begins.
    bool boxAt(qint64 at)
    {
        if (muxerBoxAt(at))
            return true;
        const uchar* header = m_reader->at(at, 8);
        if (!header || !looksLikeBoxType(header + 4))
            return false;
        const quint32 size = qFromBigEndian<quint32>(header);
        if (size > 1 && (size < 8 || size > m_size - at))
            return false;
        Nal nal;
        // A renamed "mdat" whose size reads as a unit: where the units
        // lead on from its content and not from it, a box begins.
        return readNal(at, nal) == NalState::Invalid || (chainAt(at + 8) && !chainAt(at));
    }

    NalState readNal(qint64 at, Nal& nal)
    {
        const uchar* head = m_reader->at(at, 4);
        if (!head)
            return NalState::Cut;
        const qint64 length = qFromBigEndian<quint32>(head);
        if (length < 1 || length > kMaxNalBytes)
            return NalState::Invalid;
        const uchar* headerByte = m_reader->at(at + 4, 1);
        if (!headerByte)
            return NalState::Cut;
        const uchar header = *headerByte;
        if (muxerBoxAt(at) || !nalHeaderValid(header) || !nalLengthSane(header, length)
            || !keepsEmulationRule(at + 4, at + 4 + length))
            return NalState::Invalid;
        nal.type = header & 0x1f;
        nal.slice = nal.type == 1 || nal.type == 5;
        nal.reference = header & 0x60;
        nal.length = length;
        nal.end = at + 4 + length;
        if (!nal.slice) {
            nal.opens = nal.type >= 6 && nal.type <= 9;
            nal.opensKnown = true;
            return nal.end <= m_size ? NalState::Whole : NalState::Cut;
        }
        if (length < 2)
            return NalState::Invalid;
        const uchar* first = m_reader->at(at + 5, 1);
        if (!first)
            return NalState::Cut;
        // first_mb_in_slice 0 is the single bit 1: a picture's first slice.
        nal.opens = *first & 0x80;
        nal.opensKnown = true;
        const qint64 headerBytes = qMin<qint64>(length - 1, 16);
        const uchar* slice = m_reader->at(at + 5, headerBytes);
        if (!slice)
            return NalState::Cut;
        H264BitReader reader(QByteArray(reinterpret_cast<const char*>(slice), headerBytes));
        reader.ue(); // first_mb_in_slice
        const quint32 sliceType = reader.ue();
        const quint32 pictureParameterSet = reader.ue();
        const bool intra = sliceType % 5 == 2 || sliceType % 5 == 4;
        if (!reader.ok() || sliceType > 9 || pictureParameterSet > 255 || (nal.type == 5 && !intra))
            return NalState::Invalid;
        return nal.end <= m_size ? NalState::Whole : NalState::Cut;
    }

    // Whether a unit's bytes (from its header byte on) could be one an
    // encoder wrote: no two zero bytes followed by a byte below 3 anywhere
    // in it, as the encoder escapes them, and no zero as its last byte. Box
    // structure is full of such runs (sizes, flags, counts), so a length
    // read in it leads to no unit. A look ahead checks only the unit's
    // first bytes and its last, so that a crafted file's looks stay linear
    // in its size.
    bool keepsEmulationRule(qint64 begin, qint64 end)
    {
        constexpr qint64 kLookBytes = 512;
        const qint64 last = m_reader == &m_ahead ? qMin(end, begin + kLookBytes) : end;
        const bool escaped = !anyPiece(begin, qMin(last, m_size), 2, [](const uchar* bytes, qint64 count, qint64 scanned, qint64) {
            for (auto zero = static_cast<const uchar*>(std::memchr(bytes, 0, size_t(scanned))); zero;) {
                const qint64 i = zero - bytes;
                if (i + 2 < count && bytes[i + 1] == 0 && bytes[i + 2] <= 2)
                    return true;
                zero = i + 1 < scanned ? static_cast<const uchar*>(std::memchr(zero + 1, 0, size_t(scanned - i - 1))) : nullptr;
            }
            return false;
        });
        const uchar* lastByte = end <= m_size ? m_reader->at(end - 1, 1) : nullptr;
        return escaped && !(lastByte && *lastByte == 0);
    }

    // Whether `look` finds what it looks for in the bytes from `begin` to
    // `end`, handed to it a piece at a time: `scanned` bytes of the piece
    // begin a match, `count` include the `overlap` that a match may reach
    // into the next piece.
    template<typename Look>
    bool anyPiece(qint64 begin, qint64 end, qint64 overlap, Look look)
    {
        constexpr qint64 kPiece = 256 * 1024;
        for (qint64 at = begin; at < end; at += kPiece) {
            const qint64 count = qMin(kPiece + overlap, end - at);
            const uchar* bytes = m_reader->at(at, count);
            if (!bytes)
                return false;
            if (look(bytes, count, qMin(kPiece, count), at))
                return true;
        }
        return false;
    }

    // Whether a unit's bytes hold the header of a box the muxer writes: a
    // box written over media data.
    // A slice holds no text: there the name alone tells; in other units
    // (an encoder's own text may hold a name) the size in front of it must
    // say that a box begins there.
    bool holdsMuxerBox(qint64 begin, qint64 end, bool slice)
    {
        return anyPiece(begin, end, 3, [&](const uchar* bytes, qint64 count, qint64 scanned, qint64 at) {
            for (qint64 i = 0; i + 4 <= count && i < scanned; ++i) {
                const uchar c = bytes[i];
                if ((c == 'm' || c == 'f' || c == 'h' || c == 's' || c == 'w') && isMuxerBoxType(bytes + i)) {
                    if (slice)
                        return true;
                    if (at + i - 4 < begin)
                        continue;
                    const quint32 size = qFromBigEndian<quint32>(bytes + i - 4);
                    if (size <= 1 || (size >= 8 && size <= m_size))
                        return true;
                }
            }
            return false;
        });
    }

    // Walks NAL units from `at` until one is no unit a recorder writes or
    // the file ends; where it stopped.
    qint64 walkUnits(qint64 at)
    {
        while (true) {
            if (at == m_size) {
                close(true); // the file ends where the unit ends
                return at;
            }
            Nal nal;
            const NalState state = readNal(at, nal);
            if (state == NalState::Invalid)
                return at;
            // The start of the next unit shows that this one ended only
            // where that start leads on itself: after a damaged unit, what
            // looks like a start is where its bytes were shifted to.
            if (nal.opensKnown && nal.opens && m_unitSlice)
                close(leadsOnFrom(at, nal, state));
            else if (nal.type == 9)
                close(false); // a delimiter comes first in its unit: what lies before it is no frame's
            if (m_unitStart < 0)
                m_unitStart = at;
            if (state == NalState::Cut) {
                close(false);
                return m_size;
            }
            const qint64 payload = at + 4;
            if (nal.slice && !m_unitSlice) {
                const qint64 count = qMin<qint64>(nal.length - 1, 16);
                const uchar* header = m_reader->at(payload + 1, count);
                m_unitSliceHeader = QByteArray(reinterpret_cast<const char*>(header), count);
                m_unitReference = nal.reference;
            }
            m_unitSlice = m_unitSlice || nal.slice;
            m_unitSync = m_unitSync || nal.type == 5;
            if ((nal.type == 7 || nal.type == 8) && nal.end - payload <= 4096) {
                QByteArray& set = nal.type == 7 ? m_unitSps : m_unitPps;
                if (set.isEmpty()) {
                    const uchar* bytes = m_reader->at(payload, nal.end - payload);
                    set = QByteArray(reinterpret_cast<const char*>(bytes), nal.end - payload);
                }
            }
            if (holdsMuxerBox(payload, nal.end, nal.slice))
                m_unitTainted = true;
            m_longestUnit = qMax(m_longestUnit, nal.length);
            m_unitEnd = nal.end;
            at = nal.end;
        }
    }

    // Whether a unit that runs past the file's end is one cut there: its
    // length is one of the stream's, not one of shifted bytes.
    bool plausiblyCut(const Nal& nal) const { return nal.length <= qMax<qint64>(2 * m_longestUnit, 4096); }

    // Reads through the look-ahead window while it lives.
    class LookingAhead
    {
    public:
        explicit LookingAhead(Walker& walker) : m_walker(walker), m_previous(walker.m_reader)
        {
            walker.m_reader = &walker.m_ahead;
        }
        ~LookingAhead() { m_walker.m_reader = m_previous; }

    private:
        Walker& m_walker;
        FileBytes* m_previous;
    };

    bool leadsOnFrom(qint64 at, const Nal& nal, NalState state)
    {
        const LookingAhead ahead(*this);
        if (state == NalState::Cut)
            return plausiblyCut(nal);
        // A delimiter is its own proof: two bytes, the second one's low
        // bits the end of its one field.
        const uchar* payload = nal.type == 9 && nal.length == 2 ? m_reader->at(at + 5, 1) : nullptr;
        if (payload && (*payload & 0x1f) == 0x10)
            return true;
        if (nal.end == m_size || muxerBoxAt(nal.end))
            return true;
        Nal next;
        const NalState after = readNal(nal.end, next);
        return after == NalState::Whole || (after == NalState::Cut && plausiblyCut(next));
    }

    // A chain of NAL units begins at `at`: two whole ones, and after them
    // the file's end, a box the muxer writes or a third unit's start.
    bool chainAt(qint64 at)
    {
        const LookingAhead ahead(*this);
        for (int unit = 0; unit < 3; ++unit) {
            if (at == m_size || (unit > 0 && muxerBoxAt(at)))
                return unit > 0;
            Nal nal;
            const NalState state = readNal(at, nal);
            if (state == NalState::Invalid || (state == NalState::Cut && unit < 2))
                return false;
            if (state == NalState::Cut)
                return true;
            at = nal.end;
        }
        return true;
    }

    // Past the box at `at`: into the media data it holds (an "mdat", or a
    // box whose name was damaged), else to its end where that leads on to
    // a box or media data, else to the next place where either begins.
    qint64 pastBox(qint64 at)
    {
        const uchar* header = m_reader->at(at, 8);
        const quint32 size32 = qFromBigEndian<quint32>(header);
        const bool mdat = std::memcmp(header + 4, "mdat", 4) == 0;
        header = nullptr;
        qint64 size = size32;
        bool wide = false;
        if (size32 == 1) {
            const uchar* large = m_reader->at(at + 8, 8);
            const quint64 wideSize = large ? qFromBigEndian<quint64>(large) : 0;
            // One past the file's end leads nowhere.
            size = wideSize <= quint64(m_size - at) ? qint64(wideSize) : 0;
            wide = true;
        }
        Nal nal;
        if (mdat) {
            // A 64-bit size only where units begin behind it.
            const qint64 media = wide && size >= 16 && readNal(at + 16, nal) != NalState::Invalid ? at + 16 : at + 8;
            return walkUnits(media);
        }
        if (chainAt(at + 8))
            return walkUnits(at + 8);
        if (wide && chainAt(at + 16))
            return walkUnits(at + 16);
        const qint64 end = at + size;
        if (size >= 8 && end <= m_size && leadsOn(end))
            return end;
        return resync(at + 8);
    }

    bool leadsOn(qint64 at)
    {
        if (at == m_size || muxerBoxAt(at) || chainAt(at))
            return true;
        const uchar* type = m_reader->at(at + 4, 4);
        return type && looksLikeBoxType(type) && chainAt(at + 8);
    }

    // The first place from `from` on where a box the muxer writes or a
    // chain of NAL units begins; the file's end when none does. Each byte
    // is looked at once, and a chain's units only where a unit could begin.
    qint64 resync(qint64 from)
    {
        constexpr qint64 kBlock = 64 * 1024;
        for (qint64 base = from; base + 5 <= m_size; base += kBlock) {
            const qint64 count = qMin(kBlock + 8, m_size - base);
            const uchar* d = m_reader->at(base, count);
            if (!d)
                return m_size;
            for (qint64 i = 0; i < kBlock && i + 5 <= count; ++i) {
                const qint64 at = base + i;
                if (i + 8 <= count && isMuxerBoxType(d + i + 4))
                    return at;
                const qint64 length = qFromBigEndian<quint32>(d + i);
                if (length >= 1 && length <= kMaxNalBytes && length <= m_size - at - 4 && nalHeaderValid(d[i + 4])
                    && nalLengthSane(d[i + 4], length)
                    && ++m_chainLooks <= kMaxChainLooks && chainAt(at))
                    return at;
            }
        }
        return m_size;
    }

    // The parameter sets of an intact "avcC", for a stream that carries
    // none in front of a whole frame.
    void parameterSetsFromConfig()
    {
        constexpr qint64 kChunk = 1024 * 1024;
        for (qint64 base = 0; base + 4 <= m_size; base += kChunk) {
            if (!m_file.seek(base))
                return;
            const QByteArray chunk = m_file.read(qMin(kChunk + 3, m_size - base));
            for (qsizetype hit = chunk.indexOf("avcC"); hit >= 0 && hit < kChunk; hit = chunk.indexOf("avcC", hit + 1)) {
                if (hit < 4)
                    continue;
                const qint64 boxAt = base + hit - 4;
                const uchar* sizeField = m_reader->at(boxAt, 4);
                const qint64 size = qFromBigEndian<quint32>(sizeField);
                if (size < 8 + 7 || size > 64 * 1024)
                    continue;
                const uchar* config = m_reader->at(boxAt + 8, size - 8);
                if (config && readConfig(config, size - 8))
                    return;
            }
        }
    }

    bool readConfig(const uchar* c, qint64 size)
    {
        if (c[0] != 1 || (c[4] & 0x03) + 1 != kInBandNalLengthSize)
            return false;
        qint64 p = 5;
        QByteArray sets[2];
        for (int kind = 0; kind < 2; ++kind) {
            if (p + 1 > size)
                return false;
            const int count = c[p] & (kind == 0 ? 0x1f : 0xff);
            ++p;
            for (int i = 0; i < count; ++i) {
                if (p + 2 > size)
                    return false;
                const qint64 length = (c[p] << 8) | c[p + 1];
                if (length < 1 || p + 2 + length > size)
                    return false;
                if (sets[kind].isEmpty())
                    sets[kind] = QByteArray(reinterpret_cast<const char*>(c + p + 2), length);
                p += 2 + length;
            }
        }
        if (sets[0].size() < 4 || sets[1].isEmpty() || (quint8(sets[0].at(0)) & 0x1f) != 7
            || (quint8(sets[1].at(0)) & 0x1f) != 8)
            return false;
        m_out.sps = sets[0];
        m_out.pps = sets[1];
        return true;
    }

    // Whether no frame is missing between the first and the last: each
    // frame's number follows on from the one before, as the decoder
    // demands. Without the numbers (field pictures, no parameter set), no
    // unit may have been lost between them.
    bool framesFollowOn() const
    {
        const std::optional<SequenceFacts> sequence = sequenceFacts(m_out.sps);
        if (!sequence || !sequence->frameMbsOnly) {
            const qint64 first = m_out.frames.first().offset;
            const qint64 last = m_out.frames.last().offset;
            return std::none_of(m_lost.cbegin(), m_lost.cend(), [&](qint64 at) { return at > first && at < last; });
        }
        const quint32 modulo = 1u << sequence->frameNumBits;
        quint32 previous = 0;
        for (qsizetype i = 0; i < m_out.frames.size(); ++i) {
            H264BitReader reader(m_sliceHeaders.at(i));
            reader.ue(); // first_mb_in_slice
            reader.ue(); // slice_type
            reader.ue(); // pic_parameter_set_id
            if (sequence->separateColourPlanes)
                reader.bits(2);
            const quint32 number = reader.bits(sequence->frameNumBits);
            if (!reader.ok())
                return false;
            if (i > 0 && !m_out.frames.at(i).sync && number != (previous + (m_references.at(i - 1) ? 1 : 0)) % modulo)
                return false;
            previous = number;
        }
        return true;
    }

    void finish()
    {
        if (m_out.frames.isEmpty()) {
            m_out.clean = false;
            return;
        }
        if (m_out.sps.isEmpty())
            parameterSetsFromConfig();
        m_out.clean = m_out.frames.first().sync && framesFollowOn();
    }
};

} // namespace

FrameWalk walkFrames(QFile& file)
{
    return Walker(file).walk();
}

} // namespace mavo::video::mp4
