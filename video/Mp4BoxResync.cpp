#include "Mp4BoxResync.h"

#include <QList>

#include <algorithm>

namespace mavo::video::mp4 {

namespace {

const QList<QByteArray>& writtenTypes()
{
    static const QList<QByteArray> types{"free", "skip", "wide", "mdat", "moov", "moof", "mfra", kRetiredMoov};
    return types;
}

// The type of the box whose header begins at `at`, or nothing.
QByteArray typeAt(QFile& file, qint64 at, qint64 fileSize)
{
    if (at + 8 > fileSize || !file.seek(at + 4))
        return {};
    return file.read(4);
}

// The child a movie or fragment header begins with, where the muxer puts it.
const char* firstChildOf(const QByteArray& type)
{
    if (type == "moov" || type == kRetiredMoov)
        return "mvhd";
    return type == "moof" ? "mfhd" : nullptr;
}

// Whether the chain of boxes goes on from `at`.
bool chainGoesOnAt(QFile& file, qint64 at, qint64 fileSize)
{
    const std::optional<Box> box = readBoxHeader(file, at, fileSize);
    if (!box)
        return false;
    if (box->complete)
        return leadsToNextBox(file, box, fileSize);
    const char* child = firstChildOf(box->type);
    return child && typeAt(file, at + box->headerBytes, fileSize) == child;
}

} // namespace

bool topLevelBoxAt(QFile& file, qint64 at, qint64 fileSize)
{
    const std::optional<Box> box = readBoxHeader(file, at, fileSize);
    return box && writtenTypes().contains(box->type);
}

bool leadsToNextBox(QFile& file, const std::optional<Box>& box, qint64 fileSize)
{
    if (!box || !box->complete)
        return false;
    const qint64 end = box->offset + box->size;
    if (box->toEnd || end == fileSize)
        return true;
    // The box there may be damaged itself: its name, or its first child's
    // (a movie header renamed), tells that it begins there.
    return writtenTypes().contains(typeAt(file, end, fileSize)) || typeAt(file, end + 8, fileSize) == "mvhd";
}

int headerBytesAt(QFile& file, qint64 at)
{
    if (!file.seek(at))
        return 8;
    const QByteArray size = file.read(4);
    return size.size() == 4 && be32(size, 0) == 1 ? 16 : 8;
}

std::optional<qint64> nextTopLevelBox(QFile& file, qint64 from, qint64 fileSize)
{
    constexpr qint64 kChunk = 1024 * 1024;
    // A box's type lies 4 bytes into its header.
    for (qint64 at = from + 4; at + 4 <= fileSize; at += kChunk) {
        if (!file.seek(at))
            return std::nullopt;
        // Overlapping the next chunk by a type's length less one byte.
        const QByteArray chunk = file.read(qMin(kChunk + 3, fileSize - at));
        QList<qsizetype> hits;
        for (const QByteArray& type : writtenTypes()) {
            for (qsizetype hit = chunk.indexOf(type); hit >= 0 && hit < kChunk; hit = chunk.indexOf(type, hit + 1))
                hits.append(hit);
        }
        std::sort(hits.begin(), hits.end());
        for (const qsizetype hit : std::as_const(hits)) {
            if (chainGoesOnAt(file, at + hit - 4, fileSize))
                return at + hit - 4;
        }
    }
    return std::nullopt;
}

std::optional<Box> headerLeadingTo(QFile& file, qint64 at, qint64 next)
{
    if (!file.seek(at))
        return std::nullopt;
    const QByteArray raw = file.read(8);
    if (raw.size() < 8)
        return std::nullopt;
    Box header;
    header.offset = at;
    header.size = next - at;
    header.type = raw.mid(4, 4);
    const char* child = firstChildOf(header.type);
    const bool wide = be32(raw, 0) == 1 && !(child && typeAt(file, at + 8, next) == child);
    header.headerBytes = wide ? 16 : 8;
    if (header.size < header.headerBytes || (!wide && header.size > 0xFFFFFFFFLL))
        return std::nullopt;
    return header;
}

bool writeRepairedHeader(QFile& file, const Box& header)
{
    if (header.headerBytes == 8)
        return writeBoxHeader(file, header.offset, header.size, header.type.constData());
    QByteArray bytes;
    putBe32(bytes, 1);
    bytes.append(header.type);
    putBe64(bytes, quint64(header.size));
    return file.seek(header.offset) && file.write(bytes) == bytes.size();
}

} // namespace mavo::video::mp4
