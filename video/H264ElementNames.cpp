#include "H264ElementNames.h"

namespace mavo::video {

namespace {

struct H264ElementName
{
    const char* factory;
    bool usedByProgram; // the recording's encoders, the preview's decoders
    bool reported;      // listed by the availability report
};

// Most preferred first.
constexpr H264ElementName kEncoders[] = {
    {"mfh264enc", false, true},
    {"qsvh264enc", true, true},
    {"nvh264enc", true, true},
    {"x264enc", false, true},
    {"openh264enc", true, false},
};

constexpr H264ElementName kDecoders[] = {
    {"d3d11h264dec", true, true},
    {"qsvh264dec", true, true},
    {"nvh264dec", false, true},
    {"avdec_h264", true, true},
};

template <size_t N>
QStringList namesWhere(const H264ElementName (&table)[N], bool H264ElementName::*flag)
{
    QStringList names;
    for (const H264ElementName& element : table) {
        if (element.*flag)
            names << QString::fromLatin1(element.factory);
    }
    return names;
}

} // namespace

QStringList recordingH264EncoderNames()
{
    return namesWhere(kEncoders, &H264ElementName::usedByProgram);
}

QStringList previewH264DecoderNames()
{
    return namesWhere(kDecoders, &H264ElementName::usedByProgram);
}

QStringList reportedH264EncoderNames()
{
    return namesWhere(kEncoders, &H264ElementName::reported);
}

QStringList reportedH264DecoderNames()
{
    return namesWhere(kDecoders, &H264ElementName::reported);
}

} // namespace mavo::video
