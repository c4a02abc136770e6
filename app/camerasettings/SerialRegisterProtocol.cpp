/*
 * Builds and parses the byte frames of the register protocol and converts between camera settings
 * and 32-bit register values. Addresses and values travel high byte first between a start and an
 * end byte. Shading and sense share one layout, a level in bits 16 to 23 under a fixed top byte,
 * while orientation packs three switches into single bits. The code works on memory only; sending
 * and receiving are left to the caller.
 */
#include "camerasettings/SerialRegisterProtocol.h"

#include <QStringList>

#include <algorithm>

namespace mavo::app {

namespace {

constexpr char kStart = 0x02;
constexpr char kEnd = 0x03;
constexpr char kRead = 0x20;
constexpr char kWrite = 0x10;

void appendBigEndian(QByteArray& out, quint32 value)
{
    out.append(char((value >> 24) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

} // namespace

QByteArray buildReadRequest(quint16 address)
{
    QByteArray frame;
    frame.append(kStart).append(kRead);
    frame.append(char(address >> 8)).append(char(address & 0xFF));
    frame.append(kEnd);
    return frame;
}

QByteArray buildWriteFrame(quint16 address, quint32 value)
{
    QByteArray frame;
    frame.append(kStart).append(kWrite);
    frame.append(char(address >> 8)).append(char(address & 0xFF));
    appendBigEndian(frame, value);
    frame.append(kEnd);
    return frame;
}

bool decodeReadReply(const QByteArray& reply, quint32* value)
{
    if (reply.size() != kReadReplySize || reply.at(0) != kStart || reply.at(8) != kEnd)
        return false;
    if (value) {
        // Going through quint8 keeps a byte of 0x80 or more from being sign-extended where char is
        // signed.
        const auto byte = [&reply](int i) { return quint32(quint8(reply.at(i))); };
        *value = (byte(4) << 24) | (byte(5) << 16) | (byte(6) << 8) | byte(7);
    }
    return true;
}

bool isReplyOfAnotherRegister(const QByteArray& reply, quint16 address, quint16* replyAddress)
{
    // Stricter than decodeReadReply(): byte 1 must be the read code too, since otherwise bytes 2
    // and 3 cannot be relied on as an address.
    if (reply.size() != kReadReplySize || reply.at(0) != kStart || reply.at(1) != kRead || reply.at(8) != kEnd)
        return false;
    const quint16 named = quint16((quint8(reply.at(2)) << 8) | quint8(reply.at(3)));
    if (named == address)
        return false;
    if (replyAddress)
        *replyAddress = named;
    return true;
}

quint32 shadingRegisterValue(int shading)
{
    // Levels out of range are clamped: 5 gives 0x34050000, and 12 is sent as 9, 0x34090000.
    return (quint32(0x34) << 24) | (quint32(std::clamp(shading, 0, 9)) << 16);
}

quint32 senseRegisterValue(int sense)
{
    return (quint32(0x40) << 24) | (quint32(std::clamp(sense, 0, 10)) << 16);
}

quint32 orientationRegisterValue(int flip, int mirror, int focus)
{
    // Flip and mirror are stored inverted, focus is not: flip 0, mirror 1, focus 1 gives
    // 0x00010001.
    quint32 value = 0;
    if (flip == 0)
        value |= 1u << 0;
    if (mirror == 0)
        value |= 1u << 8;
    if (focus != 0)
        value |= 1u << 16;
    return value;
}

int shadingFromRegister(quint32 value)
{
    // The top byte is ignored. The mask rules out negative values, so only the upper end needs a
    // limit.
    return std::min(int((value >> 16) & 0xFF), 9);
}

int senseFromRegister(quint32 value)
{
    return std::min(int((value >> 16) & 0xFF), 10);
}

void orientationFromRegister(quint32 value, int* flip, int* mirror, int* focus)
{
    if (flip)
        *flip = (value & (1u << 0)) ? 0 : 1;
    if (mirror)
        *mirror = (value & (1u << 8)) ? 0 : 1;
    if (focus)
        *focus = (value & (1u << 16)) ? 1 : 0;
}

QString formatSerialBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("(none)");
    QStringList parts;
    parts.reserve(bytes.size());
    for (char c : bytes)
        parts << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

QString formatRegisterAddress(quint16 address)
{
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0'));
}

QString formatRegisterValue(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace mavo::app
