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
    <name>mavo::video::CameraPreviewPlayer</name>
    <message>
        <source>연결 시간 초과</source>
        <translation>연결 시간 초과</translation>
    </message>
    <message>
        <source>파이프라인 오류</source>
        <translation>파이프라인 오류</translation>
    </message>
    <message>
        <source>파이프라인 종료 중 녹화 저장 미완료</source>
        <translation>파이프라인 종료 중 녹화 저장 미완료</translation>
    </message>
</context>
</TS>
