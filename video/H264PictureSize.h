#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace mavo::video::mp4 {

// The picture size a sequence parameter set gives, or nothing.
std::optional<std::pair<quint32, quint32>> pictureSize(const QByteArray& sps);

} // namespace mavo::video::mp4
