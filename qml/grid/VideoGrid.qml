import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// The live preview area: one or two slot cells after the slot layout, each a
// camera tile or a placeholder with a camera picker, one camera over the
// whole area for the layout zoom, the digital zoom row and the dual layout's
// gutter buttons. It changes the services only by swapping the slots and by
// clearing the layout zoom; everything else leaves as a signal.
Item {
    id: grid
    objectName: "videoGrid"
    anchors.fill: parent

    property var activeCameras: []
    property var slotModel: []
    property int layoutMode: 1
    property string zoomedCameraId: ""
    property string selectedCameraId: ""
    property string settingsTargetCameraId: ""
    property string settingsTargetSlotId: ""
    property bool settingsOpen: false
    property var frameTicks: ({})
    property real zoomScale: Theme.cameraViewZoomMin
    property int i18nRev: 0

    signal tileClicked(string cameraId)
    signal tileZoom(string cameraId)
    signal tileClose(string slotId)
    signal tileRecord(string cameraId)
    signal tileSettings(string cameraId, string slotId)
    signal tileWifiReconnect(string registeredCameraId)
    signal assignRequested(string slotId, string registeredCameraId)
    signal clearSlotRequested(string slotId)
    signal bulkRecordToggled()

    readonly property var zoomCam: zoomedCameraId !== "" ? camById(zoomedCameraId) : null
    readonly property bool zoomActive: zoomCam !== null
    readonly property real slotOuterMarginH: Theme.bottomControlInset
    readonly property real slotOuterMarginV: Theme.bottomControlInset
    readonly property real cellSpacing: !zoomActive && layoutMode >= 2 ? 8 : 0
    readonly property int cols: zoomActive || layoutMode <= 1 ? 1 : 2
    readonly property int rows: 1

    readonly property int dualAssignedCount: {
        if (layoutMode < 2 || zoomActive || !slotModel)
            return 0
        let n = 0
        for (let i = 0; i < slotModel.length; ++i) {
            const row = slotModel[i]
            if (row && row.registeredCameraId)
                ++n
        }
        return n
    }
    readonly property bool dualSwapVisible: layoutMode >= 2 && !zoomActive && dualAssignedCount >= 1
    readonly property bool dualBulkRecordVisible: layoutMode >= 2 && !zoomActive && !!slotModel
                                                  && slotModel.length >= 2 && dualAssignedCount >= slotModel.length

    readonly property string singleSlotCameraKey: {
        if (layoutMode >= 2 || !slotModel || slotModel.length === 0)
            return ""
        const first = slotModel[0]
        return first && first.registeredCameraId ? String(first.registeredCameraId) : ""
    }
    readonly property bool singleSlotZoomReady: layoutMode <= 1 && !zoomActive && singleSlotCameraKey !== ""
    readonly property int zoomControlWidth: Math.max(Theme.tileFabSize,
                                                     Math.ceil(zoomLabelMetrics.advanceWidth("200%")) + 2 * Theme.spacingSm)

    onZoomedCameraIdChanged: resetZoom()
    onLayoutModeChanged: resetZoom()
    onSingleSlotCameraKeyChanged: resetZoom()

    FontMetrics {
        id: zoomLabelMetrics
        font.bold: true
        font.pixelSize: Theme.fontSizeCaption
    }

    // ---- calls into the camera manager ----
    // Without a manager in the context every query reads as "no".
    function cameraQuery(name, arg, fallback) {
        if (typeof camera === "undefined" || !camera)
            return fallback
        return arg === undefined ? camera[name]() : camera[name](arg)
    }

    // What the camera manager shows for the slots and the registered
    // cameras; null without a manager in the context.
    readonly property var tileStatuses: typeof camera !== "undefined" && camera ? camera.tileStatuses : null

    // The registered camera's device or link.
    function registryLinkOk(regId) {
        return !!regId && !!grid.tileStatuses && grid.tileStatuses.registeredCameraLinks[regId] === true
    }

    // ---- slot model and lookups ----
    // The slots' cells are made again (a language switch, a registry or
    // layout change): a slot that keeps its camera keeps the pan of its
    // zoomed view, as the view keeps the grid's zoom.
    function refreshSlots() {
        const pans = grid.slotPans()
        grid.slotModel = (typeof layout !== "undefined" && layout) ? layout.enrichedSlots() : []
        grid.restoreSlotPans(pans)
    }

    function camById(id) {
        return CameraRows.byId(grid.activeCameras, id)
    }

    function camByRegisteredId(regId) {
        return CameraRows.byRegisteredId(grid.activeCameras, regId)
    }

    // By registration first: the registry's preview id can still be the
    // pending one while the live row already carries the device's id.
    function liveCamForSlot(slotData) {
        if (!slotData || !slotData.registeredCameraId)
            return null
        const byReg = camByRegisteredId(slotData.registeredCameraId)
        if (byReg)
            return byReg
        return slotData.previewCameraId ? camById(slotData.previewCameraId) : null
    }

    function cameraLabel(c) {
        return CameraRows.shownName(c, typeof registry !== "undefined" ? registry : null)
    }

    function slotConnectionType(slotData) {
        return slotData && grid.tileStatuses
               ? String(grid.tileStatuses.slotConnectionTypes[slotData.slotId] || "wired") : "wired"
    }

    function slotConnectionStatus(slotData) {
        return slotData && slotData.registeredCameraId && grid.tileStatuses
               ? String(grid.tileStatuses.slotStatuses[slotData.slotId] || "error") : "error"
    }

    function slotEffectiveConnectionStatus(slotData) {
        return slotConnectionStatus(slotData)
    }

    function pickerModel(slotId) {
        const elsewhere = {}
        const slots = grid.slotModel || []
        for (let i = 0; i < slots.length; ++i) {
            const s = slots[i]
            if (s && s.slotId !== slotId && s.registeredCameraId)
                elsewhere[s.registeredCameraId] = true
        }
        const rows = [{ registeredCameraId: "", displayName: qsTr("(비어 있음)") }]
        const cams = (typeof registry !== "undefined" && registry) ? registry.cameras : []
        for (let j = 0; j < cams.length; ++j) {
            const rec = cams[j]
            if (!rec || elsewhere[rec.registeredCameraId])
                continue
            const row = {}
            for (const key in rec)
                row[key] = rec[key]
            const label = cameraLabel(rec)
            if (rec.nameDuplicated) {
                const typeWord = rec.type === "wireless" ? qsTr("무선") : qsTr("유선")
                row.displayName = label + " · " + typeWord + " · " + (rec.shortId ? rec.shortId : "")
            } else {
                row.displayName = label
            }
            rows.push(row)
        }
        return rows
    }

    // The pans of the slots' tiles, by slot, with the camera each shows.
    function slotPans() {
        const pans = []
        for (let i = 0; i < slotRepeater.count; ++i) {
            const slotCell = slotRepeater.itemAt(i)
            if (slotCell && (slotCell.tile.panX !== 0 || slotCell.tile.panY !== 0))
                pans.push({ slotId: slotCell.slotId, cameraId: slotCell.tile.cameraId,
                            x: slotCell.tile.panX, y: slotCell.tile.panY })
        }
        return pans
    }

    function restoreSlotPans(pans) {
        for (let i = 0; i < slotRepeater.count; ++i) {
            const slotCell = slotRepeater.itemAt(i)
            const kept = slotCell ? pans.find(p => p.slotId === slotCell.slotId
                                                   && p.cameraId === slotCell.tile.cameraId) : undefined
            if (kept && slotCell.tile.panEnabled) {
                slotCell.tile.panX = kept.x
                slotCell.tile.panY = kept.y
                slotCell.tile.clampPan()
            }
        }
    }

    function changeZoom(delta) {
        grid.zoomScale = Math.max(Theme.cameraViewZoomMin, Math.min(Theme.cameraViewZoomMax, grid.zoomScale + delta))
    }

    function resetZoom() {
        grid.zoomScale = Theme.cameraViewZoomMin
    }

    function zoomScaleLabel(scale) {
        return Math.round(scale * 100) + "%"
    }

    function tickFor(cameraId) {
        if (!cameraId || !grid.frameTicks)
            return 0
        const t = grid.frameTicks[cameraId]
        return t ? t : 0
    }

    Component.onCompleted: refreshSlots()

    Connections {
        target: typeof layout !== "undefined" ? layout : null
        ignoreUnknownSignals: true
        function onLayoutChanged() { grid.refreshSlots() }
        function onAssignmentsChanged() { grid.refreshSlots() }
    }

    Connections {
        target: typeof registry !== "undefined" ? registry : null
        ignoreUnknownSignals: true
        function onCamerasChanged() { grid.refreshSlots() }
    }

    Connections {
        target: typeof settingsStore !== "undefined" ? settingsStore : null
        ignoreUnknownSignals: true
        function onLanguageChanged() {
            grid.i18nRev += 1
            grid.refreshSlots()
        }
    }

    Rectangle {
        objectName: "gridRootDim"
        anchors.fill: parent
        z: -1
        visible: grid.settingsOpen
        color: Theme.overlayScrim
    }

    Item {
        id: gridWrap
        objectName: "gridWrap"
        anchors.fill: parent
        anchors.leftMargin: grid.slotOuterMarginH
        anchors.rightMargin: grid.slotOuterMarginH
        anchors.topMargin: grid.slotOuterMarginV
        anchors.bottomMargin: grid.slotOuterMarginV

        readonly property real areaW: width
        readonly property real areaH: height
        readonly property real gutter: grid.cellSpacing
        readonly property real cellW: grid.cols > 0 ? Math.max(0, (areaW - (grid.cols - 1) * gutter) / grid.cols) : 0
        readonly property real cellH: Math.max(0, areaH)
        readonly property real gutterButtonSize: 32
        readonly property real gutterButtonGap: Theme.spacingSm

        Rectangle {
            objectName: "gridAreaDim"
            anchors.fill: parent
            z: -1
            visible: grid.settingsOpen
            color: Theme.overlayScrim
        }

        ToolButton {
            id: swapButton
            objectName: "swapButton"
            visible: grid.dualSwapVisible
            width: gridWrap.gutterButtonSize
            height: gridWrap.gutterButtonSize
            x: gridWrap.cellW + gridWrap.gutter / 2 - width / 2
            y: gridWrap.areaH / 2 - height / 2
            z: 4
            padding: 0
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("슬롯 위치 바꾸기")
            ToolTip.visible: swapHover.hovered
            ToolTip.delay: 400
            ToolTip.text: qsTr("슬롯 위치 바꾸기")
            onClicked: layout.swapSlots()

            HoverHandler {
                id: swapHover
                objectName: "swapHover"
                cursorShape: Qt.PointingHandCursor
            }

            contentItem: Item {
                Image {
                    objectName: "swapIcon"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "qrc:/icons/swap.svg"
                    sourceSize.width: 40
                    sourceSize.height: 40
                    fillMode: Image.PreserveAspectFit
                    opacity: swapButton.down || swapHover.hovered ? 1.0 : 0.85
                }
            }

            background: Rectangle {
                objectName: "swapBackground"
                implicitWidth: gridWrap.gutterButtonSize
                implicitHeight: gridWrap.gutterButtonSize
                radius: Theme.radiusMd
                border.width: 1
                color: swapButton.down ? Theme.controlPressed : swapHover.hovered ? Theme.surfaceRaised : Theme.surface
                border.color: swapHover.hovered ? Theme.border : Theme.borderSubtle
            }

            Rectangle {
                objectName: "swapScrim"
                anchors.fill: parent
                z: 10
                visible: grid.settingsOpen
                color: Theme.overlayScrim
                radius: Theme.radiusMd
            }
        }

        ToolButton {
            id: bulkRecordButton
            objectName: "bulkRecordButton"

            readonly property bool anyRecording: {
                if (typeof camera !== "undefined" && camera)
                    camera.activeCameras
                return grid.cameraQuery("activeRecordingCount", undefined, 0) > 0
            }
            readonly property bool canStart: {
                if (typeof camera !== "undefined" && camera)
                    camera.activeCameras
                return grid.cameraQuery("eligibleRecordingStartCount", undefined, 0) > 0
            }
            readonly property bool canStop: {
                if (typeof camera !== "undefined" && camera)
                    camera.activeCameras
                return !!grid.cameraQuery("canStopRecordingAll", undefined, false)
            }
            readonly property bool actionEnabled: anyRecording ? canStop : canStart

            visible: grid.dualBulkRecordVisible
            enabled: actionEnabled
            width: gridWrap.gutterButtonSize
            height: gridWrap.gutterButtonSize
            x: gridWrap.cellW + gridWrap.gutter / 2 - width / 2
            y: gridWrap.areaH / 2 - height / 2 - height - gridWrap.gutterButtonGap
            z: 4
            padding: 0
            Accessible.role: Accessible.Button
            Accessible.name: anyRecording ? qsTr("전체 녹화 종료") : qsTr("전체 녹화 시작")
            ToolTip.visible: bulkRecordHover.hovered
            ToolTip.delay: 400
            ToolTip.text: anyRecording ? qsTr("녹화 중인 슬롯 전부 종료") : qsTr("녹화 가능한 슬롯 전부 시작")
            onClicked: grid.bulkRecordToggled()

            HoverHandler {
                id: bulkRecordHover
                objectName: "bulkRecordHover"
                enabled: bulkRecordButton.enabled
                cursorShape: bulkRecordButton.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            }

            contentItem: Item {
                Rectangle {
                    objectName: "bulkRecordGlyph"
                    anchors.centerIn: parent
                    width: bulkRecordButton.anyRecording ? 12 : 14
                    height: width
                    radius: bulkRecordButton.anyRecording ? 2 : 7
                    color: !bulkRecordButton.enabled ? Theme.disabled
                         : bulkRecordButton.anyRecording ? Theme.textPrimary
                         : bulkRecordButton.down ? Theme.dangerText
                         : bulkRecordHover.hovered ? Theme.dangerMuted
                         : Theme.danger
                }
            }

            background: Rectangle {
                objectName: "bulkRecordBackground"
                implicitWidth: gridWrap.gutterButtonSize
                implicitHeight: gridWrap.gutterButtonSize
                radius: Theme.radiusMd
                border.width: 1
                opacity: bulkRecordButton.enabled ? 1.0 : 0.55
                color: !bulkRecordButton.enabled ? Theme.surface
                     : bulkRecordButton.down ? Theme.controlPressed
                     : bulkRecordButton.anyRecording ? (bulkRecordHover.hovered ? Theme.dangerMuted : Theme.danger)
                     : bulkRecordHover.hovered ? Theme.surfaceRaised
                     : Theme.surface
                border.color: bulkRecordButton.enabled ? Theme.danger : Theme.borderSubtle
            }

            Rectangle {
                objectName: "bulkRecordScrim"
                anchors.fill: parent
                z: 10
                visible: grid.settingsOpen
                color: Theme.overlayScrim
                radius: Theme.radiusMd
            }
        }

        GridCameraTile {
            id: zoomTile
            objectName: "zoomTile"
            anchors.fill: parent
            z: 0
            visible: grid.zoomActive

            videoGrid: grid
            cam: grid.zoomCam
            settingsSlotId: "zoom"
            settingsEnabledWithoutCamera: true
            cameraId: cam ? String(cam.id) : ""
            cameraType: cam && cam.type ? String(cam.type) : "wired"
            cameraStatus: cam && cam.status ? String(cam.status) : "connecting"
            registryOnline: grid.registryLinkOk(cam && cam.registeredCameraId ? String(cam.registeredCameraId) : "")
            registeredCameraId: cam && cam.registeredCameraId ? String(cam.registeredCameraId) : ""
            fullscreenView: true
            fullscreenEnabled: true
            digitalZoomEnabled: true
            viewScale: grid.zoomScale
            selected: true
            settingsHighlighted: grid.settingsTargetCameraId !== "" && grid.settingsTargetCameraId === cameraId
                                 && (grid.settingsTargetSlotId === "" || grid.settingsTargetSlotId === "zoom")

            onCloseRequested: layout.clearZoom()
        }

        Row {
            id: zoomControls
            objectName: "zoomControls"
            anchors.top: parent.top
            anchors.topMargin: Theme.spacingSm
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.spacingXs
            z: 8
            visible: grid.zoomActive || grid.singleSlotZoomReady

            ZoomStepButton {
                objectName: "zoomOutButton"
                text: "\u2212"
                enabled: grid.zoomScale > Theme.cameraViewZoomMin
                accessibleText: qsTr("화면 축소")
                buttonWidth: grid.zoomControlWidth
                onClicked: grid.changeZoom(-Theme.cameraViewZoomStep)
            }
            ZoomStepButton {
                objectName: "zoomResetButton"
                text: grid.zoomScaleLabel(grid.zoomScale)
                enabled: grid.zoomScale > Theme.cameraViewZoomMin
                accessibleText: qsTr("화면 확대/축소 초기화")
                buttonWidth: grid.zoomControlWidth
                onClicked: grid.resetZoom()
            }
            ZoomStepButton {
                objectName: "zoomInButton"
                text: "+"
                enabled: grid.zoomScale < Theme.cameraViewZoomMax
                accessibleText: qsTr("화면 확대")
                buttonWidth: grid.zoomControlWidth
                onClicked: grid.changeZoom(Theme.cameraViewZoomStep)
            }
        }

        Rectangle {
            objectName: "zoomControlsScrim"
            x: zoomControls.x
            y: zoomControls.y
            width: zoomControls.width
            height: zoomControls.height
            z: 9
            radius: Theme.radiusMd
            color: Theme.overlayScrim
            visible: grid.settingsOpen && zoomControls.visible
        }

        Grid {
            id: slotGrid
            objectName: "slotGrid"
            anchors.fill: parent
            z: 0
            visible: !grid.zoomActive
            // The row count follows from the columns: a fixed one warns in
            // the moment a layout switch has changed the slots but not yet
            // the columns.
            columns: grid.cols
            spacing: gridWrap.gutter

            Repeater {
                id: slotRepeater
                objectName: "slotRepeater"
                model: grid.zoomActive ? [] : grid.slotModel

                delegate: SlotCell {
                    videoGrid: grid
                    width: gridWrap.cellW
                    height: gridWrap.cellH
                }
            }
        }
    }
}
