/*
 * Drops the 3 from each 0 0 3 up front, then reads from the highest bit down with one position
 * shared by all reads.
 */
#include "H264BitReader.h"

namespace mavo::video::mp4 {

H264BitReader::H264BitReader(const QByteArray& nal)
{
    int zeros = 0;
    for (const char c : nal) {
        if (zeros >= 2 && quint8(c) == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        m_bytes.append(c);
    }
}

quint32 H264BitReader::bits(int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i, ++m_bit) {
        // Past the end bits read as 0 while the position still advances, which turns ok() false.
        const bool set = m_bit < qint64(m_bytes.size()) * 8 && (quint8(m_bytes.at(m_bit / 8)) >> (7 - m_bit % 8)) & 1;
        value = (value << 1) | (set ? 1 : 0);
    }
    return value;
}

quint32 H264BitReader::ue()
{
    int zeros = 0;
    while (bits(1) == 0 && zeros < 32)
        ++zeros;
    if (!ok() || zeros >= 32) {
        // Parks the position past the end, so an overlong code also fails ok().
        m_bit = qint64(m_bytes.size()) * 8 + 1;
        return 0;
    }
    // The bits 00101 give 3 + 1 = 4.
    return ((1u << zeros) - 1) + bits(zeros);
}

qint32 H264BitReader::se()
{
    const quint32 code = ue();
    // Codes 1, 2, 3, 4 give 1, -1, 2, -2.
    return (code & 1) ? qint32((code + 1) / 2) : -qint32(code / 2);
}

} // namespace mavo::video::mp4
