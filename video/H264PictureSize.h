#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace mavo::video::mp4 {

// The picture size a sequence parameter set gives, or nothing.
std::optional<std::pair<quint32, quint32>> pictureSize(const QByteArray& sps);

// What a sequence parameter set gives of its pictures and their slices.
struct SequenceFacts
{
    quint32 width = 0;
    quint32 height = 0;
    int frameNumBits = 4; // of each slice's frame_num
    bool separateColourPlanes = false;
    bool frameMbsOnly = true; // no field pictures
};
std::optional<SequenceFacts> sequenceFacts(const QByteArray& sps);

} // namespace mavo::video::mp4
