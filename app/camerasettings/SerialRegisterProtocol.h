#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The RKA310's register protocol on its settings serial port: 32-bit
// registers at 16-bit addresses, read by a 5-byte request answered with a
// 9-byte reply, written by a 9-byte frame that gets no answer.
namespace mavo::app {

inline constexpr quint16 kShadingRegister = 0x8011;
inline constexpr quint16 kSenseRegister = 0x8012;
inline constexpr quint16 kOrientationRegister = 0x8018;
inline constexpr quint16 kSaveRegister = 0x801F;

inline constexpr int kReadRequestSize = 5;
inline constexpr int kReadReplySize = 9;
inline constexpr int kWriteFrameSize = 9;

// 02 20 AH AL 03
QByteArray buildReadRequest(quint16 address);
// 02 10 AH AL V3 V2 V1 V0 03
QByteArray buildWriteFrame(quint16 address, quint32 value);
// A 9-byte reply framed by 02 ... 03; bytes 1 to 3 are not examined.
bool decodeReadReply(const QByteArray& reply, quint32* value);
// A framed 9-byte read reply (02 20 AH AL .. 03) that names another register
// than the one asked for; replyAddress gets the register it names. Replies
// with other header bytes do not count.
bool isReplyOfAnotherRegister(const QByteArray& reply, quint16 address, quint16* replyAddress = nullptr);

quint32 shadingRegisterValue(int shading);
quint32 senseRegisterValue(int sense);
// Bits 0 and 8 are set for the normal orientation (not flipped, not mirrored).
quint32 orientationRegisterValue(int flip, int mirror, int focus);
int shadingFromRegister(quint32 value);
int senseFromRegister(quint32 value);
void orientationFromRegister(quint32 value, int* flip, int* mirror, int* focus);

// "02 20 80 11 03"; "(none)" for no bytes.
QString formatSerialBytes(const QByteArray& bytes);
// "8011", "801f"
QString formatRegisterAddress(quint16 address);
// "34050000"
QString formatRegisterValue(quint32 value);

// Failure texts of the register operations (catalogue sources).
inline constexpr char kSerialNotOpenText[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 포트가 열려 있지 않습니다");
inline constexpr char kSerialWriteFailedText[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 쓰기 실패");
inline constexpr char kSerialReadTimeoutText[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "시리얼 읽기 시간 초과");
inline constexpr char kSerialBadFrameText[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "잘못된 시리얼 응답 프레임");
inline constexpr char kSerialReadFailedText[] =
    QT_TRANSLATE_NOOP("mavo::app::CameraSettingsService", "카메라 설정 읽기에 실패했습니다");

} // namespace mavo::app
