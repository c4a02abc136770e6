<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="ko_KR">
<context>
    <name>QObject</name>
    <message>
        <source>설정을 불러오지 못해 기본값으로 시작합니다.</source>
        <translation>설정을 불러오지 못해 기본값으로 시작합니다.</translation>
    </message>
    <message>
        <source>번역 파일을 찾지 못했습니다: %1</source>
        <translation>번역 파일을 찾지 못했습니다: %1</translation>
    </message>
    <message>
        <source>카메라 이름이 비어 있습니다.</source>
        <translation>카메라 이름이 비어 있습니다.</translation>
    </message>
    <message>
        <source>카메라 이름은 %1자 이내로 입력하세요.</source>
        <translation>카메라 이름은 %1자 이내로 입력하세요.</translation>
    </message>
    <message>
        <source>폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.</source>
        <translation>폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.</translation>
    </message>
    <message>
        <source>이미 사용 중인 카메라 이름입니다.</source>
        <translation>이미 사용 중인 카메라 이름입니다.</translation>
    </message>
    <message>
        <source>시리얼 번호를 입력하세요.</source>
        <translation>시리얼 번호를 입력하세요.</translation>
    </message>
    <message>
        <source>시리얼 번호에는 공백을 넣을 수 없습니다.</source>
        <translation>시리얼 번호에는 공백을 넣을 수 없습니다.</translation>
    </message>
    <message>
        <source>시리얼 번호는 숫자만 입력할 수 있습니다.</source>
        <translation>시리얼 번호는 숫자만 입력할 수 있습니다.</translation>
    </message>
    <message>
        <source>시리얼 번호는 %1자 이내로 입력하세요.</source>
        <translation>시리얼 번호는 %1자 이내로 입력하세요.</translation>
    </message>
    <message>
        <source>이미 등록된 시리얼 번호입니다.</source>
        <translation>이미 등록된 시리얼 번호입니다.</translation>
    </message>
    <message>
        <source>장치 식별자가 없어 등록할 수 없습니다.</source>
        <translation>장치 식별자가 없어 등록할 수 없습니다.</translation>
    </message>
    <message>
        <source>카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.</source>
        <translation>카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.</translation>
    </message>
    <message>
        <source>이미 등록된 카메라입니다.</source>
        <translation>이미 등록된 카메라입니다.</translation>
    </message>
    <message>
        <source>장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.</source>
        <translation>장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.</translation>
    </message>
    <message>
        <source>카메라가 등록되었습니다. (%1)</source>
        <translation>카메라가 등록되었습니다. (%1)</translation>
    </message>
    <message>
        <source>무선 카메라는 최대 1대까지 등록할 수 있습니다.</source>
        <translation>무선 카메라는 최대 1대까지 등록할 수 있습니다.</translation>
    </message>
    <message>
        <source>RKA310은 유선으로만 등록할 수 있습니다.</source>
        <translation>RKA310은 유선으로만 등록할 수 있습니다.</translation>
    </message>
    <message>
        <source>올바른 RTSP 주소를 입력하세요.</source>
        <translation>올바른 RTSP 주소를 입력하세요.</translation>
    </message>
    <message>
        <source>무선 카메라가 등록되었습니다.</source>
        <translation>무선 카메라가 등록되었습니다.</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 이름을 변경할 수 없습니다.</source>
        <translation>녹화 중에는 카메라 이름을 변경할 수 없습니다.</translation>
    </message>
    <message>
        <source>카메라 등록이 해제되었습니다.</source>
        <translation>카메라 등록이 해제되었습니다.</translation>
    </message>
    <message>
        <source>시리얼 번호가 너무 깁니다.</source>
        <translation>시리얼 번호가 너무 깁니다.</translation>
    </message>
    <message>
        <source>다른 등록 카메라가 이미 이 장치를 사용합니다.</source>
        <translation>다른 등록 카메라가 이미 이 장치를 사용합니다.</translation>
    </message>
    <message>
        <source>카메라 이름을 가져오지 못했습니다.</source>
        <translation>카메라 이름을 가져오지 못했습니다.</translation>
    </message>
    <message>
        <source>무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요.</source>
        <translation>무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요.</translation>
    </message>
    <message>
        <source>카메라가 모델 이름을 반환하지 않았습니다.</source>
        <translation>카메라가 모델 이름을 반환하지 않았습니다.</translation>
    </message>
    <message>
        <source>카메라에서 이름 정보를 읽지 못했습니다.</source>
        <translation>카메라에서 이름 정보를 읽지 못했습니다.</translation>
    </message>
    <message>
        <source>등록된 유선 카메라가 없습니다.</source>
        <translation>등록된 유선 카메라가 없습니다.</translation>
    </message>
    <message>
        <source>장치를 찾을 수 없습니다</source>
        <translation>장치를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>입력한 S/N가 선택한 카메라와 일치하지 않습니다.</source>
        <translation>입력한 S/N가 선택한 카메라와 일치하지 않습니다.</translation>
    </message>
    <message>
        <source>카메라가 다시 연결되었습니다.</source>
        <translation>카메라가 다시 연결되었습니다.</translation>
    </message>
    <message>
        <source>새 장치 식별자가 비어 있습니다.</source>
        <translation>새 장치 식별자가 비어 있습니다.</translation>
    </message>
    <message>
        <source>카메라 장치가 다시 배정되었습니다.</source>
        <translation>카메라 장치가 다시 배정되었습니다.</translation>
    </message>
    <message>
        <source>이미 연결된 카메라입니다.</source>
        <translation>이미 연결된 카메라입니다.</translation>
    </message>
    <message>
        <source>등록된 카메라가 아닙니다.</source>
        <translation>등록된 카메라가 아닙니다.</translation>
    </message>
    <message>
        <source>Wi-Fi API를 열지 못했습니다.</source>
        <translation>Wi-Fi API를 열지 못했습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 어댑터 목록을 읽지 못했습니다.</source>
        <translation>Wi-Fi 어댑터 목록을 읽지 못했습니다.</translation>
    </message>
    <message>
        <source>사용 가능한 Wi-Fi 어댑터가 없습니다.</source>
        <translation>사용 가능한 Wi-Fi 어댑터가 없습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 검색을 시작하지 못했습니다. (%1)</source>
        <translation>Wi-Fi 검색을 시작하지 못했습니다. (%1)</translation>
    </message>
    <message>
        <source>Wi-Fi 검색 결과를 읽지 못했습니다. Windows 위치 서비스가 꺼져 있으면 목록이 비어 있을 수 있습니다.</source>
        <translation>Wi-Fi 검색 결과를 읽지 못했습니다. Windows 위치 서비스가 꺼져 있으면 목록이 비어 있을 수 있습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 네트워크 이름이 비어 있습니다.</source>
        <translation>Wi-Fi 네트워크 이름이 비어 있습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 프로필을 저장하지 못했습니다.</source>
        <translation>Wi-Fi 프로필을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 요청을 시작하지 못했습니다.</source>
        <translation>Wi-Fi 연결 요청을 시작하지 못했습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 시간이 초과되었습니다.</source>
        <translation>Wi-Fi 연결 시간이 초과되었습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요.</source>
        <translation>Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요.</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다: %1</source>
        <translation>Wi-Fi 검색에 실패했습니다: %1</translation>
    </message>
    <message>
        <source>위치/장치 권한이 없어 로컬 Wi-Fi 채널을 조회할 수 없습니다. 시스템 설정에서 권한을 허용한 뒤 다시 조회하세요.</source>
        <translation>위치/장치 권한이 없어 로컬 Wi-Fi 채널을 조회할 수 없습니다. 시스템 설정에서 권한을 허용한 뒤 다시 조회하세요.</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.</source>
        <translation>로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.</translation>
    </message>
    <message>
        <source>로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.</source>
        <translation>로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.</source>
        <translation>이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회에 실패했습니다.</source>
        <translation>로컬 Wi-Fi 채널 조회에 실패했습니다.</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraRegistry</name>
    <message>
        <source>무선 카메라</source>
        <translation>무선 카메라</translation>
    </message>
    <message>
        <source>유선 카메라</source>
        <translation>유선 카메라</translation>
    </message>
</context>
<context>
    <name>mavo::app::WifiConnectService</name>
    <message>
        <source>Wi-Fi 네트워크를 검색하는 중…</source>
        <translation>Wi-Fi 네트워크를 검색하는 중…</translation>
    </message>
    <message>
        <source>NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.</source>
        <translation>NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.</source>
        <translation>카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.</translation>
    </message>
    <message>
        <source>Wi-Fi에 연결하는 중…</source>
        <translation>Wi-Fi에 연결하는 중…</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 연결에 실패했습니다.</source>
        <translation>Wi-Fi 연결에 실패했습니다.</translation>
    </message>
    <message>
        <source>카메라 연결을 확인하는 중…</source>
        <translation>카메라 연결을 확인하는 중…</translation>
    </message>
    <message>
        <source>카메라에 연결되었습니다. 등록을 진행할 수 있습니다.</source>
        <translation>카메라에 연결되었습니다. 등록을 진행할 수 있습니다.</translation>
    </message>
    <message>
        <source>카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요.</source>
        <translation>카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요.</translation>
    </message>
    <message>
        <source>카메라 주소를 확인할 수 없습니다.</source>
        <translation>카메라 주소를 확인할 수 없습니다.</translation>
    </message>
    <message>
        <source>Wi-Fi 제어를 사용할 수 없습니다.</source>
        <translation>Wi-Fi 제어를 사용할 수 없습니다.</translation>
    </message>
</context>
</TS>
