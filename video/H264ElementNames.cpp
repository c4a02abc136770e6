/*
 * Holds the encoder and decoder factories in two tables whose row order is the order of
 * preference, and answers each list by filtering one table on one flag. A new element is a new row
 * at its place in that order, with flags that decide which lists name it.
 */
#include "H264ElementNames.h"

namespace mavo::video {

namespace {

struct H264ElementName
{
    const char* factory;
    bool usedByProgram; // the recording's encoders, the preview's decoders
    bool reported;      // listed by the availability report
    // Read for encoder rows only; an encoder row that leaves it out counts as hardware.
    bool software = false;
};

// Most preferred first.
constexpr H264ElementName kEncoders[] = {
    {"mfh264enc", false, true},
    {kQsvH264Encoder, true, true},
    {kNvH264Encoder, true, true},
    {"x264enc", false, true, true},
    {kOpenH264Encoder, true, false, true},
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

// Searches every encoder row, also those the recording does not use, so x264enc counts as
// software. A name that is not in the table gives false, the same answer as a hardware encoder.
bool isSoftwareH264Encoder(const QString& factoryName)
{
    for (const H264ElementName& element : kEncoders) {
        if (element.software && factoryName == QLatin1String(element.factory))
            return true;
    }
    return false;
}

} // namespace mavo::video
