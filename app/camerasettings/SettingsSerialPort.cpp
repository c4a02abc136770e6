/*
 * Opens a camera's settings port and reads or writes its registers with blocking calls. The two
 * operations that take a port name open the port themselves, go through their registers in a fixed
 * order, stop at the first failure and close the port again. Reads are retried and drop answers
 * that name another register; writes get no answer, so their success means only that the port
 * reported the bytes as sent. Callers get fixed error texts, while the system's own detail goes to
 * the log. The waits hold up the calling thread, with lengths taken from the timing argument.
 */
#include "camerasettings/SettingsSerialPort.h"

#include "camerasettings/CameraSettingsLog.h"
#include "camerasettings/SerialRegisterProtocol.h"

#include <QElapsedTimer>
#include <QThread>

namespace mavo::app {

namespace {

// Stores the source text untranslated; a caller that does not want it passes null.
void setError(QString* out, const char* text)
{
    if (out)
        *out = QString::fromUtf8(text);
}

// Writes a whole frame and waits until the port reports it sent.
bool writeFrame(QSerialPort* port, const QByteArray& frame, const SerialTiming& timing)
{
    const qint64 accepted = port->write(frame);
    if (accepted != frame.size())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (port->bytesToWrite() > 0) {
        // The limit covers the whole frame, not each wait: with 500 ms allowed and 200 ms used,
        // the next wait gets at most 300 ms.
        const int left = timing.writeTimeoutMs - int(waited.elapsed());
        // A failed wait or a spent limit still counts as success if the buffer has emptied in the
        // meantime.
        if (left <= 0 || !port->waitForBytesWritten(left))
            return port->bytesToWrite() == 0;
    }
    return true;
}

bool applyLine(QSerialPort* port, bool isDtr, bool level)
{
    return isDtr ? port->setDataTerminalReady(level) : port->setRequestToSend(level);
}

} // namespace

// Values other than the four off words count as On, even an empty one. Case and outer spaces do
// not matter, so " OFF " is Off.
EnvSwitch readEnvSwitch(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return EnvSwitch::Unset;
    const QString value = qEnvironmentVariable(name).trimmed().toLower();
    if (value == QLatin1String("0") || value == QLatin1String("false") || value == QLatin1String("off")
        || value == QLatin1String("no"))
        return EnvSwitch::Off;
    return EnvSwitch::On;
}

// isSettingsPortOpenError() recognizes these texts by their wording, so a text changed or added
// here must be changed or added there as well. The not-found text is matched there by its first
// sentence only.
QString serialOpenErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral(QT_TRANSLATE_NOOP(
            "mavo::app::CameraSettingsService",
            "설정 포트를 찾을 수 없습니다. 케이블 연결을 확인하고 [포트 새로고침] 후 다시 시도하세요."));
    case QSerialPort::PermissionError:
        return QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "이 포트를 사용할 권한이 없습니다"));
    case QSerialPort::OpenError:
    case QSerialPort::ResourceError:
        return QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트를 열 수 없습니다"));
    case QSerialPort::TimeoutError:
        return QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트 열기 시간이 초과되었습니다"));
    default:
        return QStringLiteral(QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "설정 포트 열기 실패"));
    }
}

bool openSettingsSerialPort(QSerialPort* port, const QString& portName, QString* error, bool* accessDenied)
{
    // Cleared up front, so the flag is true only after an open that was refused for lack of
    // rights.
    if (accessDenied)
        *accessDenied = false;
    if (!port || portName.isEmpty()) {
        setError(error, kNoSettingsPortText);
        return false;
    }
    port->setPortName(portName);
    port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        // Code and text are taken right after the failed open, before another call on the port can
        // replace them.
        const QSerialPort::SerialPortError code = port->error();
        const QString detail = port->errorString().trimmed();
        // A refusal can arrive under a different code, so the system's message is searched as
        // well, in English and Korean. This affects only the flag; the error text still follows
        // the code.
        const bool denied = code == QSerialPort::PermissionError
                            || detail.contains(QLatin1String("Permission"), Qt::CaseInsensitive)
                            || detail.contains(QStringLiteral("권한"));
        if (accessDenied)
            *accessDenied = denied;
        qCWarning(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-open-failed port=%1 code=%2 osDetail=%3").arg(portName).arg(int(code)).arg(detail);
        if (error)
            *error = serialOpenErrorText(code);
        return false;
    }

    // Unset counts as on: both lines are raised unless the environment variable switches one off.
    const bool dtr = readEnvSwitch("MAVO_SERIAL_DTR") != EnvSwitch::Off;
    const bool rts = readEnvSwitch("MAVO_SERIAL_RTS") != EnvSwitch::Off;
    for (const bool isDtr : {true, false}) {
        const bool level = isDtr ? dtr : rts;
        if (!applyLine(port, isDtr, level)) {
            qCWarning(cameraSettingsLog()).noquote()
                << QStringLiteral("%1 port=%2 wanted=%3 osDetail=%4")
                       .arg(isDtr ? QLatin1String("serial-dtr-set-failed") : QLatin1String("serial-rts-set-failed"),
                            portName)
                       .arg(level ? 1 : 0)
                       .arg(port->errorString());
            // A line that cannot be set is logged and does not fail the open. Its error is cleared
            // so that it is not mistaken for the result of a later operation.
            port->clearError();
        }
    }
    const QSerialPort::PinoutSignals pins = port->pinoutSignals();
    // The pin states serve only the log line below, so an error from querying them is dropped too.
    port->clearError();
    const auto bit = [pins](QSerialPort::PinoutSignal s) { return pins.testFlag(s) ? 1 : 0; };
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-open-ok port=%1 dtr=%2 rts=%3 cts=%4 dsr=%5 dcd=%6 ri=%7")
               .arg(portName)
               .arg(dtr ? 1 : 0)
               .arg(rts ? 1 : 0)
               .arg(bit(QSerialPort::ClearToSendSignal))
               .arg(bit(QSerialPort::DataSetReadySignal))
               .arg(bit(QSerialPort::DataCarrierDetectSignal))
               .arg(bit(QSerialPort::RingIndicatorSignal));
    // Throws away whatever was buffered while the port was being set up, so the first exchange
    // starts with empty buffers.
    port->clear(QSerialPort::AllDirections);
    return true;
}

// One request and one reply, without a retry. The value is assigned only after the reply has been
// decoded, so a failed call leaves the caller's variable as it was.
bool readSerialRegisterOnce(QSerialPort* port, quint16 address, quint32* value, QString* error,
                            const SerialTiming& timing)
{
    if (!port || !port->isOpen() || !value) {
        setError(error, kSerialNotOpenText);
        return false;
    }
    const QByteArray request = buildReadRequest(address);
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-tx port=%1 address=0x%2 bytes=%3")
               .arg(port->portName(), formatRegisterAddress(address), formatSerialBytes(request));
    // Leftover input is dropped before the request goes out; doing it afterwards could throw away
    // a quick reply.
    port->clear(QSerialPort::Input);
    if (!writeFrame(port, request, timing)) {
        qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-write-failed osDetail=%1").arg(port->errorString());
        setError(error, kSerialWriteFailedText);
        return false;
    }

    QByteArray reply;
    QElapsedTimer waited;
    waited.start();
    // The reply may come in pieces, so they are collected until nine bytes are there or the total
    // time is used up. A poll that brings nothing only returns to this check.
    while (reply.size() < kReadReplySize && waited.elapsed() < timing.replyTimeoutMs) {
        if (port->bytesAvailable() <= 0 && !port->waitForReadyRead(timing.replyPollMs))
            continue;
        // Takes no more than the frame still lacks: with 4 bytes held and 12 waiting, 5 are read
        // and 7 stay in the port.
        const qint64 missing = kReadReplySize - reply.size();
        reply.append(port->read(qMin<qint64>(missing, port->bytesAvailable())));
        // A camera that answered an earlier request after its time-out: that
        // answer belongs to another register and must not be read as this one.
        quint16 replyAddress = 0;
        // A partial reply never matches, because the check requires all nine bytes.
        if (isReplyOfAnotherRegister(reply, address, &replyAddress)) {
            qCWarning(cameraSettingsLog()).noquote()
                << QStringLiteral("serial-rx-stale address=0x%1 replyAddress=0x%2 bytes=%3")
                       .arg(formatRegisterAddress(address), formatRegisterAddress(replyAddress),
                            formatSerialBytes(reply));
            // Collecting starts again for the wanted reply, but the clock keeps running, so stale
            // answers cannot extend the total time.
            reply.clear();
        }
    }
    // Reached with no bytes, with part of a reply, or after a stale answer that nothing followed.
    if (reply.size() < kReadReplySize) {
        qCWarning(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-rx-timeout address=0x%1 received=%2 bytes=%3")
                   .arg(formatRegisterAddress(address))
                   .arg(reply.size())
                   .arg(formatSerialBytes(reply));
        setError(error, kSerialReadTimeoutText);
        return false;
    }
    quint32 decoded = 0;
    if (!decodeReadReply(reply, &decoded)) {
        qCWarning(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-rx-badframe address=0x%1 bytes=%2")
                   .arg(formatRegisterAddress(address), formatSerialBytes(reply));
        setError(error, kSerialBadFrameText);
        return false;
    }
    *value = decoded;
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-rx address=0x%1 bytes=%2 value=0x%3")
               .arg(formatRegisterAddress(address), formatSerialBytes(reply), formatRegisterValue(decoded));
    return true;
}

// Makes up to three attempts, with a pause between them but none after the last. The reason for
// the last failure goes to the log, and the caller gets one general read error instead. On success
// the error text is left untouched, even if earlier attempts failed.
bool readSerialRegister(QSerialPort* port, quint16 address, quint32* value, QString* error,
                        const SerialTiming& timing)
{
    constexpr int kAttempts = 3;
    QString lastError;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const bool ok = readSerialRegisterOnce(port, address, value, &lastError, timing);
        qCInfo(cameraSettingsLog()).noquote()
            << QStringLiteral("serial-read-attempt address=0x%1 attempt=%2/%3 ok=%4")
                   .arg(formatRegisterAddress(address))
                   .arg(attempt)
                   .arg(kAttempts)
                   .arg(ok ? QLatin1String("true") : QLatin1String("false"));
        if (ok)
            return true;
        if (attempt < kAttempts)
            QThread::msleep(timing.retryPauseMs);
    }
    qCWarning(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-read-register-failed address=0x%1 error=%2").arg(formatRegisterAddress(address), lastError);
    setError(error, kSerialReadFailedText);
    return false;
}

// Sends the frame once, without a retry. As the camera does not answer writes, true does not prove
// that it took the value; only reading the register back would show that.
bool writeSerialRegister(QSerialPort* port, quint16 address, quint32 value, QString* error,
                         const SerialTiming& timing)
{
    if (!port || !port->isOpen()) {
        setError(error, kSerialNotOpenText);
        return false;
    }
    const QByteArray frame = buildWriteFrame(address, value);
    qCInfo(cameraSettingsLog()).noquote()
        << QStringLiteral("serial-tx port=%1 address=0x%2 bytes=%3")
               .arg(port->portName(), formatRegisterAddress(address), formatSerialBytes(frame));
    if (!writeFrame(port, frame, timing)) {
        qCWarning(cameraSettingsLog()).noquote() << QStringLiteral("serial-write-failed osDetail=%1").arg(port->errorString());
        setError(error, kSerialWriteFailedText);
        return false;
    }
    // With no reply to mark the end of a write, a fixed pause separates this frame from the next
    // one.
    QThread::msleep(timing.afterWritePauseMs);
    return true;
}

// Sends only the parts the plan asks for. A failure ends the sequence, but registers written
// before it keep their new values, as nothing is rolled back.
bool writeWiredPlan(QSerialPort* port, const WiredWritePlan& plan, QString* error, const SerialTiming& timing)
{
    if (plan.writeShading && !writeSerialRegister(port, kShadingRegister, shadingRegisterValue(plan.shading), error, timing))
        return false;
    if (plan.writeSense && !writeSerialRegister(port, kSenseRegister, senseRegisterValue(plan.sense), error, timing))
        return false;
    // Flip, mirror and focus share one register, so this write replaces all three. The plan must
    // hold the right value for each, even when only one of them changes.
    if (plan.writeFlags
        && !writeSerialRegister(port, kOrientationRegister, orientationRegisterValue(plan.flip, plan.mirror, plan.focus),
                                error, timing))
        return false;
    // Comes last, so the save is sent only after the requested settings have gone out without an
    // error.
    if (plan.sendSave && !writeSerialRegister(port, kSaveRegister, 1, error, timing))
        return false;
    return true;
}

// All or nothing: the map is cleared and filled only when all three registers were read, and stays
// untouched after a failure.
bool readWiredRegisters(const QString& portName, QVariantMap* values, QString* error, bool* accessDenied,
                        const SerialTiming& timing)
{
    QSerialPort port;
    if (!openSettingsSerialPort(&port, portName, error, accessDenied))
        return false;
    quint32 shading = 0;
    quint32 sense = 0;
    quint32 orientation = 0;
    bool ok = readSerialRegister(&port, kShadingRegister, &shading, error, timing);
    // Each later read depends on the one before, so a failure skips the rest and still reaches the
    // common close below.
    if (ok) {
        QThread::msleep(timing.interRegisterPauseMs);
        ok = readSerialRegister(&port, kSenseRegister, &sense, error, timing);
    }
    if (ok) {
        QThread::msleep(timing.interRegisterPauseMs);
        ok = readSerialRegister(&port, kOrientationRegister, &orientation, error, timing);
    }
    port.close();
    if (!ok)
        return false;
    int flip = 0;
    int mirror = 0;
    int focus = 0;
    // For example, 0x00010001 gives flip 0, mirror 1 and focus 1, because a set bit means "not
    // flipped" or "not mirrored" but "on" for focus.
    orientationFromRegister(orientation, &flip, &mirror, &focus);
    if (values) {
        values->clear();
        values->insert(QStringLiteral("flip"), flip);
        values->insert(QStringLiteral("mirror"), mirror);
        values->insert(QStringLiteral("focus"), focus);
        values->insert(QStringLiteral("shading"), shadingFromRegister(shading));
        values->insert(QStringLiteral("sense"), senseFromRegister(sense));
    }
    return true;
}

WiredBatchWriteOutcome writeWiredImageSettingsBatch(const QString& portName, const WiredWritePlan& plan,
                                                    const SerialTiming& timing)
{
    WiredBatchWriteOutcome outcome;
    // A plan with no register to write succeeds without opening the port, so an absent or refused
    // port is no error in that case.
    if (!plan.writesAnyRegister()) {
        outcome.ok = true;
        return outcome;
    }
    QSerialPort port;
    // On failure the message and the access flag are already in the outcome, whose ok flag has not
    // been set here.
    if (!openSettingsSerialPort(&port, portName, &outcome.errorMessage, &outcome.accessDenied))
        return outcome;
    outcome.ok = writeWiredPlan(&port, plan, &outcome.errorMessage, timing);
    port.close();
    // A successful outcome carries no message, whatever the steps above may have left in it.
    if (outcome.ok)
        outcome.errorMessage.clear();
    return outcome;
}

} // namespace mavo::app
