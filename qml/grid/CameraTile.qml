import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import MAVOCameraManager

// One camera of the live grid: a 16:9 picture centred between a top band
// (recording badge, unassign button) and a bottom band (name chip, action
// buttons). It reads no service; the host feeds plain values and handles
// the signals.
Item {
    id: tile

    property string cameraId: ""
    property string cameraName: ""
    property string cameraType: "wired"
    property string cameraStatus: "connecting"
    property bool registryOnline: false
    property string registeredCameraId: ""
    property bool fullscreenView: false
    property bool fullscreenEnabled: true
    property bool compactConnecting: false
    property bool digitalZoomEnabled: fullscreenView
    property real viewScale: 1.0
    property real panX: 0
    property real panY: 0
    property bool recording: false
    property bool recordingPending: false
    property string recordingStatus: "idle"
    property real recordingStartedAtMs: 0
    property int tick: 0
    property int recordingElapsedTick: 0
    property bool selected: false
    property bool settingsHighlighted: false
    property bool settingsEnabled: true
    property bool settingsOpen: false

    signal clicked()
    signal zoomRequested()
    signal closeRequested()
    signal recordToggled()
    signal settingsRequested()
    signal wifiReconnectRequested(string registeredCameraId)
    signal viewScaleStepRequested(real delta)

    readonly property bool isStreaming: cameraStatus === "streaming"
    readonly property bool isError: cameraStatus === "error"
    readonly property bool showConnectionFailure: isError
    readonly property bool showWirelessWifiCta: showConnectionFailure && cameraType === "wireless"
                                                && registeredCameraId !== ""
    readonly property bool wifiReconnectActionEnabled: registeredCameraId !== ""
    readonly property string effectiveStatus: {
        if (cameraType === "wireless")
            return registryOnline ? "online" : "error"
        if (cameraStatus === "streaming")
            return "streaming"
        if (cameraStatus === "error")
            return "error"
        return registryOnline ? "online" : "error"
    }
    readonly property bool recWarning: recordingStatus === "warning"
    readonly property string recordingElapsedText: {
        tile.recordingElapsedTick
        if (!tile.recording || tile.recordingStartedAtMs <= 0)
            return "00:00"
        const elapsed = Math.max(0, Math.floor((Date.now() - tile.recordingStartedAtMs) / 1000))
        const h = Math.floor(elapsed / 3600)
        const m = Math.floor((elapsed % 3600) / 60)
        const s = elapsed % 60
        const two = function(n) { return n < 10 ? "0" + n : String(n) }
        return h > 0 ? h + ":" + two(m) + ":" + two(s) : two(m) + ":" + two(s)
    }
    readonly property bool recordEnabled: isStreaming && !recordingPending
    readonly property bool settingsActionEnabled: settingsEnabled && isStreaming
    readonly property bool unassignEnabled: !recording && !recordingPending
    readonly property bool fullscreenActionEnabled: fullscreenView ? true : (fullscreenEnabled && isStreaming)

    readonly property real cellAspect: 16 / 9
    readonly property real topBandHeight: Theme.tileBandTop
    readonly property real bottomBandHeight: Theme.bottomControlRowHeight
    readonly property real videoGap: Theme.spacingSm
    readonly property real tileFabSize: Theme.tileFabSize
    readonly property real chipHeight: Theme.tileChipHeight
    readonly property real bottomEdgeMargin: Theme.bottomControlInset
    readonly property real effectiveViewScale: Math.max(Theme.cameraViewZoomMin,
                                                        Math.min(Theme.cameraViewZoomMax, viewScale))
    readonly property bool panEnabled: digitalZoomEnabled && isStreaming && effectiveViewScale > 1.0
    readonly property real reservedTop: Theme.spacingSm + topBandHeight + videoGap
    readonly property real reservedBottom: bottomEdgeMargin + bottomBandHeight + videoGap
    readonly property real availW: width
    readonly property real availH: Math.max(0, height - reservedTop - reservedBottom)
    readonly property real videoW: Math.min(availW, availH * cellAspect)
    readonly property real videoH: cellAspect > 0 ? videoW / cellAspect : 0

    function resetPan() {
        tile.panX = 0
        tile.panY = 0
    }

    function clampPan() {
        if (tile.effectiveViewScale <= 1.0) {
            tile.resetPan()
            return
        }
        const maxX = (tile.effectiveViewScale - 1) * videoArea.width / 2
        const maxY = (tile.effectiveViewScale - 1) * videoArea.height / 2
        tile.panX = Math.max(-maxX, Math.min(maxX, tile.panX))
        tile.panY = Math.max(-maxY, Math.min(maxY, tile.panY))
    }

    onFullscreenViewChanged: resetPan()
    onVisibleChanged: if (fullscreenView || digitalZoomEnabled) resetPan()
    onCameraIdChanged: if (fullscreenView || digitalZoomEnabled) resetPan()
    onEffectiveViewScaleChanged: clampPan()

    Timer {
        objectName: "recordingClock"
        interval: 1000
        repeat: true
        triggeredOnStart: false
        running: tile.recording && tile.recordingStartedAtMs > 0
        onTriggered: tile.recordingElapsedTick += 1
    }

    Item {
        id: videoArea
        objectName: "videoArea"
        width: tile.videoW
        height: tile.videoH
        x: Math.round((tile.width - width) / 2)
        y: Math.round(tile.reservedTop + (tile.availH - height) / 2)
        z: tile.settingsOpen && tile.isStreaming ? 51 : 0
        clip: true

        onWidthChanged: tile.clampPan()
        onHeightChanged: tile.clampPan()

        Rectangle {
            objectName: "videoBackground"
            anchors.fill: parent
            radius: 0
            color: Theme.surfaceSunken
        }

        Image {
            id: videoImage
            objectName: "videoImage"
            anchors.fill: parent
            visible: tile.isStreaming
            source: tile.isStreaming && tile.cameraId !== ""
                    ? "image://preview/" + tile.cameraId + "?" + tile.tick : ""
            fillMode: Image.PreserveAspectCrop
            cache: false
            asynchronous: false
            smooth: true
            transform: [
                Scale {
                    origin.x: videoImage.width / 2
                    origin.y: videoImage.height / 2
                    xScale: tile.effectiveViewScale
                    yScale: tile.effectiveViewScale
                },
                Translate {
                    x: tile.panX
                    y: tile.panY
                }
            ]
        }

        ColumnLayout {
            id: connectionStatusColumn
            objectName: "connectionStatusColumn"
            anchors.centerIn: parent
            spacing: Theme.spacingSm
            z: 3
            visible: !tile.isStreaming

            readonly property real textMaxWidth: Math.max(0, videoArea.width - 2 * Theme.spacingMd)

            Item {
                id: connectionStatusSpinner
                objectName: "connectionStatusSpinner"
                visible: !tile.showConnectionFailure
                implicitWidth: 40
                implicitHeight: 40
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.alignment: Qt.AlignHCenter

                Canvas {
                    id: connectionStatusSpinnerCanvas
                    objectName: "connectionStatusSpinnerCanvas"
                    anchors.fill: parent
                    antialiasing: true
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const cx = width / 2
                        const cy = height / 2
                        const r = Math.min(width, height) / 2 - 3
                        ctx.lineWidth = 3
                        ctx.lineCap = "round"
                        ctx.strokeStyle = Theme.surfaceRaised
                        ctx.beginPath()
                        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
                        ctx.stroke()
                        const gradient = ctx.createLinearGradient(0, 0, width, height)
                        gradient.addColorStop(0.0, "#FFFFFF")
                        gradient.addColorStop(0.55, "#FFFFFF")
                        gradient.addColorStop(1.0, Qt.rgba(1, 1, 1, 0.15))
                        ctx.strokeStyle = gradient
                        ctx.beginPath()
                        ctx.arc(cx, cy, r, -Math.PI / 2, 1.15 * Math.PI)
                        ctx.stroke()
                    }
                    Component.onCompleted: requestPaint()
                }

                RotationAnimator {
                    objectName: "connectionStatusSpinnerAnimator"
                    target: connectionStatusSpinner
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: connectionStatusSpinner.visible
                    onRunningChanged: if (!running) connectionStatusSpinner.rotation = 0
                }
            }

            Label {
                id: connectionStatusLabel
                objectName: "connectionStatusLabel"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: connectionStatusColumn.textMaxWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: tile.showConnectionFailure ? qsTr("연결 실패") : qsTr("연결 중…")
                color: tile.showConnectionFailure ? Theme.dangerText : Theme.textSecondary
                font.pixelSize: Theme.fontSizeBody
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Label {
                id: wirelessWifiHintLabel
                objectName: "wirelessWifiHintLabel"
                visible: tile.showWirelessWifiCta
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: connectionStatusColumn.textMaxWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Button {
                id: wirelessWifiReconnectButton
                objectName: "wirelessWifiReconnectButton"
                visible: tile.showWirelessWifiCta
                enabled: tile.wifiReconnectActionEnabled
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: connectionStatusColumn.textMaxWidth
                text: qsTr("카메라 Wi-Fi에 연결")
                font.pixelSize: Theme.fontSizeCaption
                font.bold: true
                Accessible.role: Accessible.Button
                Accessible.name: text

                onClicked: {
                    if (tile.wifiReconnectActionEnabled)
                        tile.wifiReconnectRequested(tile.registeredCameraId)
                }

                HoverHandler {
                    objectName: "wirelessWifiReconnectHover"
                    cursorShape: Qt.PointingHandCursor
                }

                contentItem: Label {
                    objectName: "wirelessWifiReconnectLabel"
                    text: wirelessWifiReconnectButton.text
                    font: wirelessWifiReconnectButton.font
                    color: Theme.textOnPrimary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }

                background: Rectangle {
                    objectName: "wirelessWifiReconnectBackground"
                    implicitHeight: 32
                    radius: Theme.radiusMd
                    border.width: 1
                    border.color: Theme.primary
                    color: wirelessWifiReconnectButton.pressed ? Theme.controlPressed
                         : wirelessWifiReconnectButton.hovered ? Theme.primaryHover
                         : Theme.primary
                }
            }
        }

        WheelHandler {
            id: wheelHandler
            objectName: "videoWheel"
            enabled: tile.digitalZoomEnabled && tile.isStreaming
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: function(event) {
                const step = Theme.cameraViewZoomStep
                const delta = event.angleDelta.y > 0 ? step : (event.angleDelta.y < 0 ? -step : 0)
                if (delta === 0) {
                    event.accepted = false
                    return
                }
                tile.viewScaleStepRequested(delta)
                event.accepted = true
            }
        }

        DragHandler {
            id: panDrag
            objectName: "panDrag"
            target: null
            enabled: tile.panEnabled

            property real startPanX: 0
            property real startPanY: 0

            onActiveChanged: {
                if (active) {
                    startPanX = tile.panX
                    startPanY = tile.panY
                }
            }
            onTranslationChanged: {
                if (!active)
                    return
                tile.panX = startPanX + translation.x
                tile.panY = startPanY + translation.y
                tile.clampPan()
            }
        }

        HoverHandler {
            objectName: "panHover"
            enabled: tile.panEnabled
            cursorShape: panDrag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        }

        TapHandler {
            objectName: "videoTap"
            enabled: !tile.compactConnecting && !tile.showWirelessWifiCta
            onTapped: tile.clicked()
            onDoubleTapped: {
                if (tile.fullscreenActionEnabled)
                    tile.zoomRequested()
            }
        }
    }

    Item {
        id: topBand
        objectName: "topBand"
        z: 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingSm
        height: tile.topBandHeight

        Rectangle {
            objectName: "recordingBadge"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.recording || tile.recWarning
            width: recordingRow.implicitWidth + 2 * Theme.spacingSm
            height: tile.chipHeight
            radius: tile.chipHeight / 2
            color: Theme.overlayScrimHeavy
            border.width: 1
            border.color: Theme.borderFrosted

            RowLayout {
                id: recordingRow
                objectName: "recordingRow"
                anchors.centerIn: parent
                spacing: Theme.spacingXs

                Rectangle {
                    id: recordingDot
                    objectName: "recordingDot"
                    implicitWidth: 10
                    implicitHeight: 10
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    radius: 5
                    color: Theme.danger

                    SequentialAnimation {
                        objectName: "recordingDotBlink"
                        running: tile.recording
                        loops: Animation.Infinite
                        NumberAnimation {
                            target: recordingDot
                            property: "opacity"
                            from: 1.0
                            to: 0.25
                            duration: 500
                            easing.type: Easing.Linear
                        }
                        NumberAnimation {
                            target: recordingDot
                            property: "opacity"
                            from: 0.25
                            to: 1.0
                            duration: 500
                            easing.type: Easing.Linear
                        }
                    }
                }

                Label {
                    objectName: "recordingLabel"
                    text: tile.recWarning ? qsTr("REC 경고") : qsTr("REC %1").arg(tile.recordingElapsedText)
                    color: tile.recWarning ? Theme.warningText : Theme.dangerMuted
                    // A face of fixed pitch keeps the ticking time from
                    // jittering; a text none of them can draw whole, such as
                    // the Korean or Japanese warning, takes the font a label
                    // inherits here, the interface language's.
                    font: AppFonts.fontForText(text, ["Consolas", "Cascadia Mono", "monospace"],
                                               inheritedFont.font, Theme.fontSizeCaption, Font.Bold)
                }

                // Never shown: it only carries the font the window lends its labels.
                Label {
                    id: inheritedFont
                    visible: false
                }
            }
        }
    }

    Rectangle {
        id: closeButton
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingSm
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingSm
        visible: !tile.fullscreenView
        z: 5
        width: tile.chipHeight
        height: tile.chipHeight
        radius: Theme.radiusMd
        opacity: tile.unassignEnabled ? 1.0 : 0.45
        color: tile.unassignEnabled && closeHover.hovered ? Theme.danger : Theme.overlayScrimHeavy
        border.width: 1
        border.color: Theme.borderFrosted

        Accessible.role: Accessible.Button
        Accessible.name: qsTr("슬롯에서 제거")
        Accessible.onPressAction: if (tile.unassignEnabled) tile.closeRequested()

        ToolTip.visible: closeHover.hovered
        ToolTip.delay: 500
        ToolTip.text: qsTr("슬롯에서 제거")

        Image {
            objectName: "closeIcon"
            anchors.centerIn: parent
            width: 18
            height: 18
            source: "qrc:/icons/trash.svg"
            sourceSize.width: 36
            sourceSize.height: 36
            fillMode: Image.PreserveAspectFit
            opacity: tile.unassignEnabled ? 1.0 : 0.7
        }

        HoverHandler {
            id: closeHover
            objectName: "closeHover"
            cursorShape: tile.unassignEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        }

        TapHandler {
            objectName: "closeTap"
            enabled: tile.unassignEnabled
            onTapped: tile.closeRequested()
        }
    }

    Item {
        id: bottomBand
        objectName: "bottomBand"
        z: 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: tile.bottomEdgeMargin
        height: tile.bottomBandHeight

        Rectangle {
            id: onlineStatusChip
            objectName: "onlineStatusChip"

            readonly property string onlineTypeLabel: tile.cameraType === "wireless" ? qsTr("무선") : qsTr("유선")
            readonly property real maxNameWidth: nameWidthProbe.implicitWidth
            readonly property real chromeWidth: 2 * Theme.spacingSm + onlineStatusDot.width + 2 * Theme.spacingXs + 24
            readonly property real maxChipWidth: chromeWidth + maxNameWidth
            readonly property real availableWidth: Math.max(0, bottomBand.width - Theme.spacingSm
                                                            - (tileFabRow.visible ? tileFabRow.width + Theme.spacingSm : 0))

            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            height: tile.chipHeight
            radius: tile.chipHeight / 2
            width: Math.min(chipRow.implicitWidth + 2 * Theme.spacingSm, maxChipWidth, availableWidth)
            color: Theme.overlayScrimHeavy
            border.width: 1
            border.color: Theme.borderFrosted
            clip: false

            Accessible.role: Accessible.StaticText
            Accessible.name: onlineTypeLabel

            ToolTip.visible: onlineStatusChipHover.hovered && onlineNameLabel.truncated
            ToolTip.delay: 500
            ToolTip.text: tile.cameraName

            HoverHandler {
                id: onlineStatusChipHover
                objectName: "onlineStatusChipHover"
            }

            Label {
                id: nameWidthProbe
                objectName: "nameWidthProbe"
                visible: false
                text: "가가가가가가가가가가"
                font: AppFonts.fontForOutsideText(text, inheritedFont.font, Theme.fontSizeCaption, Font.Bold)
            }

            RowLayout {
                id: chipRow
                objectName: "chipRow"
                anchors.centerIn: parent
                spacing: Theme.spacingXs

                Rectangle {
                    id: onlineStatusDot
                    objectName: "onlineStatusDot"
                    width: 10
                    height: 10
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    radius: 5
                    color: Theme.cameraStatusIndicatorColor(tile.effectiveStatus)
                }

                Label {
                    id: onlineNameLabel
                    objectName: "onlineNameLabel"
                    text: tile.cameraName
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font: AppFonts.fontForOutsideText(text, inheritedFont.font, Theme.fontSizeCaption, Font.Bold)
                    elide: Text.ElideRight
                    Layout.maximumWidth: Math.max(0, Math.min(onlineStatusChip.maxNameWidth,
                                                              onlineStatusChip.availableWidth - onlineStatusChip.chromeWidth))
                }

                ConnectionTypeBadge {
                    objectName: "onlineTypeBadge"
                    connectionType: tile.cameraType
                    badgeSize: 24
                    iconSize: 12
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                }
            }
        }

        Row {
            id: tileFabRow
            objectName: "tileFabRow"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingSm
            visible: tile.cameraId !== ""
            layoutDirection: Qt.RightToLeft

            TileActionButton {
                id: recordButton
                objectName: "recordButton"
                handlerName: "record"
                size: tile.tileFabSize
                actionEnabled: tile.recordEnabled
                color: tile.recording
                       ? (pressed ? Theme.dangerText : hovered ? "#C93A3F" : Theme.danger)
                       : (pressed ? "#5C2022" : hovered ? "#4A1819" : Theme.overlayVideo)
                border.color: tile.recording
                              ? Theme.dangerMuted
                              : (pressed ? Theme.dangerText : hovered ? Theme.dangerMuted : Theme.danger)
                Accessible.name: tile.recording ? qsTr("녹화 중지") : qsTr("녹화 시작")
                onActivated: tile.recordToggled()

                Rectangle {
                    objectName: "recordGlyph"
                    anchors.centerIn: parent
                    width: tile.recording ? 12 : 14
                    height: width
                    radius: tile.recording ? 2 : 7
                    color: tile.recording ? Theme.textPrimary
                         : recordButton.pressed ? Theme.dangerText
                         : recordButton.hovered ? Theme.dangerMuted
                         : Theme.danger
                }
            }

            TileActionButton {
                id: settingsButton
                objectName: "settingsButton"
                handlerName: "settings"
                size: tile.tileFabSize
                actionEnabled: tile.settingsActionEnabled
                Accessible.name: qsTr("카메라 설정 열기")
                onActivated: tile.settingsRequested()

                Image {
                    objectName: "settingsIcon"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "qrc:/icons/setting.svg"
                    sourceSize.width: 40
                    sourceSize.height: 40
                    fillMode: Image.PreserveAspectFit
                }
            }

            TileActionButton {
                id: fullscreenButton
                objectName: "fullscreenButton"
                readonly property string tipText: tile.fullscreenView ? qsTr("전체화면 해제")
                                                : tile.fullscreenEnabled ? qsTr("전체화면")
                                                : qsTr("2분할에서만 전체화면을 사용할 수 있습니다")
                handlerName: "fullscreen"
                size: tile.tileFabSize
                actionEnabled: tile.fullscreenActionEnabled
                hoverWhenDisabled: true
                Accessible.name: tile.fullscreenView ? qsTr("전체화면 해제") : qsTr("전체화면")
                onActivated: tile.zoomRequested()

                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: tipText

                Image {
                    objectName: "fullscreenIcon"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: tile.fullscreenView ? "qrc:/icons/fullscreen-exit.svg" : "qrc:/icons/fullscreen.svg"
                    sourceSize.width: 40
                    sourceSize.height: 40
                    fillMode: Image.PreserveAspectFit
                    opacity: tile.fullscreenActionEnabled ? 1.0 : 0.7
                }
            }
        }
    }

    Rectangle {
        id: settingsTileDim
        objectName: "settingsTileDim"
        anchors.fill: parent
        z: 50
        visible: tile.settingsOpen
        color: Theme.overlayScrim
    }
}
