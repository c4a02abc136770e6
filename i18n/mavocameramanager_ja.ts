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
    <message>
        <source>Wi-Fi API를 열지 못했습니다.</source>
        <translation>Wi-Fi API を開けませんでした。</translation>
    </message>
    <message>
        <source>Wi-Fi 어댑터 목록을 읽지 못했습니다.</source>
        <translation>Wi-Fi アダプターの一覧を読み取れませんでした。</translation>
    </message>
    <message>
        <source>사용 가능한 Wi-Fi 어댑터가 없습니다.</source>
        <translation>使用できる Wi-Fi アダプターがありません。</translation>
    </message>
    <message>
        <source>Wi-Fi 검색을 시작하지 못했습니다. (%1)</source>
        <translation>Wi-Fi の検索を開始できませんでした。(%1)</translation>
    </message>
    <message>
        <source>Wi-Fi 검색 결과를 읽지 못했습니다. Windows 위치 서비스가 꺼져 있으면 목록이 비어 있을 수 있습니다.</source>
        <translation>Wi-Fi の検索結果を読み取れませんでした。Windows の位置情報サービスがオフの場合、一覧が空になることがあります。</translation>
    </message>
    <message>
        <source>Wi-Fi 네트워크 이름이 비어 있습니다.</source>
        <translation>Wi-Fi ネットワーク名が空です。</translation>
    </message>
    <message>
        <source>Wi-Fi 프로필을 저장하지 못했습니다.</source>
        <translation>Wi-Fi プロファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 요청을 시작하지 못했습니다.</source>
        <translation>Wi-Fi 接続要求を開始できませんでした。</translation>
    </message>
    <message>
        <source>Wi-Fi 연결 시간이 초과되었습니다.</source>
        <translation>Wi-Fi 接続がタイムアウトしました。</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다. NetworkManager(nmcli)를 확인하세요.</source>
        <translation>Wi-Fi の検索に失敗しました。NetworkManager (nmcli) を確認してください。</translation>
    </message>
    <message>
        <source>Wi-Fi 검색에 실패했습니다: %1</source>
        <translation>Wi-Fi の検索に失敗しました: %1</translation>
    </message>
    <message>
        <source>위치/장치 권한이 없어 로컬 Wi-Fi 채널을 조회할 수 없습니다. 시스템 설정에서 권한을 허용한 뒤 다시 조회하세요.</source>
        <translation>位置情報/デバイスの権限がないため、ローカルの Wi-Fi チャンネルを照会できません。システム設定で権限を許可してから、もう一度照会してください。</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.</source>
        <translation>ローカル Wi-Fi チャンネルの照会がタイムアウトしました。</translation>
    </message>
    <message>
        <source>로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.</source>
        <translation>この PC で Wi-Fi チャンネルのスキャン結果が見つかりません。</translation>
    </message>
    <message>
        <source>이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.</source>
        <translation>この環境では Wi-Fi チャンネルの混雑度の照会はサポートされていません。</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회에 실패했습니다.</source>
        <translation>ローカル Wi-Fi チャンネルの照会に失敗しました。</translation>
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
    <name>mavo::app::WifiConnectService</name>
    <message>
        <source>Wi-Fi 네트워크를 검색하는 중…</source>
        <translation>Wi-Fi ネットワークを検索しています…</translation>
    </message>
    <message>
        <source>NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.</source>
        <translation>NOLT_ で始まるカメラの Wi-Fi を選択してから接続してください。</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.</source>
        <translation>カメラの Wi-Fi 名は NOLT_ で始まります。一覧にない場合は、カメラの電源と PC の位置情報サービスを確認してから、もう一度検索してください。</translation>
    </message>
    <message>
        <source>Wi-Fi에 연결하는 중…</source>
        <translation>Wi-Fi に接続しています…</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>このアプリでは NOLT_ で始まるカメラの Wi-Fi にのみ接続できます。</translation>
    </message>
    <message>
        <source>Wi-Fi 연결에 실패했습니다.</source>
        <translation>Wi-Fi 接続に失敗しました。</translation>
    </message>
    <message>
        <source>카메라 연결을 확인하는 중…</source>
        <translation>カメラとの接続を確認しています…</translation>
    </message>
    <message>
        <source>카메라에 연결되었습니다. 등록을 진행할 수 있습니다.</source>
        <translation>カメラに接続しました。登録を進めることができます。</translation>
    </message>
    <message>
        <source>카메라에 연결하지 못했습니다. Wi-Fi 연결을 확인한 뒤 다시 시도하세요.</source>
        <translation>カメラに接続できませんでした。Wi-Fi 接続を確認してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>카메라 주소를 확인할 수 없습니다.</source>
        <translation>カメラのアドレスを確認できません。</translation>
    </message>
    <message>
        <source>Wi-Fi 제어를 사용할 수 없습니다.</source>
        <translation>Wi-Fi の制御を使用できません。</translation>
    </message>
</context>
</TS>
