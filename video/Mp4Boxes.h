#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <optional>

// The boxes of an MP4 file as a recorder of this program writes them: their
// headers read from a buffer or the file, and the big-endian fields and box
// headers written.
namespace mavo::video::mp4 {

// Header boxes are read whole; anything larger is not a header a recorder
// of this program writes.
inline constexpr qint64 kMaxHeaderBoxBytes = 64LL * 1024 * 1024;

struct Box
{
    qint64 offset = 0;    // of the box in its buffer or file
    qint64 size = 0;      // whole box
    int headerBytes = 8;
    QByteArray type;
    bool complete = true; // the whole box lies within its container
    bool toEnd = false;   // its size says "up to the end of the file"
};

// The type a finalising muxer gives the first moov once the index at the
// end replaces it.
inline const QByteArray kRetiredMoov = QByteArrayLiteral("hoov");

// The big-endian field at `at`; the caller has checked that it lies within.
quint32 be32(const QByteArray& data, qint64 at);
quint64 be64(const QByteArray& data, qint64 at);

// The child boxes of data[begin, end).
QList<Box> childBoxes(const QByteArray& data, qint64 begin, qint64 end);

// The first child of that type.
std::optional<Box> findChild(const QByteArray& data, const Box& parent, const char* type);

// A top-level box header read from the file.
std::optional<Box> readBoxHeader(QFile& file, qint64 at, qint64 fileSize);

// A box header of 8 bytes; false for a size it cannot hold or a failed write.
bool writeBoxHeader(QFile& file, qint64 at, qint64 size, const char* type);

// Appends big-endian fields.
void putBe32(QByteArray& out, quint32 value);
void putBe64(QByteArray& out, quint64 value);

// Appends a box of that type around what `fill` writes.
template <typename Fill>
void putBox(QByteArray& out, const char* type, Fill fill)
{
    const qsizetype at = out.size();
    putBe32(out, 0);
    out.append(type, 4);
    fill(out);
    qToBigEndian<quint32>(quint32(out.size() - at), reinterpret_cast<uchar*>(out.data() + at));
}

void putZeros(QByteArray& out, int count);

} // namespace mavo::video::mp4
