import QtQuick
import QtQuick.Controls.Basic
import MAVOCameraManager

// One slot of the live grid: the camera tile while the slot's camera is
// live, connecting or a failed wireless camera; otherwise the placeholder
// with the camera picker. The two conditions are exact complements. Its
// texts belong to the grid's catalogue context.
Item {
    id: cell

    required property var modelData
    required property var videoGrid
    readonly property Item tile: slotTile

    readonly property string slotId: modelData && modelData.slotId ? String(modelData.slotId) : ""
    readonly property string regId: modelData && modelData.registeredCameraId ? String(modelData.registeredCameraId) : ""
    readonly property string previewId: modelData && modelData.previewCameraId ? String(modelData.previewCameraId) : ""
    readonly property var liveCam: videoGrid.liveCamForSlot(modelData)
    readonly property bool isEmpty: regId === ""
    readonly property string effectiveStatus: isEmpty ? "error" : videoGrid.slotEffectiveConnectionStatus(modelData)
    readonly property string connectionType: videoGrid.slotConnectionType(modelData)
    readonly property bool isWirelessConnecting: !isEmpty && effectiveStatus === "connecting"
    readonly property bool isWirelessWifiFailure: !isEmpty && connectionType === "wireless" && effectiveStatus === "error"
    readonly property bool isSelected: !!liveCam && liveCam.id === videoGrid.selectedCameraId
    readonly property bool tileVisible: !isEmpty && (!!liveCam || isWirelessConnecting || isWirelessWifiFailure)
    readonly property bool settingsHighlighted: videoGrid.settingsTargetCameraId !== "" && !!liveCam
                                                && liveCam.id === videoGrid.settingsTargetCameraId
                                                && videoGrid.settingsTargetSlotId === slotId

    objectName: "slotCell_" + slotId

    Rectangle {
        objectName: "cellBackground"
        anchors.fill: parent
        radius: 0
        color: cell.isEmpty && !cell.liveCam ? Theme.surface : "transparent"
    }

    Item {
        id: offlineGroup
        objectName: "offlineGroup"
        readonly property real availableWidth: Math.max(0, cell.width - 2 * cell.videoGrid.slotOuterMarginH)
        readonly property real contentImplicitWidth: Math.max(170, offlinePlaceholderLoader.item
                                                              ? offlinePlaceholderLoader.item.connectionHintNeededWidth : 0)
        anchors.centerIn: parent
        width: Math.min(availableWidth, contentImplicitWidth)
        height: offlinePlaceholderLoader.height
        visible: cell.isEmpty || (!cell.liveCam && !cell.isWirelessConnecting && !cell.isWirelessWifiFailure)

        Loader {
            id: offlinePlaceholderLoader
            objectName: "offlinePlaceholderLoader"
            anchors.horizontalCenter: parent.horizontalCenter
            width: offlineGroup.width
            height: item ? item.implicitHeight : 0
            active: offlineGroup.visible
            sourceComponent: offlinePlaceholderComponent
        }
    }

    Component {
        id: offlinePlaceholderComponent

        Column {
            id: offlineGroupContent
            objectName: "offlineGroupContent"
            width: offlineGroup.width
            spacing: Theme.spacingSm

            readonly property bool showFailure: !cell.isEmpty && !cell.liveCam && cell.effectiveStatus === "error"
            readonly property real connectionHintNeededWidth: offlineConnectionHintLabel.visible
                                                              ? offlineConnectionHintLabel.implicitWidth : 0

            EmptySlotIcon {
                objectName: "offlineEmptySlotIcon"
                iconSize: 48
                width: iconSize
                height: iconSize
                anchors.horizontalCenter: parent.horizontalCenter
            }

            Label {
                objectName: "emptySlotTitleLabel"
                visible: cell.isEmpty
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTranslate("VideoGrid", "빈 슬롯")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
            }

            Label {
                objectName: "emptySlotCaptionLabel"
                visible: cell.isEmpty
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTranslate("VideoGrid", "카메라를 배정하세요")
                color: Theme.textMutedOverlay
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
                maximumLineCount: 1
                clip: true
            }

            Label {
                objectName: "offlineFailureLabel"
                visible: offlineGroupContent.showFailure
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTranslate("VideoGrid", "연결 실패")
                color: Theme.dangerText
                font.pixelSize: Theme.fontSizeBody
                font.bold: true
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Label {
                id: offlineConnectionHintLabel
                objectName: "offlineConnectionHintLabel"
                visible: offlineGroupContent.showFailure && cell.connectionType !== "wireless"
                width: Math.min(implicitWidth, parent.width)
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: qsTranslate("VideoGrid", "카메라 연결 상태를 확인하세요")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
                maximumLineCount: 1
                clip: width < implicitWidth
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            CompactComboBox {
                id: slotPicker
                objectName: "slotPicker"
                width: Math.min(170, parent.width)
                anchors.horizontalCenter: parent.horizontalCenter
                textRole: "displayName"
                model: {
                    cell.videoGrid.i18nRev
                    return cell.videoGrid.pickerModel(cell.slotId)
                }

                property bool syncing: false

                function syncIndex() {
                    syncing = true
                    const wanted = cell.regId
                    let index = 0
                    const rows = slotPicker.model || []
                    for (let i = 0; i < rows.length; ++i) {
                        if (rows[i] && rows[i].registeredCameraId === wanted) {
                            index = i
                            break
                        }
                    }
                    slotPicker.currentIndex = index
                    syncing = false
                }

                Component.onCompleted: syncIndex()
                onModelChanged: syncIndex()
                onActivated: function(index) {
                    if (syncing)
                        return
                    const rows = slotPicker.model || []
                    const row = index >= 0 && index < rows.length ? rows[index] : null
                    if (!row)
                        return
                    if (!row.registeredCameraId)
                        cell.videoGrid.clearSlotRequested(cell.slotId)
                    else
                        cell.videoGrid.assignRequested(cell.slotId, row.registeredCameraId)
                }
            }
        }
    }

    GridCameraTile {
        id: slotTile
        objectName: "slotTile"
        anchors.fill: parent
        z: 0
        visible: cell.tileVisible

        readonly property bool dual: cell.videoGrid.layoutMode >= 2

        videoGrid: cell.videoGrid
        cam: cell.liveCam
        settingsSlotId: cell.slotId
        compactConnecting: cell.isWirelessConnecting
        cameraId: cam ? String(cam.id) : cell.previewId
        cameraName: cam ? (cam.name ? String(cam.name) : "")
                        : (cell.modelData && cell.modelData.displayName ? String(cell.modelData.displayName) : "")
        cameraType: cam && cam.type ? String(cam.type) : cell.connectionType
        cameraStatus: cell.effectiveStatus
        registryOnline: cell.videoGrid.registryLinkOk(cell.regId)
        registeredCameraId: cell.regId
        fullscreenEnabled: dual
        digitalZoomEnabled: !dual
        viewScale: dual ? Theme.cameraViewZoomMin : cell.videoGrid.zoomScale
        selected: cell.isSelected
        settingsHighlighted: cell.settingsHighlighted

        onCloseRequested: cell.videoGrid.tileClose(cell.slotId)
    }

    Rectangle {
        objectName: "cellDim"
        anchors.fill: parent
        z: 25
        visible: cell.videoGrid.settingsOpen && !cell.tileVisible
        color: Theme.overlayScrim
    }

    Rectangle {
        objectName: "cellBorder"
        anchors.fill: parent
        z: 20
        visible: cell.videoGrid.layoutMode >= 2
        color: "transparent"
        border.width: 2
        border.color: Theme.slotBorder
        radius: 0
    }
}
