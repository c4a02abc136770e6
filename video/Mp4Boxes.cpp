/*
 * Reads box headers from a buffer or a file and writes big-endian fields. Both readers take a size
 * of 1 as a 64-bit size after the type, and 0 as reaching to the end of the container. They part
 * ways on a box that is too long: childBoxes stops in front of it, while readBoxHeader returns it
 * marked as not complete.
 */
#include "Mp4Boxes.h"

#include <cstring>

namespace mavo::video::mp4 {

quint32 be32(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + at));
}

quint64 be64(const QByteArray& data, qint64 at)
{
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(data.constData() + at));
}

QList<Box> childBoxes(const QByteArray& data, qint64 begin, qint64 end)
{
    QList<Box> boxes;
    qint64 at = begin;
    while (at + 8 <= end) {
        Box box;
        box.offset = at;
        box.size = be32(data, at);
        box.type = data.mid(at + 4, 4);
        if (box.size == 1) {
            if (at + 16 > end)
                break;
            box.size = qint64(be64(data, at + 8));
            box.headerBytes = 16;
        } else if (box.size == 0) {
            box.size = end - at;
        }
        // A size smaller than its header would stall or reverse the walk, and a 64-bit size too
        // big for qint64 turns negative and ends here too. Comparing with end - at avoids
        // overflowing at + size.
        if (box.size < box.headerBytes || box.size > end - at)
            break;
        boxes.append(box);
        at += box.size;
    }
    return boxes;
}

std::optional<Box> findChild(const QByteArray& data, const Box& parent, const char* type)
{
    // Child offsets count from the start of data, not of the parent, so a found box can itself be
    // passed as the next parent.
    for (const Box& child : childBoxes(data, parent.offset + parent.headerBytes, parent.offset + parent.size)) {
        if (child.type == type)
            return child;
    }
    return std::nullopt;
}

std::optional<Box> readBoxHeader(QFile& file, qint64 at, qint64 fileSize)
{
    if (at + 8 > fileSize || !file.seek(at))
        return std::nullopt;
    // Near the file's end fewer than 16 bytes may come back, which is enough for a box with a
    // short header.
    const QByteArray header = file.read(16);
    if (header.size() < 8)
        return std::nullopt;
    Box box;
    box.offset = at;
    box.size = be32(header, 0);
    box.type = header.mid(4, 4);
    if (box.size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        box.size = qint64(be64(header, 8));
        box.headerBytes = 16;
    } else if (box.size == 0) {
        box.size = fileSize - at;
        box.toEnd = true;
    }
    if (box.size < box.headerBytes)
        return std::nullopt;
    box.complete = box.size <= fileSize - at;
    return box;
}

bool writeBoxHeader(QFile& file, qint64 at, qint64 size, const char* type)
{
    if (size < 8 || size > 0xFFFFFFFFLL)
        return false;
    uchar bytes[8];
    qToBigEndian<quint32>(quint32(size), bytes);
    memcpy(bytes + 4, type, 4);
    return file.seek(at) && file.write(reinterpret_cast<const char*>(bytes), 8) == 8;
}

void putBe32(QByteArray& out, quint32 value)
{
    uchar bytes[4];
    qToBigEndian<quint32>(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

void putBe64(QByteArray& out, quint64 value)
{
    uchar bytes[8];
    qToBigEndian<quint64>(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), 8);
}

void putZeros(QByteArray& out, int count)
{
    out.append(QByteArray(count, '\0'));
}

} // namespace mavo::video::mp4
