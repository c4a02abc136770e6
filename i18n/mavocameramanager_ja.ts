<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="ko_KR">
<context>
    <name>CameraTile</name>
    <message>
        <source>연결 실패</source>
        <translation>接続失敗</translation>
    </message>
    <message>
        <source>연결 중…</source>
        <translation>接続中…</translation>
    </message>
    <message>
        <source>이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다</source>
        <translation>このPCはカメラWi-Fiに接続されていません</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi에 연결</source>
        <translation>カメラWi-Fiに接続</translation>
    </message>
    <message>
        <source>REC 경고</source>
        <translation>REC 警告</translation>
    </message>
    <message>
        <source>REC %1</source>
        <translation>REC %1</translation>
    </message>
    <message>
        <source>슬롯에서 제거</source>
        <translation>スロットから削除</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>有線</translation>
    </message>
    <message>
        <source>녹화 중지</source>
        <translation>録画停止</translation>
    </message>
    <message>
        <source>녹화 시작</source>
        <translation>録画開始</translation>
    </message>
    <message>
        <source>카메라 설정 열기</source>
        <translation>カメラ設定を開く</translation>
    </message>
    <message>
        <source>전체화면 해제</source>
        <translation>全画面解除</translation>
    </message>
    <message>
        <source>전체화면</source>
        <translation>全画面</translation>
    </message>
    <message>
        <source>2분할에서만 전체화면을 사용할 수 있습니다</source>
        <translation>全画面は2分割でのみ利用できます</translation>
    </message>
</context>
<context>
    <name>CloseIconButton</name>
    <message>
        <source>닫기</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>ConnectionTypeBadge</name>
    <message>
        <source>무선</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>有線</translation>
    </message>
</context>
<context>
    <name>DiskFullDialog</name>
    <message>
        <source>저장 공간 부족</source>
        <translation>保存容量不足</translation>
    </message>
    <message>
        <source>저장 공간이 부족해 녹화를 멈췄습니다.</source>
        <translation>保存容量が不足したため、録画を停止しました。</translation>
    </message>
    <message>
        <source>저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.</source>
        <translation>保存容量が不足したため、録画ファイルを保存できませんでした。</translation>
    </message>
    <message>
        <source>슬롯 %1 · %2</source>
        <translation>スロット%1 · %2</translation>
    </message>
    <message>
        <source>폴더 열기</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>確認</translation>
    </message>
</context>
<context>
    <name>EarlierInstanceWait</name>
    <message>
        <source>녹화 파일을 저장하는 중입니다</source>
        <translation>録画ファイルを保存しています</translation>
    </message>
    <message>
        <source>방금 닫은 MAVO Camera Manager가 아직 녹화 파일을 저장하고 있습니다. 저장이 끝나는 대로 프로그램이 시작됩니다.

이 창을 닫으면 시작이 취소되며, 녹화 파일은 그대로 저장됩니다.</source>
        <translation>先ほど閉じた MAVO Camera Manager が、まだ録画ファイルを保存しています。保存が終わりしだいプログラムが起動します。

このウィンドウを閉じると起動は取り消されますが、録画ファイルはそのまま保存されます。</translation>
    </message>
    <message>
        <source>시작 취소</source>
        <translation>起動を取り消す</translation>
    </message>
</context>
<context>
    <name>EncoderUnavailableDialog</name>
    <message>
        <source>녹화를 시작할 수 없습니다</source>
        <translation>録画を開始できません</translation>
    </message>
    <message>
        <source>이 PC에서 사용할 수 있는 H.264 영상 인코더를 찾지 못했습니다. 녹화에는 인코더가 반드시 필요합니다.

다음을 확인해 주세요.
· 그래픽 드라이버를 최신 버전으로 업데이트
· 문제가 계속되면 진단 로그와 함께 support@mavo.co.kr 로 문의

이 상태는 정상적인 설치에서는 발생하지 않습니다.</source>
        <translation>このPCで使用できるH.264映像エンコーダが見つかりませんでした。録画にはエンコーダが必要です。

次の点を確認してください。
· グラフィックドライバーを最新バージョンに更新する
· 問題が解決しない場合は、診断ログを添えて support@mavo.co.kr までお問い合わせください

この状態は通常のインストールでは発生しません。</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>確認</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>비밀번호 숨기기</source>
        <translation>パスワードを非表示</translation>
    </message>
    <message>
        <source>비밀번호 표시</source>
        <translation>パスワードを表示</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>有線</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>무선 카메라 이름을 조회하는 중…</source>
        <translation>無線カメラ名を取得中…</translation>
    </message>
    <message>
        <source>카메라 등록</source>
        <translation>カメラ登録</translation>
    </message>
    <message>
        <source>연결 방식과 모델을 선택한 뒤 등록하세요.</source>
        <translation>接続方式とモデルを選択してから登録してください。</translation>
    </message>
    <message>
        <source>연결 방식</source>
        <translation>接続方式</translation>
    </message>
    <message>
        <source>모델</source>
        <translation>モデル</translation>
    </message>
    <message>
        <source>등록된 카메라 %1 (%2)에 다시 연결합니다.</source>
        <translation>登録済みカメラ %1 (%2) に再接続します。</translation>
    </message>
    <message>
        <source>유선 설정은 RKA310만 사용할 수 있습니다.</source>
        <translation>有線設定は RKA310 のみ利用できます。</translation>
    </message>
    <message>
        <source>카메라 이름</source>
        <translation>カメラ名</translation>
    </message>
    <message>
        <source>시리얼 번호</source>
        <translation>シリアル番号</translation>
    </message>
    <message>
        <source>시리얼 번호 입력</source>
        <translation>シリアル番号を入力</translation>
    </message>
    <message>
        <source>장치</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>검색 중…</source>
        <translation>スキャン中…</translation>
    </message>
    <message>
        <source>새로고침</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>장치를 선택하세요.</source>
        <translation>デバイスを選択してください。</translation>
    </message>
    <message>
        <source>등록 가능한 장치 없음</source>
        <translation>登録可能なデバイスがありません</translation>
    </message>
    <message>
        <source>무선 카메라는 이미 등록되어 있습니다.</source>
        <translation>無線カメラは既に登録されています。</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi</source>
        <translation>カメラWi-Fi</translation>
    </message>
    <message>
        <source>검색</source>
        <translation>スキャン</translation>
    </message>
    <message>
        <source>이 PC에서는 Wi-Fi 검색을 사용할 수 없습니다.</source>
        <translation>このPCではWi-Fi検索を使用できません。</translation>
    </message>
    <message>
        <source>Wi-Fi 비밀번호</source>
        <translation>Wi-Fiパスワード</translation>
    </message>
    <message>
        <source>연결</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>조회 중…</source>
        <translation>取得中…</translation>
    </message>
    <message>
        <source>다시 연결</source>
        <translation>再接続</translation>
    </message>
    <message>
        <source>등록</source>
        <translation>登録</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>このアプリではNOLT_で始まるカメラWi-Fiのみ接続できます。</translation>
    </message>
    <message>
        <source>%1 · %2 · S/N %3</source>
        <translation>%1 · %2 · S/N %3</translation>
    </message>
    <message>
        <source>장치 [%1]</source>
        <translation>デバイス [%1]</translation>
    </message>
    <message>
        <source>%1 [%2]</source>
        <translation>%1 [%2]</translation>
    </message>
    <message>
        <source>선택 안 함</source>
        <translation>選択しない</translation>
    </message>
    <message>
        <source>%1 — 사용 중</source>
        <translation>%1 — 使用中</translation>
    </message>
    <message>
        <source>같은 USB 장치는 한 카메라만 연결할 수 있습니다.</source>
        <translation>同じUSBデバイスは1台のカメラにだけ接続できます。</translation>
    </message>
    <message>
        <source>USB 장치를 선택하세요.</source>
        <translation>USBデバイスを選択してください。</translation>
    </message>
    <message>
        <source>카메라 재연결</source>
        <translation>カメラ再接続</translation>
    </message>
    <message>
        <source>카메라마다 USB 장치를 고르세요. 같은 장치는 한 카메라만 연결됩니다.</source>
        <translation>カメラごとにUSBデバイスを選んでください。同じデバイスは1台のカメラにだけ接続できます。</translation>
    </message>
    <message>
        <source>재연결할 등록 카메라가 없습니다.</source>
        <translation>再接続できる登録カメラがありません。</translation>
    </message>
    <message>
        <source>선택하지 않거나 취소하면 자동으로 연결되지 않으며, 장치는 신규 등록 목록에 표시됩니다.</source>
        <translation>選択しないかキャンセルすると自動接続されず、デバイスは新規登録一覧に表示されます。</translation>
    </message>
    <message>
        <source>신규 카메라로 등록</source>
        <translation>新規カメラとして登録</translation>
    </message>
    <message>
        <source>연결 (%1)</source>
        <translation>接続 (%1)</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi에 연결할 수 없습니다.</source>
        <translation>カメラWi-Fiに接続できません。</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 비밀번호</source>
        <translation>カメラWi-Fiパスワード</translation>
    </message>
    <message>
        <source>대상 Wi-Fi: %1</source>
        <translation>対象Wi-Fi: %1</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 이름이 없습니다. PC에서 해당 카메라 Wi-Fi에 직접 연결하세요. 미리보기가 성공하면 복구됩니다.</source>
        <translation>カメラWi-Fi名がありません。PCでそのカメラWi-Fiに直接接続してください。プレビューが成功すると修復されます。</translation>
    </message>
    <message>
        <source>초기 비밀번호: %1</source>
        <translation>初期パスワード: %1</translation>
    </message>
    <message>
        <source>카메라</source>
        <translation>カメラ</translation>
    </message>
    <message>
        <source>재연결</source>
        <translation>再接続</translation>
    </message>
    <message>
        <source>인식된 USB 카메라를 S/N로 재연결</source>
        <translation>認識されたUSBカメラをS/Nで再接続</translation>
    </message>
    <message>
        <source>재연결할 카메라가 없습니다</source>
        <translation>再接続できるカメラがありません</translation>
    </message>
    <message>
        <source>연결 방식과 모델을 선택해 카메라를 등록합니다</source>
        <translation>接続方式とモデルを選択してカメラを登録します</translation>
    </message>
    <message>
        <source>장치 패널 접기</source>
        <translation>デバイスパネルを折りたたむ</translation>
    </message>
    <message>
        <source>장치 패널 펼치기</source>
        <translation>デバイスパネルを展開する</translation>
    </message>
    <message>
        <source>언어 선택</source>
        <translation>言語選択</translation>
    </message>
    <message>
        <source>1분할로 전환</source>
        <translation>1分割に切り替え</translation>
    </message>
    <message>
        <source>전환</source>
        <translation>切り替え</translation>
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
        <translation>録画保存フォルダを選択</translation>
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
        <translation>1分割</translation>
    </message>
    <message>
        <source>2분할</source>
        <translation>2分割</translation>
    </message>
    <message>
        <source>탐색된 장치를 등록하세요</source>
        <translation>検出したデバイスを登録してください</translation>
    </message>
    <message>
        <source>연결된 카메라가 없습니다</source>
        <translation>接続されたカメラがありません</translation>
    </message>
    <message>
        <source>왼쪽 [등록]에서 연결 방식과 모델을 선택하세요.</source>
        <translation>左側の［登録］から接続方式とモデルを選択してください。</translation>
    </message>
    <message>
        <source>녹화 저장 경로</source>
        <translation>録画保存パス</translation>
    </message>
    <message>
        <source>폴더 열기</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>폴더 변경</source>
        <translation>フォルダを変更</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>슬롯 2 녹화가 종료됩니다. 1분할로 바꿀까요?</source>
        <translation>スロット2の録画が終了します。1分割に切り替えますか？</translation>
    </message>
    <message>
        <source>해제</source>
        <translation>解除</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 등록을 해제할 수 없습니다.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>등록 해제</source>
        <translation>登録解除</translation>
    </message>
    <message>
        <source>이 카메라 등록을 해제할까요?</source>
        <translation>このカメラの登録を解除しますか？</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>카메라</source>
        <translation>カメラ</translation>
    </message>
    <message>
        <source>설정을 불러오지 못해 기본값으로 시작합니다.</source>
        <translation>設定を読み込めなかったため、既定値で起動します。</translation>
    </message>
    <message>
        <source>번역 파일을 찾지 못했습니다: %1</source>
        <translation>翻訳ファイルが見つかりませんでした: %1</translation>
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
        <source>Wi-Fi 네트워크 이름이 비어 있습니다.</source>
        <translation>Wi-Fi ネットワーク名が空です。</translation>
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
        <translation>位置情報/デバイス権限がないため、ローカルWi-Fiチャネルを取得できません。システム設定で権限を許可してから再取得してください。</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회가 시간 초과되었습니다.</source>
        <translation>ローカルWi-Fiチャネルの取得がタイムアウトしました。</translation>
    </message>
    <message>
        <source>로컬 PC에서 Wi-Fi 채널 스캔 결과를 찾을 수 없습니다.</source>
        <translation>このPCでWi-Fiチャネルのスキャン結果が見つかりません。</translation>
    </message>
    <message>
        <source>이 환경에서는 Wi-Fi 채널 혼잡도 조회를 지원하지 않습니다.</source>
        <translation>この環境ではWi-Fiチャネル混雑度の取得に対応していません。</translation>
    </message>
    <message>
        <source>로컬 Wi-Fi 채널 조회에 실패했습니다.</source>
        <translation>ローカルWi-Fiチャネルの取得に失敗しました。</translation>
    </message>
    <message>
        <source>이미 등록된 시리얼 번호입니다.</source>
        <translation>すでに登録されているシリアル番号です。</translation>
    </message>
    <message>
        <source>등록된 유선 카메라가 없습니다.</source>
        <translation>登録済みの有線カメラがありません。</translation>
    </message>
    <message>
        <source>다른 등록 카메라가 이미 이 장치를 사용합니다.</source>
        <translation>他の登録カメラがすでにこのデバイスを使用しています。</translation>
    </message>
    <message>
        <source>장치 식별자가 없어 등록할 수 없습니다.</source>
        <translation>デバイス識別子がないため登録できません。</translation>
    </message>
    <message>
        <source>장치 식별이 완료될 때까지 잠시 기다린 뒤 다시 등록하세요.</source>
        <translation>デバイス識別が完了するまで待ってから、もう一度登録してください。</translation>
    </message>
    <message>
        <source>카메라가 다시 연결되었습니다.</source>
        <translation>カメラを再接続しました。</translation>
    </message>
    <message>
        <source>장치를 찾을 수 없습니다</source>
        <translation>デバイスが見つかりません</translation>
    </message>
    <message>
        <source>시리얼 번호를 입력하세요.</source>
        <translation>シリアル番号を入力してください。</translation>
    </message>
    <message>
        <source>시리얼 번호에는 공백을 넣을 수 없습니다.</source>
        <translation>シリアル番号に空白は使用できません。</translation>
    </message>
    <message>
        <source>시리얼 번호는 숫자만 입력할 수 있습니다.</source>
        <translation>シリアル番号は数字のみ入力できます。</translation>
    </message>
    <message>
        <source>시리얼 번호는 %1자 이내로 입력하세요.</source>
        <translation>シリアル番号は%1文字以内で入力してください。</translation>
    </message>
    <message>
        <source>입력한 S/N가 선택한 카메라와 일치하지 않습니다.</source>
        <translation>入力したS/Nは選択したカメラと一致しません。</translation>
    </message>
    <message>
        <source>새 장치 식별자가 비어 있습니다.</source>
        <translation>新しいデバイス識別子が空です。</translation>
    </message>
    <message>
        <source>카메라 장치가 다시 배정되었습니다.</source>
        <translation>カメラのデバイスを再割り当てしました。</translation>
    </message>
    <message>
        <source>이미 연결된 카메라입니다.</source>
        <translation>すでに接続されているカメラです。</translation>
    </message>
    <message>
        <source>등록된 카메라가 아닙니다.</source>
        <translation>登録済みのカメラではありません。</translation>
    </message>
    <message>
        <source>카메라 이름이 비어 있습니다.</source>
        <translation>カメラ名が空です。</translation>
    </message>
    <message>
        <source>카메라 이름은 %1자 이내로 입력하세요.</source>
        <translation>カメラ名は%1文字以内で入力してください。</translation>
    </message>
    <message>
        <source>폴더명으로 사용할 수 없는 특수문자가 포함되어 있습니다.</source>
        <translation>フォルダ名に使えない文字が含まれています。</translation>
    </message>
    <message>
        <source>이미 사용 중인 카메라 이름입니다.</source>
        <translation>このカメラ名は既に使用されています。</translation>
    </message>
    <message>
        <source>카메라 모델(RKA310 / RKA510 / RL9+)을 선택하세요.</source>
        <translation>カメラモデル (RKA310 / RKA510 / RL9+) を選択してください。</translation>
    </message>
    <message>
        <source>이미 등록된 카메라입니다.</source>
        <translation>すでに登録されたカメラです。</translation>
    </message>
    <message>
        <source>카메라가 등록되었습니다. (%1)</source>
        <translation>カメラを登録しました。(%1)</translation>
    </message>
    <message>
        <source>무선 카메라는 최대 1대까지 등록할 수 있습니다.</source>
        <translation>無線カメラは最大1台まで登録できます。</translation>
    </message>
    <message>
        <source>RKA310은 유선으로만 등록할 수 있습니다.</source>
        <translation>RKA310は有線でのみ登録できます。</translation>
    </message>
    <message>
        <source>올바른 RTSP 주소를 입력하세요.</source>
        <translation>有効なRTSPアドレスを入力してください。</translation>
    </message>
    <message>
        <source>무선 카메라가 등록되었습니다.</source>
        <translation>無線カメラを登録しました。</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 이름을 변경할 수 없습니다.</source>
        <translation>録画中はカメラ名を変更できません。</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 등록을 해제할 수 없습니다.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>카메라 등록이 해제되었습니다.</source>
        <translation>カメラの登録を解除しました。</translation>
    </message>
    <message>
        <source>시리얼 번호가 너무 깁니다.</source>
        <translation>シリアル番号が長すぎます。</translation>
    </message>
    <message>
        <source>카메라 이름을 가져오지 못했습니다.</source>
        <translation>カメラ名を取得できませんでした。</translation>
    </message>
    <message>
        <source>무선 카메라에 연결하지 못했습니다. 네트워크를 확인한 뒤 다시 시도하세요.</source>
        <translation>無線カメラに接続できませんでした。ネットワークを確認して再試行してください。</translation>
    </message>
    <message>
        <source>카메라가 모델 이름을 반환하지 않았습니다.</source>
        <translation>カメラがモデル名を返しませんでした。</translation>
    </message>
    <message>
        <source>카메라에서 이름 정보를 읽지 못했습니다.</source>
        <translation>カメラから名前情報を読み取れませんでした。</translation>
    </message>
    <message>
        <source>PC에서 Wi-Fi를 켜세요.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi 검색을 시작하지 못했습니다. (%1)</source>
        <translation>Wi-Fi の検索を開始できませんでした。(%1)</translation>
    </message>
</context>
<context>
    <name>RenameDialog</name>
    <message>
        <source>녹화 중에는 카메라 이름을 변경할 수 없습니다.</source>
        <translation>録画中はカメラ名を変更できません。</translation>
    </message>
    <message>
        <source>카메라 이름 변경</source>
        <translation>カメラ名の変更</translation>
    </message>
    <message>
        <source>새 카메라 이름</source>
        <translation>新しいカメラ名</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>確認</translation>
    </message>
</context>
<context>
    <name>SettingsDrawer</name>
    <message>
        <source>상하 반전 (Flip)</source>
        <translation>上下反転 (Flip)</translation>
    </message>
    <message>
        <source>좌우 반전 (Mirror)</source>
        <translation>左右反転 (Mirror)</translation>
    </message>
    <message>
        <source>그리드 표시 (Show Grid)</source>
        <translation>グリッド表示 (Show Grid)</translation>
    </message>
    <message>
        <source>포커스 어시스트 (Focus Assist)</source>
        <translation>フォーカスアシスト (Focus Assist)</translation>
    </message>
    <message>
        <source>밝기</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <source>감도</source>
        <translation>感度</translation>
    </message>
    <message>
        <source>상하 반전·좌우 반전·포커스 어시스트를 모두 선택하면 적용할 수 있습니다.</source>
        <translation>上下反転・左右反転・フォーカスアシストをすべて選択すると適用できます。</translation>
    </message>
    <message>
        <source>적용 중…</source>
        <translation>適用中…</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>설정 다시 불러오기</source>
        <translation>設定を再読み込み</translation>
    </message>
    <message>
        <source>녹화 출력 프로파일</source>
        <translation>録画出力プロファイル</translation>
    </message>
    <message>
        <source>녹화 MP4의 최종 해상도·FPS입니다.</source>
        <translation>録画MP4の最終解像度とFPSです。</translation>
    </message>
    <message>
        <source>녹화 중에는 변경되지 않으며 다음 녹화부터 적용됩니다.</source>
        <translation>録画中は変更されず、次回の録画から適用されます。</translation>
    </message>
    <message>
        <source>영상 품질</source>
        <translation>映像品質</translation>
    </message>
    <message>
        <source>영상 압축 품질을 선택합니다.</source>
        <translation>映像圧縮品質を選択します。</translation>
    </message>
    <message>
        <source>녹화 큐 드롭: %1 — 영상 품질을 표준/절약으로 선택하세요.</source>
        <translation>録画キューのドロップ: %1 — 映像品質を標準/節約に選択してください。</translation>
    </message>
    <message>
        <source>끔</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>켬</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>장치</source>
        <translation>デバイス</translation>
    </message>
    <message>
        <source>녹화</source>
        <translation>録画</translation>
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
        <translation>標準</translation>
    </message>
    <message>
        <source>고품질 (고용량)</source>
        <translation>高品質 (大容量)</translation>
    </message>
    <message>
        <source>절약</source>
        <translation>節約</translation>
    </message>
    <message>
        <source>원본 스트림 저장에서는 영상 품질이 적용되지 않습니다.</source>
        <translation>オリジナルストリーム保存では映像品質は適用されません。</translation>
    </message>
    <message>
        <source>무선 재인코딩에 필요한 디코더/인코더가 없습니다.</source>
        <translation>無線再エンコードに必要な H.264 デコーダ/エンコーダがありません。</translation>
    </message>
    <message>
        <source>조회 불가</source>
        <translation>取得不可</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>SSID: 조회 중…</source>
        <translation>SSID: 取得中…</translation>
    </message>
    <message>
        <source>SSID: %1</source>
        <translation>SSID: %1</translation>
    </message>
    <message>
        <source>SSID를 확인할 수 없습니다</source>
        <translation>SSIDを確認できません</translation>
    </message>
    <message>
        <source>설정 · %1</source>
        <translation>設定 · %1</translation>
    </message>
    <message>
        <source>설정</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>타일을 선택한 뒤 설정을 여세요</source>
        <translation>タイルを選択してから設定を開いてください</translation>
    </message>
    <message>
        <source>연결이 끊겼습니다</source>
        <translation>接続が切断されました</translation>
    </message>
    <message>
        <source>연결 중…</source>
        <translation>接続中…</translation>
    </message>
    <message>
        <source>채널 변경</source>
        <translation>チャネル変更</translation>
    </message>
    <message>
        <source>채널 변경 시 카메라가 자동으로 재시작됩니다. 등록은 유지됩니다.</source>
        <translation>チャネル変更時、カメラは自動で再起動します。登録は維持されます。</translation>
    </message>
    <message>
        <source>SSID 변경</source>
        <translation>SSID変更</translation>
    </message>
    <message>
        <source>SSID 변경 시 카메라가 자동으로 재시작됩니다.</source>
        <translation>SSID変更時、カメラは自動的に再起動されます。</translation>
    </message>
    <message>
        <source>재시작 후 장치가 네트워크 목록에 나타나기까지 약 20–30초 걸릴 수 있습니다.</source>
        <translation>再起動後、デバイスがネットワーク一覧に表示されるまで約20〜30秒かかることがあります。</translation>
    </message>
    <message>
        <source>설정 포트</source>
        <translation>設定ポート</translation>
    </message>
    <message>
        <source>미리보기 화면의 카메라와 설정 포트는 별개입니다. 설정할 카메라에 연결된 USB 케이블(포트)을 선택하세요.</source>
        <translation>プレビューのカメラと設定ポートは別です。設定するカメラに接続されているUSBケーブル（ポート）を選んでください。</translation>
    </message>
    <message>
        <source>이 포트를 사용하려면 권한이 필요합니다. 아래 버튼을 눌러 설정하세요.</source>
        <translation>このポートを使うには権限が必要です。下のボタンで設定してください。</translation>
    </message>
    <message>
        <source>연결된 설정 포트가 없습니다</source>
        <translation>接続された設定ポートがありません</translation>
    </message>
    <message>
        <source>설정용 USB 케이블을 연결한 뒤 [포트 새로고침]을 누르세요.</source>
        <translation>設定用のUSBケーブルを接続してから［ポートを更新］を押してください。</translation>
    </message>
    <message>
        <source>새로고침 중…</source>
        <translation>更新中…</translation>
    </message>
    <message>
        <source>포트 새로고침</source>
        <translation>ポートを更新</translation>
    </message>
    <message>
        <source>이 포트를 다른 프로그램이 사용 중이거나 드라이버에 문제가 있을 수 있습니다. 다른 프로그램을 종료한 뒤 다시 선택하세요.</source>
        <translation>COMポートが使用中か、ドライバーに問題がある可能性があります。他のシリアルプログラムを終了してから再試行してください。</translation>
    </message>
    <message>
        <source>포트 사용 권한 설정</source>
        <translation>ポート使用権限の設定</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>매우 낮음</source>
        <translation>非常に低い</translation>
    </message>
    <message>
        <source>낮음</source>
        <translation>低い</translation>
    </message>
    <message>
        <source>보통</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>높음</source>
        <translation>高い</translation>
    </message>
    <message>
        <source>매우 높음</source>
        <translation>非常に高い</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 현황</source>
        <translation>Wi-Fiチャネル状況</translation>
    </message>
    <message>
        <source>조회 중…</source>
        <translation>取得中…</translation>
    </message>
    <message>
        <source>새로고침</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>채널</source>
        <translation>チャネル</translation>
    </message>
    <message>
        <source>혼잡도</source>
        <translation>混雑度</translation>
    </message>
    <message>
        <source>주변 AP</source>
        <translation>周辺AP</translation>
    </message>
    <message>
        <source>SSID 정보 없음</source>
        <translation>SSID情報なし</translation>
    </message>
    <message>
        <source>매우 낮음(0~2)</source>
        <translation>非常に低い(0〜2)</translation>
    </message>
    <message>
        <source>낮음(3~5)</source>
        <translation>低い(3〜5)</translation>
    </message>
    <message>
        <source>보통(6~8)</source>
        <translation>普通(6〜8)</translation>
    </message>
    <message>
        <source>높음(9~11)</source>
        <translation>高い(9〜11)</translation>
    </message>
    <message>
        <source>매우 높음(12~)</source>
        <translation>非常に高い(12〜)</translation>
    </message>
    <message>
        <source>PC가 보는 주변 AP 기준입니다. 위 표를 참고해 카메라 채널을 선택하세요.</source>
        <translation>このPCが検出した周辺APが基準です。上の表を参考にカメラのチャネルを選んでください。</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 조회</source>
        <translation>Wi-Fiチャネル確認</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 채널</source>
        <translation>カメラWi-Fiチャネル</translation>
    </message>
    <message>
        <source>채널 정보를 가져오지 못했습니다. 카메라 펌웨어를 업데이트하세요.</source>
        <translation>チャネル情報を取得できませんでした。カメラのファームウェアを更新してください。</translation>
    </message>
    <message>
        <source>채널 적용</source>
        <translation>チャネルを適用</translation>
    </message>
    <message>
        <source>녹화 중에는 채널을 변경할 수 없습니다.</source>
        <translation>録画中はチャネルを変更できません。</translation>
    </message>
    <message>
        <source>무선 네트워크 이름 (SSID)</source>
        <translation>無線ネットワーク名 (SSID)</translation>
    </message>
    <message>
        <source>앞의 NOLT_는 고정입니다. 뒤의 이름만 입력하세요. 영문·숫자·하이픈·밑줄, 8~20자.</source>
        <translation>先頭のNOLT_は固定です。後ろの名前だけ入力してください。英数字とハイフン・アンダースコア、8〜20文字です。</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>SSID 적용</source>
        <translation>SSIDを適用</translation>
    </message>
</context>
<context>
    <name>VideoGrid</name>
    <message>
        <source>빈 슬롯</source>
        <translation>空きスロット</translation>
    </message>
    <message>
        <source>카메라를 배정하세요</source>
        <translation>カメラを割り当ててください</translation>
    </message>
    <message>
        <source>연결 실패</source>
        <translation>接続失敗</translation>
    </message>
    <message>
        <source>카메라 연결 상태를 확인하세요</source>
        <translation>カメラの接続状態を確認してください</translation>
    </message>
    <message>
        <source>(비어 있음)</source>
        <translation>(空)</translation>
    </message>
    <message>
        <source>무선</source>
        <translation>無線</translation>
    </message>
    <message>
        <source>유선</source>
        <translation>有線</translation>
    </message>
    <message>
        <source>슬롯 위치 바꾸기</source>
        <translation>スロットの位置を入れ替え</translation>
    </message>
    <message>
        <source>전체 녹화 종료</source>
        <translation>一括録画終了</translation>
    </message>
    <message>
        <source>전체 녹화 시작</source>
        <translation>一括録画開始</translation>
    </message>
    <message>
        <source>녹화 중인 슬롯 전부 종료</source>
        <translation>録画中のスロットをすべて終了</translation>
    </message>
    <message>
        <source>녹화 가능한 슬롯 전부 시작</source>
        <translation>録画可能なスロットをすべて開始</translation>
    </message>
    <message>
        <source>화면 축소</source>
        <translation>画面を縮小</translation>
    </message>
    <message>
        <source>화면 확대/축소 초기화</source>
        <translation>拡大/縮小をリセット</translation>
    </message>
    <message>
        <source>화면 확대</source>
        <translation>画面を拡大</translation>
    </message>
</context>
<context>
    <name>mavo::app::CameraManager</name>
    <message>
        <source>경로가 비어 있습니다</source>
        <translation>パスが空です</translation>
    </message>
    <message>
        <source>폴더를 만들 수 없습니다</source>
        <translation>フォルダを作成できません</translation>
    </message>
    <message>
        <source>쓰기 권한이 없습니다</source>
        <translation>書き込み権限がありません</translation>
    </message>
    <message>
        <source>녹화 경로가 비어 있습니다</source>
        <translation>録画パスが空です</translation>
    </message>
    <message>
        <source>녹화 경로 변경 실패</source>
        <translation>録画パスの変更に失敗しました</translation>
    </message>
    <message>
        <source>녹화 경로가 설정되어 있습니다</source>
        <translation>録画パスが設定されています</translation>
    </message>
    <message>
        <source>녹화 경로가 변경되었습니다</source>
        <translation>録画パスが変更されました</translation>
    </message>
    <message>
        <source>잘못된 슬롯입니다</source>
        <translation>無効なスロットです</translation>
    </message>
    <message>
        <source>슬롯 %1 녹화 경로를 기본값으로 되돌렸습니다</source>
        <translation>スロット%1の録画パスを既定値に戻しました</translation>
    </message>
    <message>
        <source>슬롯 %1 녹화 경로가 변경되었습니다</source>
        <translation>スロット%1の録画パスが変更されました</translation>
    </message>
    <message>
        <source>프로필 기본</source>
        <translation>プロファイル既定</translation>
    </message>
    <message>
        <source>무선 카메라는 해상도/FPS를 변경할 수 없습니다</source>
        <translation>無線カメラは解像度/FPSを変更できません</translation>
    </message>
    <message>
        <source>녹화 중에는 카메라 입력 모드를 변경할 수 없습니다. 녹화를 중지하세요.</source>
        <translation>録画中はカメラ入力モードを変更できません。録画を停止してください。</translation>
    </message>
    <message>
        <source>장치를 찾을 수 없습니다</source>
        <translation>デバイスが見つかりません</translation>
    </message>
    <message>
        <source>지원하지 않는 해상도/FPS 조합입니다</source>
        <translation>サポートされていない解像度/FPSの組み合わせです</translation>
    </message>
    <message>
        <source>카메라 입력 모드 적용 중: %1</source>
        <translation>カメラ入力モードを適用中: %1</translation>
    </message>
    <message>
        <source>카메라 입력 모드 시작 실패 — 이전 모드로 복구</source>
        <translation>カメラ入力モードの開始に失敗 — 以前のモードに復元</translation>
    </message>
    <message>
        <source>실측 FPS 검증 중 (3초): %1</source>
        <translation>実測FPSを検証中 (3秒): %1</translation>
    </message>
    <message>
        <source>카메라 입력 모드 적용 완료: %1</source>
        <translation>カメラ入力モードの適用完了: %1</translation>
    </message>
    <message>
        <source>적용됨 (성능 저하): %1</source>
        <translation>適用済み (性能低下): %1</translation>
    </message>
    <message>
        <source>협상값 불일치 — 이전 모드로 복구</source>
        <translation>ネゴシエーション値の不一致 — 以前のモードに復元</translation>
    </message>
    <message>
        <source>타임스탬프 불연속 — 이전 모드로 복구</source>
        <translation>タイムスタンプの不連続 — 以前のモードに復元</translation>
    </message>
    <message>
        <source>첫 프레임 수신 시간 초과 — 이전 모드로 복구</source>
        <translation>最初のフレームの受信がタイムアウト — 以前のモードに復元</translation>
    </message>
    <message>
        <source>실측 FPS 부족 (%1 fps, 요청 %2) — 이전 모드로 복구</source>
        <translation>実測FPS不足 (%1 fps、要求 %2) — 以前のモードに復元</translation>
    </message>
    <message>
        <source>카메라 재연결 중…</source>
        <translation>カメラを再接続しています…</translation>
    </message>
    <message>
        <source>연결되었습니다</source>
        <translation>接続されました</translation>
    </message>
    <message>
        <source>카메라 재시작 중…</source>
        <translation>カメラを再起動しています…</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>미리보기 시작 실패: %1</source>
        <translation>プレビューの開始に失敗しました: %1</translation>
    </message>
    <message>
        <source>원본</source>
        <translation>オリジナル</translation>
    </message>
    <message>
        <source>원본 FPS</source>
        <translation>オリジナルFPS</translation>
    </message>
    <message>
        <source>녹화할 카메라가 없습니다</source>
        <translation>録画するカメラがありません</translation>
    </message>
    <message>
        <source>이전 녹화 종료가 아직 진행 중입니다</source>
        <translation>前の録画の終了処理がまだ進行中です</translation>
    </message>
    <message>
        <source>스트리밍 중인 카메라만 녹화할 수 있습니다</source>
        <translation>ストリーミング中のカメラのみ録画できます</translation>
    </message>
    <message>
        <source>이미 녹화 중입니다</source>
        <translation>すでに録画中です</translation>
    </message>
    <message>
        <source>녹화 시작: %1</source>
        <translation>録画開始: %1</translation>
    </message>
    <message>
        <source>녹화 시작 실패: %1</source>
        <translation>録画の開始に失敗しました: %1</translation>
    </message>
    <message>
        <source>녹화 저장 중…</source>
        <translation>録画を保存しています…</translation>
    </message>
    <message>
        <source>전체 녹화 시작: %1대</source>
        <translation>一括録画開始: %1台</translation>
    </message>
    <message>
        <source>녹화 가능한 슬롯이 없습니다</source>
        <translation>録画可能なスロットがありません</translation>
    </message>
    <message>
        <source>전체 녹화 종료: %1대</source>
        <translation>一括録画終了: %1台</translation>
    </message>
    <message>
        <source>종료할 녹화가 없습니다</source>
        <translation>終了する録画がありません</translation>
    </message>
    <message>
        <source>%1: 녹화 중 일부 프레임이 누락되었습니다</source>
        <translation>%1: 録画中に一部のフレームが欠落しました</translation>
    </message>
    <message>
        <source>녹화 저장 완료: %1</source>
        <translation>録画の保存完了: %1</translation>
    </message>
    <message>
        <source>녹화 종료: %1</source>
        <translation>録画終了: %1</translation>
    </message>
    <message>
        <source>녹화 폴더를 열 수 없습니다</source>
        <translation>録画フォルダを開けません</translation>
    </message>
    <message>
        <source>녹화 폴더를 열었습니다</source>
        <translation>録画フォルダを開きました</translation>
    </message>
    <message>
        <source>탐색기를 열지 못했습니다</source>
        <translation>エクスプローラーを開けませんでした</translation>
    </message>
    <message>
        <source>슬롯 이동: 진행 중이던 녹화를 종료했습니다</source>
        <translation>スロット移動: 進行中の録画を終了しました</translation>
    </message>
    <message>
        <source>최대 %1대까지 표시할 수 있습니다</source>
        <translation>最大%1台まで表示できます</translation>
    </message>
    <message>
        <source>%1 연결 중</source>
        <translation>%1 に接続中</translation>
    </message>
    <message>
        <source>PC에서 Wi-Fi를 켜세요</source>
        <translation>PCでWi-Fiをオンにしてください</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi 이름을 확인할 수 없습니다</source>
        <translation>カメラWi-Fi名を確認できません</translation>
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
    <name>mavo::app::CameraSettingsService</name>
    <message>
        <source>SSID 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.</source>
        <translation>SSIDの変更に失敗しました (HTTP %1)。カメラが応答しなかった可能性があります。</translation>
    </message>
    <message>
        <source>SSID 변경에 실패했습니다. SSID 형식이나 길이를 확인하세요.</source>
        <translation>SSIDの変更に失敗しました。SSIDの形式や長さを確認してください。</translation>
    </message>
    <message>
        <source>SSID가 적용되었습니다. 카메라를 재시작하고 등록을 해제합니다.</source>
        <translation>SSIDを適用しました。カメラを再起動し、登録を解除します。</translation>
    </message>
    <message>
        <source>SSID는 고정 접두사 NOLT_ 뒤에 영문·숫자·하이픈·밑줄만 붙이며, 이름(NOLT_ 제외) 길이는 8~20자여야 합니다</source>
        <translation>SSIDは固定の接頭辞 NOLT_ の後に英字・数字・ハイフン・アンダースコアのみを付け、名前 (NOLT_ を除く) は8～20文字にしてください</translation>
    </message>
    <message>
        <source>SSID를 입력하세요</source>
        <translation>SSIDを入力してください</translation>
    </message>
    <message>
        <source>SSID에는 공백을 넣을 수 없습니다</source>
        <translation>SSIDに空白は使用できません</translation>
    </message>
    <message>
        <source>Wi-Fi SSID 변경 요청 중…</source>
        <translation>Wi-Fi SSIDの変更を要求しています…</translation>
    </message>
    <message>
        <source>Wi-Fi 채널 변경 요청 중…</source>
        <translation>Wi-Fiチャンネルの変更を要求しています…</translation>
    </message>
    <message>
        <source>그리드 표시를 선택하세요</source>
        <translation>グリッド表示を選択してください</translation>
    </message>
    <message>
        <source>네트워크 매니저가 없습니다</source>
        <translation>ネットワークマネージャーを利用できません</translation>
    </message>
    <message>
        <source>등록 시 카메라 모델을 선택해야 유선 설정을 사용할 수 있습니다. 카메라를 삭제한 뒤 모델을 지정해 다시 등록하세요.</source>
        <translation>有線設定を使うには登録時にカメラモデルを選択する必要があります。カメラを削除し、モデルを指定して再登録してください。</translation>
    </message>
    <message>
        <source>디스플레이 설정 파싱 실패: %1</source>
        <translation>ディスプレイ設定の解析に失敗しました: %1</translation>
    </message>
    <message>
        <source>무선 카메라만 Wi-Fi SSID를 변경할 수 있습니다</source>
        <translation>Wi-Fi SSIDを変更できるのは無線カメラのみです</translation>
    </message>
    <message>
        <source>무선 카메라만 Wi-Fi 채널을 변경할 수 있습니다</source>
        <translation>Wi-Fiチャンネルを変更できるのは無線カメラのみです</translation>
    </message>
    <message>
        <source>무선 카메라만 재시작할 수 있습니다</source>
        <translation>再起動できるのは無線カメラのみです</translation>
    </message>
    <message>
        <source>변경할 설정이 없습니다</source>
        <translation>適用する設定がありません</translation>
    </message>
    <message>
        <source>상하 반전을 선택하세요</source>
        <translation>上下反転を選択してください</translation>
    </message>
    <message>
        <source>설정 저장 완료</source>
        <translation>設定を保存しました</translation>
    </message>
    <message>
        <source>설정 조회 중</source>
        <translation>設定を読み込み中</translation>
    </message>
    <message>
        <source>설정 포트 열기 시간이 초과되었습니다</source>
        <translation>設定ポートのオープンがタイムアウトしました</translation>
    </message>
    <message>
        <source>설정 포트 열기 실패</source>
        <translation>設定ポートを開けませんでした</translation>
    </message>
    <message>
        <source>설정 포트가 선택되었습니다 — 설정을 변경할 수 있습니다</source>
        <translation>設定ポートが選択されました — 設定を変更できます</translation>
    </message>
    <message>
        <source>설정 포트가 없습니다</source>
        <translation>設定ポートがありません</translation>
    </message>
    <message>
        <source>설정 포트를 선택하면 영상 설정을 변경할 수 있습니다</source>
        <translation>設定ポートを選択すると映像設定を変更できます</translation>
    </message>
    <message>
        <source>설정 포트를 선택하세요</source>
        <translation>設定ポートを選択してください</translation>
    </message>
    <message>
        <source>설정 포트를 열 수 없습니다</source>
        <translation>設定ポートを開けません</translation>
    </message>
    <message>
        <source>설정 포트를 찾을 수 없습니다. 케이블 연결을 확인하고 [포트 새로고침] 후 다시 시도하세요.</source>
        <translation>設定ポートが見つかりません。ケーブルを確認し、[ポートを更新] の後にもう一度お試しください。</translation>
    </message>
    <message>
        <source>설정을 먼저 불러오세요</source>
        <translation>先に設定を読み込んでください</translation>
    </message>
    <message>
        <source>설정을 저장하지 못했습니다. %1</source>
        <translation>設定を保存できませんでした。%1</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 임시 디렉터리를 만들 수 없습니다</source>
        <translation>シリアル権限設定用の一時フォルダーを作成できません</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 파일을 준비할 수 없습니다</source>
        <translation>シリアル権限設定ファイルを準備できません</translation>
    </message>
    <message>
        <source>시리얼 권한 설치 파일을 찾을 수 없습니다</source>
        <translation>シリアル権限設定ヘルパーが見つかりません</translation>
    </message>
    <message>
        <source>시리얼 쓰기 실패</source>
        <translation>シリアル書き込みに失敗しました</translation>
    </message>
    <message>
        <source>시리얼 읽기 시간 초과</source>
        <translation>シリアル読み取りがタイムアウトしました</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정 시간이 초과되었습니다</source>
        <translation>シリアルポートの権限設定がタイムアウトしました</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정 중…</source>
        <translation>シリアルポートの権限を設定しています…</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정에 실패했습니다</source>
        <translation>シリアルポートの権限設定に失敗しました</translation>
    </message>
    <message>
        <source>시리얼 포트 권한 설정은 Linux에서만 사용할 수 있습니다</source>
        <translation>シリアルポートの権限設定はLinuxでのみ使用できます</translation>
    </message>
    <message>
        <source>시리얼 포트가 열려 있지 않습니다</source>
        <translation>シリアルポートが開いていません</translation>
    </message>
    <message>
        <source>알 수 없는 카메라 유형</source>
        <translation>不明なカメラの種類</translation>
    </message>
    <message>
        <source>유선 설정 적용 완료</source>
        <translation>有線設定を適用しました</translation>
    </message>
    <message>
        <source>유선 설정 적용 중…</source>
        <translation>有線設定を適用しています…</translation>
    </message>
    <message>
        <source>유선 설정을 사용할 수 없습니다</source>
        <translation>有線設定は使用できません</translation>
    </message>
    <message>
        <source>유선 카메라에서만 장치값 불러오기를 사용할 수 있습니다</source>
        <translation>デバイス値の読み込みは有線カメラでのみ使用できます</translation>
    </message>
    <message>
        <source>이 모델은 유선 설정 변경을 지원하지 않습니다. 무선으로 연결하세요.</source>
        <translation>このモデルは有線での設定変更に対応していません。無線で接続してください。</translation>
    </message>
    <message>
        <source>이 포트를 사용할 권한이 없습니다</source>
        <translation>このポートを使用する権限がありません</translation>
    </message>
    <message>
        <source>이 포트를 사용할 권한이 없습니다. [포트 사용 권한 설정]을 실행하세요.</source>
        <translation>このポートを使用する権限がありません。[ポート使用権限の設定] を実行してください。</translation>
    </message>
    <message>
        <source>이 포트를 열 수 없습니다. 다른 프로그램이 사용 중인지, USB 드라이버를 확인하세요.</source>
        <translation>このポートを開けません。他のプログラムが使用していないか、USBドライバーを確認してください。</translation>
    </message>
    <message>
        <source>이미 선택된 채널입니다</source>
        <translation>このチャンネルはすでに選択されています</translation>
    </message>
    <message>
        <source>잘못된 시리얼 응답 프레임</source>
        <translation>不正なシリアル応答フレーム</translation>
    </message>
    <message>
        <source>장치가 설정 응답을 보내지 않습니다 — 전송 전용으로 계속합니다</source>
        <translation>デバイスが設定に応答しません — 送信のみで続行します</translation>
    </message>
    <message>
        <source>장치값 불러오는 중…</source>
        <translation>デバイス値を読み込んでいます…</translation>
    </message>
    <message>
        <source>장치값을 불러왔습니다</source>
        <translation>デバイス値を読み込みました</translation>
    </message>
    <message>
        <source>적용 전 조회 실패: %1</source>
        <translation>適用前の取得に失敗しました: %1</translation>
    </message>
    <message>
        <source>적용 전 확인에 실패했습니다. %1</source>
        <translation>適用前の確認に失敗しました: %1</translation>
    </message>
    <message>
        <source>적용 후 검증 실패: %1</source>
        <translation>適用後の検証に失敗しました: %1</translation>
    </message>
    <message>
        <source>적용 후 확인에 실패했습니다. %1</source>
        <translation>適用後の確認読み取りに失敗しました: %1</translation>
    </message>
    <message>
        <source>조회 완료</source>
        <translation>設定を読み込みました</translation>
    </message>
    <message>
        <source>좌우 반전을 선택하세요</source>
        <translation>左右反転を選択してください</translation>
    </message>
    <message>
        <source>채널 변경에 실패했습니다 (HTTP %1). 카메라가 응답하지 않았을 수 있습니다.</source>
        <translation>チャンネルの変更に失敗しました (HTTP %1)。カメラが応答しなかった可能性があります。</translation>
    </message>
    <message>
        <source>채널 변경에 실패했습니다. 채널 값을 확인하세요.</source>
        <translation>チャンネルの変更に失敗しました。チャンネルの値を確認してください。</translation>
    </message>
    <message>
        <source>채널은 AUTO(0) 또는 1–11만 사용할 수 있습니다</source>
        <translation>チャンネルはAUTO(0)または1～11のみ使用できます</translation>
    </message>
    <message>
        <source>채널이 적용되었습니다. 카메라를 재시작합니다.</source>
        <translation>チャンネルを適用しました。カメラを再起動します。</translation>
    </message>
    <message>
        <source>카메라 HTTP 상태 %1</source>
        <translation>カメラのHTTPステータス %1</translation>
    </message>
    <message>
        <source>카메라 설정 읽기에 실패했습니다</source>
        <translation>カメラ設定の読み取りに失敗しました</translation>
    </message>
    <message>
        <source>카메라 응답을 해석할 수 없습니다</source>
        <translation>カメラの応答を解析できません</translation>
    </message>
    <message>
        <source>카메라 재시작 요청 중…</source>
        <translation>カメラの再起動を要求しています…</translation>
    </message>
    <message>
        <source>카메라 재시작 중…</source>
        <translation>カメラを再起動しています…</translation>
    </message>
    <message>
        <source>카메라를 선택하세요</source>
        <translation>カメラを選択してください</translation>
    </message>
    <message>
        <source>카메라에 연결할 수 없습니다 (시간 초과/미연결)</source>
        <translation>カメラに接続できません (タイムアウト/未接続)</translation>
    </message>
    <message>
        <source>카메라에 연결할 수 없습니다. AP 연결과 네트워크 상태를 확인하세요.</source>
        <translation>カメラに接続できません。AP接続とネットワークの状態を確認してください。</translation>
    </message>
    <message>
        <source>카메라에서 응답이 없습니다</source>
        <translation>カメラから応答がありません</translation>
    </message>
    <message>
        <source>포커스 어시스트를 선택하세요</source>
        <translation>フォーカスアシストを選択してください</translation>
    </message>
    <message>
        <source>포트 사용 권한이 설정되었습니다. 이제 설정을 변경할 수 있습니다</source>
        <translation>ポートの権限を設定しました。これで設定を変更できます</translation>
    </message>
    <message>
        <source>포트 사용 권한이 설정되었습니다. 장치값을 다시 불러옵니다…</source>
        <translation>ポートの権限を設定しました。デバイス値を再読み込みします…</translation>
    </message>
    <message>
        <source>현재 채널을 확인할 수 없어 변경할 수 없습니다</source>
        <translation>現在のチャンネルを確認できないため変更できません</translation>
    </message>
</context>
<context>
    <name>mavo::app::WifiConnectService</name>
    <message>
        <source>Wi-Fi 네트워크를 검색하는 중…</source>
        <translation>Wi-Fiネットワークを検索しています…</translation>
    </message>
    <message>
        <source>NOLT_로 시작하는 카메라 Wi-Fi를 선택한 뒤 연결하세요.</source>
        <translation>NOLT_で始まるカメラWi-Fiを選択して接続してください。</translation>
    </message>
    <message>
        <source>카메라 Wi-Fi는 NOLT_로 시작합니다. 목록에 없으면 카메라 전원과 PC 위치 서비스를 확인한 뒤 다시 검색하세요.</source>
        <translation>カメラの Wi-Fi 名は NOLT_ で始まります。一覧にない場合は、カメラの電源と PC の位置情報サービスを確認してから、もう一度検索してください。</translation>
    </message>
    <message>
        <source>Wi-Fi에 연결하는 중…</source>
        <translation>Wi-Fiに接続しています…</translation>
    </message>
    <message>
        <source>이 앱에서는 NOLT_로 시작하는 카메라 Wi-Fi만 연결할 수 있습니다.</source>
        <translation>このアプリではNOLT_で始まるカメラWi-Fiのみ接続できます。</translation>
    </message>
    <message>
        <source>Wi-Fi 연결에 실패했습니다.</source>
        <translation>Wi-Fi接続に失敗しました。</translation>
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
        <translation>Wi-Fi制御を使用できません。</translation>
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
        <translation>プレビューが実行されていません</translation>
    </message>
    <message>
        <source>이미 녹화 중입니다</source>
        <translation>すでに録画中です</translation>
    </message>
    <message>
        <source>알 수 없는 소스 유형</source>
        <translation>不明なソースの種類</translation>
    </message>
    <message>
        <source>녹화 구성요소 누락: %1</source>
        <translation>録画コンポーネントがありません: %1</translation>
    </message>
    <message>
        <source>이전 녹화 종료가 아직 진행 중입니다</source>
        <translation>前の録画の終了処理がまだ進行中です</translation>
    </message>
    <message>
        <source>사용 가능한 H.264 인코더가 없습니다</source>
        <translation>使用できる H.264 エンコーダーがありません</translation>
    </message>
    <message>
        <source>무선 재인코딩에 필요한 raw tee/인코더가 없습니다</source>
        <translation>無線の再エンコードに必要な raw tee/エンコーダーがありません</translation>
    </message>
    <message>
        <source>녹화 소스 tee를 선택할 수 없습니다</source>
        <translation>録画ソースの tee を選択できません</translation>
    </message>
    <message>
        <source>녹화 브랜치 없음</source>
        <translation>録画ブランチがありません</translation>
    </message>
    <message>
        <source>녹화 종료 확인 실패</source>
        <translation>録画の終了を確認できませんでした</translation>
    </message>
    <message>
        <source>녹화 파일 닫기 시간 초과</source>
        <translation>録画ファイルを閉じる処理がタイムアウトしました</translation>
    </message>
    <message>
        <source>녹화 준비 시간이 초과되었습니다</source>
        <translation>録画の準備がタイムアウトしました</translation>
    </message>
    <message>
        <source>%1 → fallback %2 실패: %3</source>
        <translation>%1 → フォールバック %2 失敗: %3</translation>
    </message>
    <message>
        <source>녹화 저장 완료</source>
        <translation>録画を保存しました</translation>
    </message>
    <message>
        <source>연결 해제 — 녹화 종료</source>
        <translation>接続解除 — 録画を終了しました</translation>
    </message>
    <message>
        <source>녹화 파일 저장 실패</source>
        <translation>録画ファイルの保存に失敗しました</translation>
    </message>
    <message>
        <source>연결 해제 — 녹화 저장 실패</source>
        <translation>接続解除 — 録画を保存できませんでした</translation>
    </message>
    <message>
        <source>녹화 파일이 비어 있습니다</source>
        <translation>録画ファイルが空です</translation>
    </message>
    <message>
        <source>녹화 종료 확인 시간 초과</source>
        <translation>録画の終了確認がタイムアウトしました</translation>
    </message>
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
    <message>
        <source>녹화 파일 동기화 실패: %1</source>
        <translation>録画ファイルをストレージに同期できませんでした: %1</translation>
    </message>
</context>
</TS>
