import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import MAVOCameraManager

// One camera of the live grid: a 16:9 picture centred between a top band
// (recording badge, unassign button) and a bottom band (name chip, action
// buttons). The host feeds plain values and handles the signals; of the
// services it asks only the camera manager's rule for its status dot.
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
    // The camera manager's rule; without a manager the dot shows the failure.
    readonly property string effectiveStatus: typeof camera !== "undefined" && camera
                                              ? camera.tileStatuses.statusDot(cameraType, cameraStatus, registryOnline)
                                              : "error"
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

        TileConnectionStatus {
            anchors.centerIn: parent
            z: 3
            visible: !tile.isStreaming
            failed: tile.showConnectionFailure
            wifiReconnectShown: tile.showWirelessWifiCta
            wifiReconnectEnabled: tile.wifiReconnectActionEnabled
            textMaxWidth: Math.max(0, videoArea.width - 2 * Theme.spacingMd)
            onWifiReconnectRequested: tile.wifiReconnectRequested(tile.registeredCameraId)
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

        TileRecordingBadge {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            recording: tile.recording
            warning: tile.recWarning
            elapsedText: tile.recordingElapsedText
            chipHeight: tile.chipHeight
            labelFont: inheritedFont.font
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

        TileNameChip {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingSm
            anchors.verticalCenter: parent.verticalCenter
            cameraName: tile.cameraName
            cameraType: tile.cameraType
            status: tile.effectiveStatus
            chipHeight: tile.chipHeight
            availableWidth: Math.max(0, bottomBand.width - Theme.spacingSm
                                        - (tileFabRow.visible ? tileFabRow.width + Theme.spacingSm : 0))
            labelFont: inheritedFont.font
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

    // Never shown: it only carries the font the window lends its labels.
    Label {
        id: inheritedFont
        visible: false
    }
}
