#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <functional>

// Which serial ports may be a camera's settings port, and how they are shown.
namespace mavo::app {

// One serial port as the system lists it.
struct SerialPortDescriptor
{
    QString name; // as enumerated: "ttyUSB0" (opened as /dev/ttyUSB0) or a full device path
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasVendorId = false;
    bool hasProductId = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

using SerialPortLister = std::function<QList<SerialPortDescriptor>()>;

// Trimmed, without a leading "/dev/" or "\\.\".
QString normalizeSerialPortName(const QString& name);
// Bluetooth ports never; Windows naming: COM*; device-file naming: ttyUSB*,
// ttyACM*, *usbserial*, *usbmodem*, never ttyS*.
bool isSettingsPortCandidate(const QString& name, const QString& description, bool deviceFileNaming);
// "description (name)", else "manufacturer (name)", else the name.
QString serialPortRowDescription(const SerialPortDescriptor& port);
// The row of the port list: {"id": name, "description": ...}.
QVariantMap serialPortRow(const SerialPortDescriptor& port);
// Four upper-case hex digits, or "-" when the id is missing.
QString formatUsbId(bool present, quint16 id);
// Whether a text is one of the port-open failure texts (also the older
// "COM 포트" forms).
bool isSettingsPortOpenError(const QString& text);

} // namespace mavo::app
