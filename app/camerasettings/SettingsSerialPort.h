#pragma once

#include "camerasettings/WiredWritePlan.h"

#include <QSerialPort>
#include <QString>
#include <QVariantMap>

// Blocking exchanges with a wired camera's settings port. They touch no
// service state, so the write-only batch can run them on a pool thread with
// a port object of its own. The port is never kept open between operations.
namespace mavo::app {

// Waits of the register exchange. The defaults are the camera's; tests shorten
// them so that a silent camera does not cost seconds.
struct SerialTiming
{
    int writeTimeoutMs = 1000;      // a frame must be written within this
    int replyTimeoutMs = 1000;      // a 9-byte reply must arrive within this
    int replyPollMs = 50;           // one wait for incoming bytes
    int retryPauseMs = 80;          // between read attempts
    int interRegisterPauseMs = 80;  // between the reads of all settings
    int afterWritePauseMs = 100;    // after every write frame
    int verifyPauseMs = 100;        // between the writes and the read back
};

enum class EnvSwitch { Unset, On, Off };
// Trimmed, any case: "0", "false", "off", "no" are Off; any other value On.
EnvSwitch readEnvSwitch(const char* name);

// The catalogue text of a failed open, by Qt's serial port error.
QString serialOpenErrorText(QSerialPort::SerialPortError error);
inline constexpr char kNoSettingsPortText[] = QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트가 없습니다");

// 115200 8N1, no flow control, read and write; DTR and RTS on unless
// MAVO_SERIAL_DTR / MAVO_SERIAL_RTS say off; both buffers discarded.
// accessDenied tells a refusal for lack of rights (or a port held elsewhere).
bool openSettingsSerialPort(QSerialPort* port, const QString& portName, QString* error = nullptr,
                            bool* accessDenied = nullptr);

// A reply to another register (a camera answering an earlier request after
// its time-out) is skipped, and the read goes on waiting for its own within
// the same time.
bool readSerialRegisterOnce(QSerialPort* port, quint16 address, quint32* value, QString* error = nullptr,
                            const SerialTiming& timing = {});
// Up to three exchanges.
bool readSerialRegister(QSerialPort* port, quint16 address, quint32* value, QString* error = nullptr,
                        const SerialTiming& timing = {});
bool writeSerialRegister(QSerialPort* port, quint16 address, quint32 value, QString* error = nullptr,
                         const SerialTiming& timing = {});

// Writes the planned registers in the order shading, sense, orientation,
// save; stops at the first failure.
bool writeWiredPlan(QSerialPort* port, const WiredWritePlan& plan, QString* error, const SerialTiming& timing);

// Opens the port, reads shading, sense and orientation, closes it. On success
// values holds all five keys.
bool readWiredRegisters(const QString& portName, QVariantMap* values, QString* error, bool* accessDenied,
                        const SerialTiming& timing);

struct WiredBatchWriteOutcome
{
    bool ok = false;
    bool accessDenied = false;
    QString errorMessage; // catalogue source, empty on success
};

// The write-only batch; runs on a pool thread.
WiredBatchWriteOutcome writeWiredImageSettingsBatch(const QString& portName, const WiredWritePlan& plan,
                                                    const SerialTiming& timing);

} // namespace mavo::app
