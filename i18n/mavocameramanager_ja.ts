<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="ko_KR">
<context>
    <name>QObject</name>
    <message>
        <source>설정을 불러오지 못해 기본값으로 시작합니다.</source>
        <translation>設定を読み込めなかったため、既定値で起動します。</translation>
    </message>
    <message>
        <source>번역 파일을 찾지 못했습니다: %1</source>
        <translation>翻訳ファイルが見つかりません: %1</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraRegistry</name>
    <message>
        <source>무선 카메라</source>
        <translation>無線カメラ</translation>
    </message>
    <message>
        <source>유선 카메라</source>
        <translation>有線カメラ</translation>
    </message>
</context>
<context>
    <name>mavo::video::CameraPreviewPlayer</name>
    <message>
        <source>연결 시간 초과</source>
        <translation>接続タイムアウト</translation>
    </message>
    <message>
        <source>파이프라인 오류</source>
        <translation>パイプラインエラー</translation>
    </message>
    <message>
        <source>파이프라인 종료 중 녹화 저장 미완료</source>
        <translation>パイプライン停止中に録画の保存が完了しませんでした</translation>
    </message>
</context>
</TS>
