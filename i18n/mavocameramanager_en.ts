<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>CameraTile</name>
    <message>
        <source>연결 실패</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>연결 중…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다</source>
        <translation>This PC is not connected to the camera Wi-Fi</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi에 연결</source>
        <translation>Connect to camera Wi-Fi</translation>
    </message>
    <message>
        <source>REC 경고</source>
        <translation>REC warning</translation>
    </message>
    <message>
        <source>REC %1</source>
        <translation>REC %1</translation>
    </message>
    <message>
        <source>슬롯에서 제거</source>
        <translation>Remove from slot</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>Wired</translation>
    </message>
    <message>
        <source>녹화 중지</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>녹화 시작</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>카메라 설정 열기</source>
        <translation>Open camera settings</translation>
    </message>
    <message>
        <source>전체화면 해제</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <source>전체화면</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>2분할에서만 전체화면을 사용할 수 있습니다</source>
        <translation>Full screen is available in dual view only</translation>
    </message>
</context>
<context>
    <name>CloseIconButton</name>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ConnectionTypeBadge</name>
    <message>
        <source>무선</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>Wired</translation>
    </message>
</context>
<context>
    <name>DiskFullDialog</name>
    <message>
        <source>저장 공간 부족</source>
        <translation>Not enough storage</translation>
    </message>
    <message>
        <source>저장 공간이 부족해 녹화를 멈췄습니다.</source>
        <translation>Recording stopped because storage space ran out.</translation>
    </message>
    <message>
        <source>저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.</source>
        <translation>The recording could not be saved because storage space ran out.</translation>
    </message>
    <message>
        <source>슬롯 %1 · %2</source>
        <translation>Slot %1 · %2</translation>
    </message>
    <message>
        <source>폴더 열기</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EarlierInstanceWait</name>
    <message>
        <source>녹화 파일을 저장하는 중입니다</source>
        <translation>Saving recordings</translation>
    </message>
    <message>
        <source>방금 닫은 MAVO Camera Manager가 아직 녹화 파일을 저장하고 있습니다. 저장이 끝나는 대로 프로그램이 시작됩니다.

이 창을 닫으면 시작이 취소되며, 녹화 파일은 그대로 저장됩니다.</source>
        <translation>MAVO Camera Manager, closed a moment ago, is still saving its recordings. The program starts as soon as they are saved.

Closing this window cancels the start; the recordings are saved all the same.</translation>
    </message>
    <message>
        <source>시작 취소</source>
        <translation>Cancel start</translation>
    </message>
</context>
<context>
    <name>EncoderUnavailableDialog</name>
    <message>
        <source>녹화를 시작할 수 없습니다</source>
        <translation>Cannot start recording</translation>
    </message>
    <message>
        <source>이 PC에서 사용할 수 있는 H.264 영상 인코더를 찾지 못했습니다. 녹화에는 인코더가 반드시 필요합니다.

다음을 확인해 주세요.
· 그래픽 드라이버를 최신 버전으로 업데이트
· 문제가 계속되면 진단 로그와 함께 support@mavo.co.kr 로 문의

이 상태는 정상적인 설치에서는 발생하지 않습니다.</source>
        <translation>No usable H.264 video encoder was found on this PC. Recording requires an encoder.

Please try the following:
· Update your graphics driver to the latest version
· If the problem persists, contact support@mavo.co.kr with the diagnostic log

This should not happen on a normal installation.</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>비밀번호 숨기기</source>
        <translation>Hide password</translation>
    </message>
    <message>
        <source>비밀번호 표시</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>Wired</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>무선 카메라 이름을 조회하는 중…</source>
        <translation>Fetching wireless camera name…</translation>
    </message>
    <message>
        <source>카메라 등록</source>
        <translation>Register camera</translation>
    </message>
    <message>
        <source>연결 방식과 모델을 선택한 뒤 등록하세요.</source>
        <translation>Choose connection type and model, then register.</translation>
    </message>
    <message>
        <source>연결 방식</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>모델</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>등록된 카메라 %1 (%2)에 다시 연결합니다.</source>
        <translation>Reconnect to registered camera %1 (%2).</translation>
    </message>
    <message>
        <source>유선 설정은 RKA310만 사용할 수 있습니다.</source>
        <translation>Wired settings are available for RKA310 only.</translation>
    </message>
    <message>
        <source>카메라 이름</source>
        <translation>Camera name</translation>
    </message>
    <message>
        <source>시리얼 번호</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>시리얼 번호 입력</source>
        <translation>Enter serial number</translation>
    </message>
    <message>
        <source>장치</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>검색 중…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>새로고침</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>장치를 선택하세요.</source>
        <translation>Select a device.</translation>
    </message>
    <message>
        <source>등록 가능한 장치 없음</source>
        <translation>No devices available to register</translation>
    </message>
    <message>
        <source>무선 카메라는 이미 등록되어 있습니다.</source>
        <translation>A wireless camera is already registered.</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi</source>
        <translation>Camera Wi-Fi</translation>
    </message>
    <message>
        <source>검색</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>이 PC에서는 Wi-Fi 검색을 사용할 수 없습니다.</source>
        <translation>Wi-Fi scanning is not available on this PC.</translation>
    </message>
    <message>
        <source>Wi-Fi 비밀번호</source>
        <translation>Wi-Fi password</translation>
    </message>
    <message>
        <source>연결</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>조회 중…</source>
        <translation>Looking up…</translation>
    </message>
    <message>
        <source>다시 연결</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>등록</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>This app can only connect to camera Wi-Fi networks starting with NOLT_.</translation>
    </message>
    <message>
        <source>%1 · %2 · S/N %3</source>
        <translation>%1 · %2 · S/N %3</translation>
    </message>
    <message>
        <source>장치 [%1]</source>
        <translation>Device [%1]</translation>
    </message>
    <message>
        <source>%1 [%2]</source>
        <translation>%1 [%2]</translation>
    </message>
    <message>
        <source>선택 안 함</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1 — 사용 중</source>
        <translation>%1 — in use</translation>
    </message>
    <message>
        <source>같은 USB 장치는 한 카메라만 연결할 수 있습니다.</source>
        <translation>The same USB device can only connect to one camera.</translation>
    </message>
    <message>
        <source>USB 장치를 선택하세요.</source>
        <translation>Select a USB device.</translation>
    </message>
    <message>
        <source>카메라 재연결</source>
        <translation>Reconnect camera</translation>
    </message>
    <message>
        <source>카메라마다 USB 장치를 고르세요. 같은 장치는 한 카메라만 연결됩니다.</source>
        <translation>Choose a USB device for each camera. The same device can connect to only one camera.</translation>
    </message>
    <message>
        <source>재연결할 등록 카메라가 없습니다.</source>
        <translation>No registered cameras are available to reconnect.</translation>
    </message>
    <message>
        <source>선택하지 않거나 취소하면 자동으로 연결되지 않으며, 장치는 신규 등록 목록에 표시됩니다.</source>
        <translation>If you skip a selection or cancel, the device will not connect automatically and will appear in the new registration list.</translation>
    </message>
    <message>
        <source>신규 카메라로 등록</source>
        <translation>Register as new camera</translation>
    </message>
    <message>
        <source>연결 (%1)</source>
        <translation>Connect (%1)</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi에 연결할 수 없습니다.</source>
        <translation>Could not connect to the camera Wi-Fi.</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 비밀번호</source>
        <translation>Camera Wi-Fi password</translation>
    </message>
    <message>
        <source>대상 Wi-Fi: %1</source>
        <translation>Target Wi-Fi: %1</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 이름이 없습니다. PC에서 해당 카메라 Wi-Fi에 직접 연결하세요. 미리보기가 성공하면 복구됩니다.</source>
        <translation>This camera has no saved Wi-Fi name. Connect this PC to that camera Wi-Fi once. Preview success repairs it.</translation>
    </message>
    <message>
        <source>초기 비밀번호: %1</source>
        <translation>Initial password: %1</translation>
    </message>
    <message>
        <source>카메라</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>재연결</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>인식된 USB 카메라를 S/N로 재연결</source>
        <translation>Reconnect recognized USB cameras by serial number</translation>
    </message>
    <message>
        <source>재연결할 카메라가 없습니다</source>
        <translation>No cameras available to reconnect</translation>
    </message>
    <message>
        <source>연결 방식과 모델을 선택해 카메라를 등록합니다</source>
        <translation>Choose connection type and model to register a camera</translation>
    </message>
    <message>
        <source>장치 패널 접기</source>
        <translation>Collapse device panel</translation>
    </message>
    <message>
        <source>장치 패널 펼치기</source>
        <translation>Expand device panel</translation>
    </message>
    <message>
        <source>언어 선택</source>
        <translation>Select language</translation>
    </message>
    <message>
        <source>1분할로 전환</source>
        <translation>Switch to single view</translation>
    </message>
    <message>
        <source>전환</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>S/N %1</source>
        <translation>S/N %1</translation>
    </message>
    <message>
        <source>MAVO Camera Manager</source>
        <translation>MAVO Camera Manager</translation>
    </message>
    <message>
        <source>녹화 저장 폴더 선택</source>
        <translation>Select recording folder</translation>
    </message>
    <message>
        <source>MAVO</source>
        <translation>MAVO</translation>
    </message>
    <message>
        <source>Camera Manager</source>
        <translation>Camera Manager</translation>
    </message>
    <message>
        <source>1분할</source>
        <translation>Single view</translation>
    </message>
    <message>
        <source>2분할</source>
        <translation>Dual view</translation>
    </message>
    <message>
        <source>탐색된 장치를 등록하세요</source>
        <translation>Register a discovered device</translation>
    </message>
    <message>
        <source>연결된 카메라가 없습니다</source>
        <translation>No cameras connected</translation>
    </message>
    <message>
        <source>왼쪽 [등록]에서 연결 방식과 모델을 선택하세요.</source>
        <translation>Use Register on the left to choose connection type and model.</translation>
    </message>
    <message>
        <source>녹화 저장 경로</source>
        <translation>Recording folder</translation>
    </message>
    <message>
        <source>폴더 열기</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>폴더 변경</source>
        <translation>Change folder</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>슬롯 2 녹화가 종료됩니다. 1분할로 바꿀까요?</source>
        <translation>Recording on slot 2 will stop. Switch to single view?</translation>
    </message>
    <message>
        <source>해제</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 등록을 해제할 수 없습니다.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>등록 해제</source>
        <translation>Unregister</translation>
    </message>
    <message>
        <source>이 카메라 등록을 해제할까요?</source>
        <translation>Unregister this camera?</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>카메라</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>설정을 불러오지 못해 기본값으로 시작합니다.</source>
        <translation>Settings load failed; using defaults.</translation>
    </message>
    <message>
        <source>번역 파일을 찾지 못했습니다: %1</source>
        <translation>Translation file not found: %1</translation>
    </message>
    <message>
        <source>카메라 이름이 비어 있습니다.</source>
        <translation>Camera name is empty.</translation>
    </message>
    <message>
        <source>카메라 이름은 %1자 이내로 입력하세요.</source>
        <translation>Camera name must be at most %1 characters.</translation>
    </message>
    <message>
        <source>폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.</source>
        <translation>The name contains characters that cannot be used in a folder name.</translation>
    </message>
    <message>
        <source>이미 사용 중인 카메라 이름입니다.</source>
        <translation>This camera name is already in use.</translation>
    </message>
    <message>
        <source>시리얼 번호를 입력하세요.</source>
        <translation>Enter a serial number.</translation>
    </message>
    <message>
        <source>시리얼 번호에는 공백을 넣을 수 없습니다.</source>
        <translation>Serial number cannot contain spaces.</translation>
    </message>
    <message>
        <source>시리얼 번호는 숫자만 입력할 수 있습니다.</source>
        <translation>Serial number can contain digits only.</translation>
    </message>
    <message>
        <source>시리얼 번호는 %1자 이내로 입력하세요.</source>
        <translation>Serial number must be at most %1 characters.</translation>
    </message>
    <message>
        <source>이미 등록된 시리얼 번호입니다.</source>
        <translation>This serial number is already registered.</translation>
    </message>
    <message>
        <source>장치 식별자가 없어 등록할 수 없습니다.</source>
        <translation>Cannot register: missing device identity.</translation>
    </message>
    <message>
        <source>카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.</source>
        <translation>Select a camera model (RKA310 / RKA510 / RL9+).</translation>
    </message>
    <message>
        <source>이미 등록된 카메라입니다.</source>
        <translation>Camera already registered.</translation>
    </message>
    <message>
        <source>장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.</source>
        <translation>Wait until device identification finishes, then register again.</translation>
    </message>
    <message>
        <source>카메라가 등록되었습니다. (%1)</source>
        <translation>Camera registered. (%1)</translation>
    </message>
    <message>
        <source>무선 카메라는 최대 1대까지 등록할 수 있습니다.</source>
        <translation>Only one wireless camera can be registered.</translation>
    </message>
    <message>
        <source>RKA310은 유선으로만 등록할 수 있습니다.</source>
        <translation>RKA310 can only be registered as a wired camera.</translation>
    </message>
    <message>
        <source>올바른 RTSP 주소를 입력하세요.</source>
        <translation>Enter a valid RTSP address.</translation>
    </message>
    <message>
        <source>무선 카메라가 등록되었습니다.</source>
        <translation>Wireless camera registered.</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 이름을 변경할 수 없습니다.</source>
        <translation>Cannot rename the camera while recording.</translation>
    </message>
    <message>
        <source>카메라 등록이 해제되었습니다.</source>
        <translation>Camera unregistered.</translation>
    </message>
    <message>
        <source>시리얼 번호가 너무 깁니다.</source>
        <translation>Serial number is too long.</translation>
    </message>
    <message>
        <source>다른 등록 카메라가 이미 이 장치를 사용합니다.</source>
        <translation>Another registered camera already uses this device.</translation>
    </message>
    <message>
        <source>카메라 이름을 가져오지 못했습니다.</source>
        <translation>Could not fetch the camera name.</translation>
    </message>
    <message>
        <source>무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요.</source>
        <translation>Could not reach the wireless camera. Check the network and try again.</translation>
    </message>
    <message>
        <source>카메라가 모델 이름을 반환하지 않았습니다.</source>
        <translation>The camera did not return a model name.</translation>
    </message>
    <message>
        <source>카메라에서 이름 정보를 읽지 못했습니다.</source>
        <translation>Could not read name information from the camera.</translation>
    </message>
    <message>
        <source>등록된 유선 카메라가 없습니다.</source>
        <translation>No registered wired camera found.</translation>
    </message>
    <message>
        <source>장치를 찾을 수 없습니다</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>입력한 S/N가 선택한 카메라와 일치하지 않습니다.</source>
        <translation>The serial number does not match the selected camera.</translation>
    </message>
    <message>
        <source>카메라가 다시 연결되었습니다.</source>
        <translation>Camera reconnected.</translation>
    </message>
    <message>
        <source>새 장치 식별자가 비어 있습니다.</source>
        <translation>New device identity is empty.</translation>
    </message>
    <message>
        <source>카메라 장치가 다시 배정되었습니다.</source>
        <translation>The camera was reassigned to this device.</translation>
    </message>
    <message>
        <source>이미 연결된 카메라입니다.</source>
        <translation>This camera is already connected.</translation>
    </message>
    <message>
        <source>등록된 카메라가 아닙니다.</source>
        <translation>This is not a registered camera.</translation>
    </message>
    <message>
        <source>Wi-Fi API를 열지 못했습니다.</source>
        <translation>Could not open the Wi-Fi API.</translation>
    </message>
    <message>
        <source>Wi-Fi 어댑터 목록을 읽지 못했습니다.</source>
        <translation>Could not read the Wi-Fi adapter list.</translation>
    </message>
    <message>
        <source>사용 가능한 Wi-Fi 어댑터가 없습니다.</source>
        <translation>No Wi-Fi adapter is available.</translation>
    </message>
    <message>
        <source>Wi-Fi 네트워크 이름이 비어 있습니다.</source>
        <translation>Wi-Fi network name is empty.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 요청을 시작하지 못했습니다.</source>
        <translation>Could not start the Wi-Fi connection request.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 시간이 초과되었습니다.</source>
        <translation>Wi-Fi connection timed out.</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요.</source>
        <translation>Wi-Fi scan failed. Check NetworkManager (nmcli).</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다: %1</source>
        <translation>Wi-Fi scan failed: %1</translation>
    </message>
    <message>
        <source>위치/장치 권한이 없어 로컬 Wi-Fi 채널을 조회할 수 없습니다. 시스템 설정에서 권한을 허용한 뒤 다시 조회하세요.</source>
        <translation>Location/device permission is missing, so local Wi-Fi channels cannot be queried. Allow permission in system settings, then refresh.</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.</source>
        <translation>Local Wi-Fi channel query timed out.</translation>
    </message>
    <message>
        <source>로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.</source>
        <translation>No Wi-Fi channel scan results were found on this PC.</translation>
    </message>
    <message>
        <source>이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.</source>
        <translation>Wi-Fi channel congestion is not supported in this environment.</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회에 실패했습니다.</source>
        <translation>Failed to query local Wi-Fi channels.</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 등록을 해제할 수 없습니다.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC에서 Wi-Fi를 켜세요.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi 검색을 시작하지 못했습니다. (%1)</source>
        <translation>Could not start Wi-Fi scan. (%1)</translation>
    </message>
</context>
<context>
    <name>RenameDialog</name>
    <message>
        <source>녹화 중에는 카메라 이름을 변경할 수 없습니다.</source>
        <translation>Cannot rename the camera while recording.</translation>
    </message>
    <message>
        <source>카메라 이름 변경</source>
        <translation>Rename camera</translation>
    </message>
    <message>
        <source>새 카메라 이름</source>
        <translation>New camera name</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SettingsDrawer</name>
    <message>
        <source>상하 반전 (Flip)</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>좌우 반전 (Mirror)</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>그리드 표시 (Show Grid)</source>
        <translation>Show Grid</translation>
    </message>
    <message>
        <source>포커스 어시스트 (Focus Assist)</source>
        <translation>Focus Assist</translation>
    </message>
    <message>
        <source>밝기</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>감도</source>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>상하 반전·좌우 반전·포커스 어시스트를 모두 선택하면 적용할 수 있습니다.</source>
        <translation>Select Flip, Mirror and Focus Assist to enable Apply.</translation>
    </message>
    <message>
        <source>적용 중…</source>
        <translation>Applying…</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>설정 다시 불러오기</source>
        <translation>Reload settings</translation>
    </message>
    <message>
        <source>녹화 출력 프로파일</source>
        <translation>Recording output profile</translation>
    </message>
    <message>
        <source>녹화 MP4의 최종 해상도·FPS입니다.</source>
        <translation>Final resolution and FPS of the recorded MP4.</translation>
    </message>
    <message>
        <source>녹화 중에는 변경되지 않으며 다음 녹화부터 적용됩니다.</source>
        <translation>Does not change while recording; applies from the next recording.</translation>
    </message>
    <message>
        <source>영상 품질</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>영상 압축 품질을 선택합니다.</source>
        <translation>Select the video compression quality.</translation>
    </message>
    <message>
        <source>녹화 큐 드롭: %1 — 영상 품질을 표준/절약으로 선택하세요.</source>
        <translation>Recording queue drops: %1 — choose Standard or Economy video quality.</translation>
    </message>
    <message>
        <source>끔</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>켬</source>
        <translation>On</translation>
    </message>
    <message>
        <source>장치</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>녹화</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>1080p 30fps</source>
        <translation>1080p 30fps</translation>
    </message>
    <message>
        <source>1080p 15fps</source>
        <translation>1080p 15fps</translation>
    </message>
    <message>
        <source>720p 30fps</source>
        <translation>720p 30fps</translation>
    </message>
    <message>
        <source>540p 30fps</source>
        <translation>540p 30fps</translation>
    </message>
    <message>
        <source>360p 30fps</source>
        <translation>360p 30fps</translation>
    </message>
    <message>
        <source>480p 30fps</source>
        <translation>480p 30fps</translation>
    </message>
    <message>
        <source>240p 30fps</source>
        <translation>240p 30fps</translation>
    </message>
    <message>
        <source>표준</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>고품질 (고용량)</source>
        <translation>High quality (large size)</translation>
    </message>
    <message>
        <source>절약</source>
        <translation>Economy</translation>
    </message>
    <message>
        <source>원본 스트림 저장에서는 영상 품질이 적용되지 않습니다.</source>
        <translation>Video quality does not apply when saving the original stream.</translation>
    </message>
    <message>
        <source>무선 재인코딩에 필요한 디코더/인코더가 없습니다.</source>
        <translation>No H.264 decoder/encoder available for wireless re-encoding.</translation>
    </message>
    <message>
        <source>조회 불가</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>SSID: 조회 중…</source>
        <translation>SSID: loading…</translation>
    </message>
    <message>
        <source>SSID: %1</source>
        <translation>SSID: %1</translation>
    </message>
    <message>
        <source>SSID를 확인할 수 없습니다</source>
        <translation>Unable to determine SSID</translation>
    </message>
    <message>
        <source>설정 · %1</source>
        <translation>Settings · %1</translation>
    </message>
    <message>
        <source>설정</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>타일을 선택한 뒤 설정을 여세요</source>
        <translation>Select a tile, then open settings</translation>
    </message>
    <message>
        <source>연결이 끊겼습니다</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>연결 중…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>채널 변경</source>
        <translation>Change channel</translation>
    </message>
    <message>
        <source>채널 변경 시 카메라가 자동으로 재시작됩니다. 등록은 유지됩니다.</source>
        <translation>Changing the channel restarts the camera automatically. Registration is kept.</translation>
    </message>
    <message>
        <source>SSID 변경</source>
        <translation>Change SSID</translation>
    </message>
    <message>
        <source>SSID 변경 시 카메라가 자동으로 재시작됩니다.</source>
        <translation>When you change the SSID, the camera restarts automatically.</translation>
    </message>
    <message>
        <source>재시작 후 장치가 네트워크 목록에 나타나기까지 약 20–30초 걸릴 수 있습니다.</source>
        <translation>After restart, the device may take about 20–30 seconds to appear in the network list.</translation>
    </message>
    <message>
        <source>설정 포트</source>
        <translation>Settings port</translation>
    </message>
    <message>
        <source>미리보기 화면의 카메라와 설정 포트는 별개입니다. 설정할 카메라에 연결된 USB 케이블(포트)을 선택하세요.</source>
        <translation>The preview camera and the settings port are separate. Select the USB cable (port) connected to the camera you want to configure.</translation>
    </message>
    <message>
        <source>이 포트를 사용하려면 권한이 필요합니다. 아래 버튼을 눌러 설정하세요.</source>
        <translation>This port needs permission. Press the button below to set it up.</translation>
    </message>
    <message>
        <source>연결된 설정 포트가 없습니다</source>
        <translation>No settings port connected</translation>
    </message>
    <message>
        <source>설정용 USB 케이블을 연결한 뒤 [포트 새로고침]을 누르세요.</source>
        <translation>Connect the USB cable used for settings, then press [Refresh ports].</translation>
    </message>
    <message>
        <source>새로고침 중…</source>
        <translation>Refreshing…</translation>
    </message>
    <message>
        <source>포트 새로고침</source>
        <translation>Refresh ports</translation>
    </message>
    <message>
        <source>이 포트를 다른 프로그램이 사용 중이거나 드라이버에 문제가 있을 수 있습니다. 다른 프로그램을 종료한 뒤 다시 선택하세요.</source>
        <translation>The COM port may be in use or the driver may be faulty. Close other serial programs and try again.</translation>
    </message>
    <message>
        <source>포트 사용 권한 설정</source>
        <translation>Set up port permissions</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>매우 낮음</source>
        <translation>Very low</translation>
    </message>
    <message>
        <source>낮음</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>보통</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>높음</source>
        <translation>High</translation>
    </message>
    <message>
        <source>매우 높음</source>
        <translation>Very high</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 현황</source>
        <translation>Wi-Fi channel status</translation>
    </message>
    <message>
        <source>조회 중…</source>
        <translation>Querying…</translation>
    </message>
    <message>
        <source>새로고침</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>채널</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>혼잡도</source>
        <translation>Congestion</translation>
    </message>
    <message>
        <source>주변 AP</source>
        <translation>Nearby APs</translation>
    </message>
    <message>
        <source>SSID 정보 없음</source>
        <translation>No SSID info</translation>
    </message>
    <message>
        <source>매우 낮음(0~2)</source>
        <translation>Very low (0–2)</translation>
    </message>
    <message>
        <source>낮음(3~5)</source>
        <translation>Low (3–5)</translation>
    </message>
    <message>
        <source>보통(6~8)</source>
        <translation>Medium (6–8)</translation>
    </message>
    <message>
        <source>높음(9~11)</source>
        <translation>High (9–11)</translation>
    </message>
    <message>
        <source>매우 높음(12~)</source>
        <translation>Very high (12+)</translation>
    </message>
    <message>
        <source>PC가 보는 주변 AP 기준입니다. 위 표를 참고해 카메라 채널을 선택하세요.</source>
        <translation>Based on nearby APs seen by this PC. Use the table above when choosing the camera channel.</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 조회</source>
        <translation>Wi-Fi channel lookup</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 채널</source>
        <translation>Camera Wi-Fi channel</translation>
    </message>
    <message>
        <source>채널 정보를 가져오지 못했습니다. 카메라 펌웨어를 업데이트하세요.</source>
        <translation>Could not get channel information. Update the camera firmware.</translation>
    </message>
    <message>
        <source>채널 적용</source>
        <translation>Apply channel</translation>
    </message>
    <message>
        <source>녹화 중에는 채널을 변경할 수 없습니다.</source>
        <translation>Channel cannot be changed while recording.</translation>
    </message>
    <message>
        <source>무선 네트워크 이름 (SSID)</source>
        <translation>Wireless network name (SSID)</translation>
    </message>
    <message>
        <source>앞의 NOLT_는 고정입니다. 뒤의 이름만 입력하세요. 영문·숫자·하이픈·밑줄, 8~20자.</source>
        <translation>The NOLT_ prefix is fixed. Enter only the name after it. Letters, digits, hyphens, and underscores, 8–20 characters.</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>SSID 적용</source>
        <translation>Apply SSID</translation>
    </message>
</context>
<context>
    <name>VideoGrid</name>
    <message>
        <source>빈 슬롯</source>
        <translation>Empty slot</translation>
    </message>
    <message>
        <source>카메라를 배정하세요</source>
        <translation>Assign a camera</translation>
    </message>
    <message>
        <source>연결 실패</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>카메라 연결 상태를 확인하세요</source>
        <translation>Check camera connection</translation>
    </message>
    <message>
        <source>(비어 있음)</source>
        <translation>(Empty)</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>Wireless</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>Wired</translation>
    </message>
    <message>
        <source>슬롯 위치 바꾸기</source>
        <translation>Swap slots</translation>
    </message>
    <message>
        <source>전체 녹화 종료</source>
        <translation>Stop all recording</translation>
    </message>
    <message>
        <source>전체 녹화 시작</source>
        <translation>Start all recording</translation>
    </message>
    <message>
        <source>녹화 중인 슬롯 전부 종료</source>
        <translation>Stop recording on all slots</translation>
    </message>
    <message>
        <source>녹화 가능한 슬롯 전부 시작</source>
        <translation>Start recording on all eligible slots</translation>
    </message>
    <message>
        <source>화면 축소</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>화면 확대/축소 초기화</source>
        <translation>Reset zoom</translation>
    </message>
    <message>
        <source>화면 확대</source>
        <translation>Zoom in</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraManager</name>
    <message>
        <source>경로가 비어 있습니다</source>
        <translation>Path is empty</translation>
    </message>
    <message>
        <source>폴더를 만들 수 없습니다</source>
        <translation>Cannot create folder</translation>
    </message>
    <message>
        <source>쓰기 권한이 없습니다</source>
        <translation>No write permission</translation>
    </message>
    <message>
        <source>녹화 경로가 비어 있습니다</source>
        <translation>Recording path is empty</translation>
    </message>
    <message>
        <source>녹화 경로 변경 실패</source>
        <translation>Failed to change recording path</translation>
    </message>
    <message>
        <source>녹화 경로가 설정되어 있습니다</source>
        <translation>Recording path is already set</translation>
    </message>
    <message>
        <source>녹화 경로가 변경되었습니다</source>
        <translation>Recording path changed</translation>
    </message>
    <message>
        <source>잘못된 슬롯입니다</source>
        <translation>Invalid slot</translation>
    </message>
    <message>
        <source>슬롯 %1 녹화 경로를 기본값으로 되돌렸습니다</source>
        <translation>Recording path for slot %1 was reset to default</translation>
    </message>
    <message>
        <source>슬롯 %1 녹화 경로가 변경되었습니다</source>
        <translation>Recording path for slot %1 was changed</translation>
    </message>
    <message>
        <source>프로필 기본</source>
        <translation>Profile default</translation>
    </message>
    <message>
        <source>무선 카메라는 해상도/FPS를 변경할 수 없습니다</source>
        <translation>Wireless cameras cannot change resolution/FPS</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 입력 모드를 변경할 수 없습니다. 녹화를 중지하세요.</source>
        <translation>Cannot change camera input mode while recording. Stop recording first.</translation>
    </message>
    <message>
        <source>장치를 찾을 수 없습니다</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>지원하지 않는 해상도/FPS 조합입니다</source>
        <translation>Unsupported resolution/FPS combination</translation>
    </message>
    <message>
        <source>카메라 입력 모드 적용 중: %1</source>
        <translation>Applying camera input mode: %1</translation>
    </message>
    <message>
        <source>카메라 입력 모드 시작 실패 — 이전 모드로 복구</source>
        <translation>Failed to start camera input mode — restored previous mode</translation>
    </message>
    <message>
        <source>실측 FPS 검증 중 (3초): %1</source>
        <translation>Verifying measured FPS (3 s): %1</translation>
    </message>
    <message>
        <source>카메라 입력 모드 적용 완료: %1</source>
        <translation>Camera input mode applied: %1</translation>
    </message>
    <message>
        <source>적용됨 (성능 저하): %1</source>
        <translation>Applied (reduced performance): %1</translation>
    </message>
    <message>
        <source>협상값 불일치 — 이전 모드로 복구</source>
        <translation>Negotiated value mismatch — restored previous mode</translation>
    </message>
    <message>
        <source>타임스탬프 불연속 — 이전 모드로 복구</source>
        <translation>Timestamp discontinuity — restored previous mode</translation>
    </message>
    <message>
        <source>첫 프레임 수신 시간 초과 — 이전 모드로 복구</source>
        <translation>First-frame timeout — restored previous mode</translation>
    </message>
    <message>
        <source>실측 FPS 부족 (%1 fps, 요청 %2) — 이전 모드로 복구</source>
        <translation>Measured FPS too low (%1 fps, requested %2) — restored previous mode</translation>
    </message>
    <message>
        <source>카메라 재연결 중…</source>
        <translation>Reconnecting camera…</translation>
    </message>
    <message>
        <source>연결되었습니다</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>카메라 재시작 중…</source>
        <translation>Restarting camera…</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>미리보기 시작 실패: %1</source>
        <translation>Failed to start preview: %1</translation>
    </message>
    <message>
        <source>원본</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>원본 FPS</source>
        <translation>Original FPS</translation>
    </message>
    <message>
        <source>녹화할 카메라가 없습니다</source>
        <translation>No camera to record</translation>
    </message>
    <message>
        <source>이전 녹화 종료가 아직 진행 중입니다</source>
        <translation>The previous recording is still stopping</translation>
    </message>
    <message>
        <source>스트리밍 중인 카메라만 녹화할 수 있습니다</source>
        <translation>Only streaming cameras can be recorded</translation>
    </message>
    <message>
        <source>이미 녹화 중입니다</source>
        <translation>Already recording</translation>
    </message>
    <message>
        <source>녹화 시작: %1</source>
        <translation>Recording started: %1</translation>
    </message>
    <message>
        <source>녹화 시작 실패: %1</source>
        <translation>Failed to start recording: %1</translation>
    </message>
    <message>
        <source>녹화 저장 중…</source>
        <translation>Saving recording…</translation>
    </message>
    <message>
        <source>전체 녹화 시작: %1대</source>
        <translation>Started recording on %1 camera(s)</translation>
    </message>
    <message>
        <source>녹화 가능한 슬롯이 없습니다</source>
        <translation>No slots are eligible to start recording</translation>
    </message>
    <message>
        <source>전체 녹화 종료: %1대</source>
        <translation>Stopped recording on %1 camera(s)</translation>
    </message>
    <message>
        <source>종료할 녹화가 없습니다</source>
        <translation>No recordings to stop</translation>
    </message>
    <message>
        <source>%1: 녹화 중 일부 프레임이 누락되었습니다</source>
        <translation>%1: Some frames were dropped during recording</translation>
    </message>
    <message>
        <source>녹화 저장 완료: %1</source>
        <translation>Recording saved: %1</translation>
    </message>
    <message>
        <source>녹화 종료: %1</source>
        <translation>Recording stopped: %1</translation>
    </message>
    <message>
        <source>녹화 폴더를 열 수 없습니다</source>
        <translation>Cannot open recording folder</translation>
    </message>
    <message>
        <source>녹화 폴더를 열었습니다</source>
        <translation>Opened recording folder</translation>
    </message>
    <message>
        <source>탐색기를 열지 못했습니다</source>
        <translation>Could not open File Explorer</translation>
    </message>
    <message>
        <source>슬롯 이동: 진행 중이던 녹화를 종료했습니다</source>
        <translation>Slot move: stopped recording in progress</translation>
    </message>
    <message>
        <source>최대 %1대까지 표시할 수 있습니다</source>
        <translation>Up to %1 cameras can be shown</translation>
    </message>
    <message>
        <source>%1 연결 중</source>
        <translation>Connecting %1</translation>
    </message>
    <message>
        <source>PC에서 Wi-Fi를 켜세요</source>
        <translation>Turn on Wi-Fi on the PC</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 이름을 확인할 수 없습니다</source>
        <translation>The camera&apos;s Wi-Fi name cannot be determined</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraRegistry</name>
    <message>
        <source>무선 카메라</source>
        <translation>Wireless camera</translation>
    </message>
    <message>
        <source>유선 카메라</source>
        <translation>Wired camera</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraSettingsService</name>
    <message>
        <source>SSID 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.</source>
        <translation>Failed to change SSID (HTTP %1). The camera may not have responded.</translation>
    </message>
    <message>
        <source>SSID 변경에 실패했습니다. SSID 형식이나 길이를 확인하세요.</source>
        <translation>Failed to change SSID. Check the SSID format or length.</translation>
    </message>
    <message>
        <source>SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다.</source>
        <translation>SSID applied. Restarting the camera and unregistering it.</translation>
    </message>
    <message>
        <source>SSID는 고정 접두사 NOLT_ 뒤에 영문·숫자·하이픈·밑줄만 붙이며, 이름(NOLT_ 제외) 길이는 8~20자여야 합니다</source>
        <translation>SSID uses a fixed NOLT_ prefix plus a name of letters, digits, hyphens, and underscores; the name (excluding NOLT_) must be 8–20 characters</translation>
    </message>
    <message>
        <source>SSID를 입력하세요</source>
        <translation>Enter an SSID</translation>
    </message>
    <message>
        <source>SSID에는 공백을 넣을 수 없습니다</source>
        <translation>SSID cannot contain spaces</translation>
    </message>
    <message>
        <source>Wi-Fi SSID 변경 요청 중…</source>
        <translation>Requesting Wi-Fi SSID change…</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 변경 요청 중…</source>
        <translation>Requesting Wi-Fi channel change…</translation>
    </message>
    <message>
        <source>그리드 표시를 선택하세요</source>
        <translation>Select show grid</translation>
    </message>
    <message>
        <source>네트워크 매니저가 없습니다</source>
        <translation>Network manager is unavailable</translation>
    </message>
    <message>
        <source>등록 시 카메라 모델을 선택해야 유선 설정을 사용할 수 있습니다. 카메라를 삭제한 뒤 모델을 지정해 다시 등록하세요.</source>
        <translation>Select a camera model at registration to use wired settings. Remove the camera, then register again with a model.</translation>
    </message>
    <message>
        <source>디스플레이 설정 파싱 실패: %1</source>
        <translation>Failed to parse display settings: %1</translation>
    </message>
    <message>
        <source>무선 카메라만 Wi-Fi SSID를 변경할 수 있습니다</source>
        <translation>Only wireless cameras can change Wi-Fi SSID</translation>
    </message>
    <message>
        <source>무선 카메라만 Wi-Fi 채널을 변경할 수 있습니다</source>
        <translation>Only wireless cameras can change the Wi-Fi channel</translation>
    </message>
    <message>
        <source>무선 카메라만 재시작할 수 있습니다</source>
        <translation>Only wireless cameras can be rebooted</translation>
    </message>
    <message>
        <source>변경할 설정이 없습니다</source>
        <translation>No settings to apply</translation>
    </message>
    <message>
        <source>상하 반전을 선택하세요</source>
        <translation>Select vertical flip</translation>
    </message>
    <message>
        <source>설정 저장 완료</source>
        <translation>Settings saved</translation>
    </message>
    <message>
        <source>설정 조회 중</source>
        <translation>Loading settings</translation>
    </message>
    <message>
        <source>설정 포트 열기 시간이 초과되었습니다</source>
        <translation>Timed out opening the settings port</translation>
    </message>
    <message>
        <source>설정 포트 열기 실패</source>
        <translation>Failed to open the settings port</translation>
    </message>
    <message>
        <source>설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다</source>
        <translation>Settings port selected — you can change settings</translation>
    </message>
    <message>
        <source>설정 포트가 없습니다</source>
        <translation>No settings port</translation>
    </message>
    <message>
        <source>설정 포트를 선택하면 영상 설정을 변경할 수 있습니다</source>
        <translation>Select a settings port to change image settings</translation>
    </message>
    <message>
        <source>설정 포트를 선택하세요</source>
        <translation>Select a settings port</translation>
    </message>
    <message>
        <source>설정 포트를 열 수 없습니다</source>
        <translation>Could not open the settings port</translation>
    </message>
    <message>
        <source>설정 포트를 찾을 수 없습니다. 케이블 연결을 확인하고 [포트 새로고침] 후 다시 시도하세요.</source>
        <translation>Settings port not found. Check the cable, refresh ports, and try again.</translation>
    </message>
    <message>
        <source>설정을 먼저 불러오세요</source>
        <translation>Load settings first</translation>
    </message>
    <message>
        <source>설정을 저장하지 못했습니다. %1</source>
        <translation>Could not save settings. %1</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 임시 디렉터리를 만들 수 없습니다</source>
        <translation>Could not create a temporary folder for the serial permission setup</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 파일을 준비할 수 없습니다</source>
        <translation>Could not prepare the serial permission setup file</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 파일을 찾을 수 없습니다</source>
        <translation>The serial permission setup helper was not found</translation>
    </message>
    <message>
        <source>시리얼 쓰기 실패</source>
        <translation>Serial write failed</translation>
    </message>
    <message>
        <source>시리얼 읽기 시간 초과</source>
        <translation>Serial read timeout</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정 시간이 초과되었습니다</source>
        <translation>Serial port permission setup timed out</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정 중…</source>
        <translation>Setting up serial port permissions…</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정에 실패했습니다</source>
        <translation>Serial port permission setup failed</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정은 Linux에서만 사용할 수 있습니다</source>
        <translation>Serial port permission setup is only available on Linux</translation>
    </message>
    <message>
        <source>시리얼 포트가 열려 있지 않습니다</source>
        <translation>Serial port is not open</translation>
    </message>
    <message>
        <source>알 수 없는 카메라 유형</source>
        <translation>Unknown camera type</translation>
    </message>
    <message>
        <source>유선 설정 적용 완료</source>
        <translation>Wired settings applied</translation>
    </message>
    <message>
        <source>유선 설정 적용 중…</source>
        <translation>Applying wired settings…</translation>
    </message>
    <message>
        <source>유선 설정을 사용할 수 없습니다</source>
        <translation>Wired settings are not available</translation>
    </message>
    <message>
        <source>유선 카메라에서만 장치값 불러오기를 사용할 수 있습니다</source>
        <translation>Loading device values is only available for wired cameras</translation>
    </message>
    <message>
        <source>이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요.</source>
        <translation>This model does not support wired setting changes. Connect wirelessly.</translation>
    </message>
    <message>
        <source>이 포트를 사용할 권한이 없습니다</source>
        <translation>You do not have permission to use this port</translation>
    </message>
    <message>
        <source>이 포트를 사용할 권한이 없습니다. [포트 사용 권한 설정]을 실행하세요.</source>
        <translation>You do not have permission to use this port. Run [Set up port permissions].</translation>
    </message>
    <message>
        <source>이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요.</source>
        <translation>Could not open this port. Check whether another program is using it, and check the USB driver.</translation>
    </message>
    <message>
        <source>이미 선택된 채널입니다</source>
        <translation>This channel is already selected</translation>
    </message>
    <message>
        <source>잘못된 시리얼 응답 프레임</source>
        <translation>Invalid serial response frame</translation>
    </message>
    <message>
        <source>장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다</source>
        <translation>Device is not responding with settings — continuing in send-only mode</translation>
    </message>
    <message>
        <source>장치값 불러오는 중…</source>
        <translation>Loading device values…</translation>
    </message>
    <message>
        <source>장치값을 불러왔습니다</source>
        <translation>Device values loaded</translation>
    </message>
    <message>
        <source>적용 전 조회 실패: %1</source>
        <translation>Pre-apply query failed: %1</translation>
    </message>
    <message>
        <source>적용 전 확인에 실패했습니다. %1</source>
        <translation>Pre-apply read failed: %1</translation>
    </message>
    <message>
        <source>적용 후 검증 실패: %1</source>
        <translation>Post-apply verification failed: %1</translation>
    </message>
    <message>
        <source>적용 후 확인에 실패했습니다. %1</source>
        <translation>Post-apply verify read failed: %1</translation>
    </message>
    <message>
        <source>조회 완료</source>
        <translation>Settings loaded</translation>
    </message>
    <message>
        <source>좌우 반전을 선택하세요</source>
        <translation>Select horizontal mirror</translation>
    </message>
    <message>
        <source>채널 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.</source>
        <translation>Failed to change channel (HTTP %1). The camera may not have responded.</translation>
    </message>
    <message>
        <source>채널 변경에 실패했습니다. 채널 값을 확인하세요.</source>
        <translation>Failed to change channel. Check the channel value.</translation>
    </message>
    <message>
        <source>채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다</source>
        <translation>Channel must be AUTO(0) or 1–11</translation>
    </message>
    <message>
        <source>채널이 적용되었습니다. 카메라를 재시작합니다.</source>
        <translation>Channel applied. Restarting the camera.</translation>
    </message>
    <message>
        <source>카메라 HTTP 상태 %1</source>
        <translation>Camera HTTP status %1</translation>
    </message>
    <message>
        <source>카메라 설정 읽기에 실패했습니다</source>
        <translation>Failed to read camera settings</translation>
    </message>
    <message>
        <source>카메라 응답을 해석할 수 없습니다</source>
        <translation>Could not parse camera response</translation>
    </message>
    <message>
        <source>카메라 재시작 요청 중…</source>
        <translation>Requesting camera reboot…</translation>
    </message>
    <message>
        <source>카메라 재시작 중…</source>
        <translation>Restarting camera…</translation>
    </message>
    <message>
        <source>카메라를 선택하세요</source>
        <translation>Select a camera</translation>
    </message>
    <message>
        <source>카메라에 연결할 수 없습니다 (시간 초과/미연결)</source>
        <translation>Cannot connect to camera (timeout/not connected)</translation>
    </message>
    <message>
        <source>카메라에 연결할 수 없습니다. AP 연결과 네트워크 상태를 확인하세요.</source>
        <translation>Cannot reach the camera. Check the AP connection and network.</translation>
    </message>
    <message>
        <source>카메라에서 응답이 없습니다</source>
        <translation>No response from camera</translation>
    </message>
    <message>
        <source>포커스 어시스트를 선택하세요</source>
        <translation>Select focus assist</translation>
    </message>
    <message>
        <source>포트 사용 권한이 설정되었습니다. 이제 설정을 변경할 수 있습니다</source>
        <translation>Port permissions are set up. You can change settings now</translation>
    </message>
    <message>
        <source>포트 사용 권한이 설정되었습니다. 장치값을 다시 불러옵니다…</source>
        <translation>Port permissions are set up. Loading device values again…</translation>
    </message>
    <message>
        <source>현재 채널을 확인할 수 없어 변경할 수 없습니다</source>
        <translation>Cannot change channel because the current channel is unknown</translation>
    </message>
</context>
<context>
    <name>mavo::app::WifiConnectService</name>
    <message>
        <source>Wi-Fi 네트워크를 검색하는 중…</source>
        <translation>Scanning for Wi-Fi networks…</translation>
    </message>
    <message>
        <source>NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.</source>
        <translation>Select a camera Wi-Fi network starting with NOLT_, then connect.</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.</source>
        <translation>Camera Wi-Fi names start with NOLT_. If none appear, check camera power and PC location services, then scan again.</translation>
    </message>
    <message>
        <source>Wi-Fi에 연결하는 중…</source>
        <translation>Connecting to Wi-Fi…</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>This app can only connect to camera Wi-Fi networks starting with NOLT_.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결에 실패했습니다.</source>
        <translation>Wi-Fi connection failed.</translation>
    </message>
    <message>
        <source>카메라 연결을 확인하는 중…</source>
        <translation>Checking camera connection…</translation>
    </message>
    <message>
        <source>카메라에 연결되었습니다. 등록을 진행할 수 있습니다.</source>
        <translation>Camera connected. You can proceed with registration.</translation>
    </message>
    <message>
        <source>카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요.</source>
        <translation>Could not reach the camera. Check the Wi-Fi connection and try again.</translation>
    </message>
    <message>
        <source>카메라 주소를 확인할 수 없습니다.</source>
        <translation>Cannot resolve the camera address.</translation>
    </message>
    <message>
        <source>Wi-Fi 제어를 사용할 수 없습니다.</source>
        <translation>Wi-Fi control is not available.</translation>
    </message>
    <message>
        <source>Wi-Fi를 켜는 중…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC에서 Wi-Fi를 켜세요.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mavo::video::CameraPreviewPlayer</name>
    <message>
        <source>미리보기가 실행 중이 아닙니다</source>
        <translation>Preview is not running</translation>
    </message>
    <message>
        <source>이미 녹화 중입니다</source>
        <translation>Already recording</translation>
    </message>
    <message>
        <source>알 수 없는 소스 유형</source>
        <translation>Unknown source type</translation>
    </message>
    <message>
        <source>녹화 구성요소 누락: %1</source>
        <translation>Missing recording components: %1</translation>
    </message>
    <message>
        <source>이전 녹화 종료가 아직 진행 중입니다</source>
        <translation>The previous recording is still stopping</translation>
    </message>
    <message>
        <source>사용 가능한 H.264 인코더가 없습니다</source>
        <translation>No H.264 encoder available</translation>
    </message>
    <message>
        <source>무선 재인코딩에 필요한 raw tee/인코더가 없습니다</source>
        <translation>Raw tee/encoder required for wireless re-encode is missing</translation>
    </message>
    <message>
        <source>녹화 소스 tee를 선택할 수 없습니다</source>
        <translation>Could not select the recording source tee</translation>
    </message>
    <message>
        <source>녹화 브랜치 없음</source>
        <translation>No recording branch</translation>
    </message>
    <message>
        <source>녹화 종료 확인 실패</source>
        <translation>Could not confirm recording finalization</translation>
    </message>
    <message>
        <source>녹화 파일 닫기 시간 초과</source>
        <translation>Timed out while closing the recording file</translation>
    </message>
    <message>
        <source>녹화 준비 시간이 초과되었습니다</source>
        <translation>Recording preparation timed out</translation>
    </message>
    <message>
        <source>%1 → fallback %2 실패: %3</source>
        <translation>%1 → fallback %2 failed: %3</translation>
    </message>
    <message>
        <source>녹화 저장 완료</source>
        <translation>Recording saved</translation>
    </message>
    <message>
        <source>연결 해제 — 녹화 종료</source>
        <translation>Disconnected — recording ended</translation>
    </message>
    <message>
        <source>녹화 파일 저장 실패</source>
        <translation>Failed to save recording file</translation>
    </message>
    <message>
        <source>연결 해제 — 녹화 저장 실패</source>
        <translation>Disconnected — recording was not saved</translation>
    </message>
    <message>
        <source>녹화 파일이 비어 있습니다</source>
        <translation>Recording file is empty</translation>
    </message>
    <message>
        <source>녹화 종료 확인 시간 초과</source>
        <translation>Recording finalization timed out</translation>
    </message>
    <message>
        <source>연결 시간 초과</source>
        <translation>Connection timeout</translation>
    </message>
    <message>
        <source>파이프라인 오류</source>
        <translation>Pipeline error</translation>
    </message>
    <message>
        <source>파이프라인 종료 중 녹화 저장 미완료</source>
        <translation>Recording was not finalized while stopping the pipeline</translation>
    </message>
    <message>
        <source>녹화 파일 동기화 실패: %1</source>
        <translation>Failed to sync recording file to storage: %1</translation>
    </message>
</context>
</TS>
