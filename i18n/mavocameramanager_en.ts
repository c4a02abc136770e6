<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>QObject</name>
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
        <source>Wi-Fi 검색을 시작하지 못했습니다. (%1)</source>
        <translation>Could not start Wi-Fi scan. (%1)</translation>
    </message>
    <message>
        <source>Wi-Fi 검색 결과를 읽지 못했습니다. Windows 위치 서비스가 꺼져 있으면 목록이 비어 있을 수 있습니다.</source>
        <translation>Could not read Wi-Fi scan results. The list may be empty when Windows Location Services is off.</translation>
    </message>
    <message>
        <source>Wi-Fi 네트워크 이름이 비어 있습니다.</source>
        <translation>Wi-Fi network name is empty.</translation>
    </message>
    <message>
        <source>Wi-Fi 프로필을 저장하지 못했습니다.</source>
        <translation>Could not save the Wi-Fi profile.</translation>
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
</context>
</TS>
