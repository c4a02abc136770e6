#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace mavo::video::mp4 {

// Reads the bits of an H.264 parameter set, its emulation prevention bytes
// taken out.
class H264BitReader
{
public:
    explicit H264BitReader(const QByteArray& nal);
    // No read went past the end.
    bool ok() const { return m_bit <= qint64(m_bytes.size()) * 8; }
    quint32 bits(int count);
    // An unsigned and a signed Exp-Golomb code.
    quint32 ue();
    qint32 se();

private:
    QByteArray m_bytes;
    qint64 m_bit = 0;
};

} // namespace mavo::video::mp4
