import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// Pairs plugged-in USB devices that no registration holds with the offline
// wired registrations they may belong to, one device per camera, and confirms
// each chosen pair with the camera manager in turn. The opener clears the
// error and the pairs, then opens it (openRequested does both). A camera left
// without a device, or a cancelled dialog, is not re-attached; the device
// stays available for a new registration.
//
// The pair map is never changed in place: it is replaced and pairRev raised,
// and every reader reads pairRev first so that its bindings follow.
ThemedDialog {
    id: dialog

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera
    // The registration wizard the dialog can switch to.
    property var registerWizard: null

    property var pairByRegId: ({})
    property int pairRev: 0
    property string claimError: ""
    property bool claimInProgress: false

    readonly property real reconnectHeaderHeight: 52
    readonly property real reconnectErrorSlotHeight: dialog.claimError !== ""
                                                     ? Theme.spacingSm + 2 * Theme.fontSizeCaption + 8
                                                     : Theme.spacingMd
    readonly property real reconnectBodyHeight: bodyColumn.implicitHeight + Theme.spacingMd
                                                + dialog.reconnectErrorSlotHeight
    readonly property real reconnectFooterHeight: footerBand.footerRow.implicitHeight + 2 * Theme.spacingMd

    readonly property var candidates: dialog.cameraService.wiredReconnectCandidates || []
    readonly property var eligibleCameraModel: {
        const rows = []
        const seen = {}
        const list = dialog.candidates
        for (let i = 0; i < list.length; ++i) {
            const ids = list[i].eligibleRegisteredIds || []
            for (let j = 0; j < ids.length; ++j) {
                const id = String(ids[j])
                if (seen[id])
                    continue
                seen[id] = true
                const record = registry.cameraById(id) || {}
                rows.push({
                    regId: id,
                    displayLabel: dialog.cameraPickerLabel(id, record),
                    serialNumber: dialog.textOf(record.serialNumber)
                })
            }
        }
        return rows
    }
    readonly property int filledPairCount: {
        dialog.pairRev
        let count = 0
        const rows = dialog.eligibleCameraModel
        for (let i = 0; i < rows.length; ++i) {
            if (dialog.pairDeviceId(rows[i].regId) !== "")
                ++count
        }
        return count
    }

    objectName: "wiredReconnectDialog"
    width: 420
    height: reconnectHeaderHeight + reconnectBodyHeight + reconnectFooterHeight

    function textOf(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    function listHas(list, id) {
        const ids = list || []
        for (let i = 0; i < ids.length; ++i) {
            if (String(ids[i]) === id)
                return true
        }
        return false
    }

    // The main page's handling of the manager's request.
    function openRequested() {
        dialog.claimError = ""
        dialog.resetPairSelections()
        dialog.open()
    }

    function cameraPickerLabel(regId, record) {
        const entry = record || {}
        return qsTranslate("Main", "%1 · %2 · S/N %3").arg(registry.displayNameForUiOf(String(regId)))
                .arg(dialog.textOf(entry.cameraModel)).arg(dialog.textOf(entry.serialNumber))
    }

    function deviceDisplayLabel(candidate, comboOrdinal) {
        if (!candidate || candidate.deviceId === undefined)
            return ""
        const ordinal = comboOrdinal > 0 ? comboOrdinal : 1
        const name = dialog.textOf(candidate.deviceLabel).trim()
        if (name === "")
            return qsTranslate("Main", "장치 [%1]").arg(ordinal)
        return qsTranslate("Main", "%1 [%2]").arg(name).arg(ordinal)
    }

    function pairDeviceId(regId) {
        dialog.pairRev
        return dialog.textOf(dialog.pairByRegId[String(regId)])
    }

    function takenByOther(regId, deviceId) {
        const id = dialog.textOf(deviceId)
        if (id === "")
            return false
        dialog.pairRev
        const own = String(regId)
        const map = dialog.pairByRegId
        for (const key in map) {
            if (key !== own && dialog.textOf(map[key]) === id)
                return true
        }
        return false
    }

    function setPair(regId, deviceId) {
        const id = dialog.textOf(deviceId)
        if (id !== "" && dialog.takenByOther(regId, id))
            return false
        const next = Object.assign({}, dialog.pairByRegId)
        if (id === "")
            delete next[String(regId)]
        else
            next[String(regId)] = id
        dialog.pairByRegId = next
        dialog.pairRev += 1
        return true
    }

    function candidateByDeviceId(deviceId) {
        const id = dialog.textOf(deviceId)
        if (id === "")
            return ({})
        const list = dialog.candidates
        for (let i = 0; i < list.length; ++i) {
            if (dialog.textOf(list[i].deviceId) === id)
                return list[i]
        }
        return ({})
    }

    function devicesForCamera(regId) {
        dialog.pairRev
        settingsStore.language
        const rows = [{ displayLabel: qsTranslate("Main", "선택 안 함"), deviceId: "", comboEnabled: true,
                        registeredCameraId: "" }]
        let ordinal = 0
        const id = String(regId)
        const list = dialog.candidates
        for (let i = 0; i < list.length; ++i) {
            const candidate = list[i]
            if (!dialog.listHas(candidate.eligibleRegisteredIds, id))
                continue
            ordinal += 1
            const taken = dialog.takenByOther(id, candidate.deviceId)
            const base = dialog.deviceDisplayLabel(candidate, ordinal)
            rows.push({
                displayLabel: taken ? qsTranslate("Main", "%1 — 사용 중").arg(base) : base,
                deviceId: dialog.textOf(candidate.deviceId),
                comboEnabled: !taken
            })
        }
        return rows
    }

    function comboIndexForCamera(regId) {
        const wanted = dialog.pairDeviceId(regId)
        const devices = dialog.devicesForCamera(regId)
        if (wanted === "")
            return 0
        for (let i = 0; i < devices.length; ++i) {
            if (devices[i].deviceId === wanted)
                return i
        }
        return 0
    }

    function resetPairSelections() {
        dialog.pairByRegId = ({})
        dialog.pairRev += 1
    }

    // A pair holds only while its camera is listed, its device is still a
    // candidate and that candidate may still belong to the camera.
    function prunePairSelections() {
        const next = {}
        const rows = dialog.eligibleCameraModel
        for (let i = 0; i < rows.length; ++i) {
            const id = String(rows[i].regId)
            const d = dialog.textOf(dialog.pairByRegId[id])
            if (d === "")
                continue
            const c = dialog.candidateByDeviceId(d)
            if (!c.deviceId || !dialog.listHas(c.eligibleRegisteredIds, id))
                continue
            next[id] = d
        }
        dialog.pairByRegId = next
        dialog.pairRev += 1
    }

    function rejectDialog() {
        dialog.reject()
    }

    function openRegisterWizardInstead() {
        dialog.cameraService.suspendWiredReconnectAutoPrompt()
        dialog.rejectDialog()
        Qt.callLater(function() {
            if (dialog.registerWizard)
                dialog.registerWizard.open()
        })
    }

    function acceptClaim() {
        dialog.claimError = ""
        const pairs = []
        const seen = {}
        const rows = dialog.eligibleCameraModel
        for (let i = 0; i < rows.length; ++i) {
            const deviceId = dialog.pairDeviceId(rows[i].regId)
            if (deviceId === "")
                continue
            if (seen[deviceId]) {
                dialog.claimError = qsTranslate("Main", "같은 USB 장치는 한 카메라만 연결할 수 있습니다.")
                return
            }
            seen[deviceId] = true
            const c = dialog.candidateByDeviceId(deviceId)
            const serial = dialog.textOf(rows[i].serialNumber).trim()
            if (serial === "" || !c.deviceId) {
                dialog.claimError = qsTranslate("Main", "USB 장치를 선택하세요.")
                return
            }
            pairs.push({ regId: rows[i].regId, serial: serial, stableKey: c.stableKey, deviceId: c.deviceId,
                         wiredCableSerial: dialog.textOf(c.wiredCableSerial) })
        }
        if (pairs.length === 0)
            return
        dialog.claimInProgress = true
        for (let k = 0; k < pairs.length; ++k) {
            const p = pairs[k]
            const ok = dialog.cameraService.confirmWiredReconnectCandidate(p.regId, p.serial, p.stableKey, p.deviceId,
                                                                           p.wiredCableSerial, k === pairs.length - 1)
            if (!ok) {
                dialog.claimError = registry.statusMessage
                dialog.claimInProgress = false
                dialog.cameraService.syncAfterWiredReconnectClaim()
                dialog.prunePairSelections()
                return
            }
        }
        dialog.claimInProgress = false
        dialog.close()
    }

    onOpened: {
        dialog.claimError = ""
        dialog.claimInProgress = false
        dialog.resetPairSelections()
    }

    onClosed: {
        dialog.cameraService.acknowledgeWiredReconnectDialog()
        dialog.resetPairSelections()
        dialog.claimError = ""
        dialog.claimInProgress = false
    }

    onRejected: dialog.cameraService.cancelWiredReconnectOccurrence("")

    onCandidatesChanged: {
        if (dialog.visible && !dialog.claimInProgress)
            dialog.prunePairSelections()
    }

    header: DialogHeaderBand {
        bandHeight: dialog.reconnectHeaderHeight
        title: qsTranslate("Main", "카메라 재연결")
        CloseIconButton {
            objectName: "wiredReconnectCloseButton"
            onClicked: dialog.rejectDialog()
        }
    }

    contentItem: ThemedDialogBody {
        implicitWidth: dialog.width
        implicitHeight: dialog.reconnectBodyHeight
        height: dialog.reconnectBodyHeight

        ColumnLayout {
            id: bodyColumn
            objectName: "wiredReconnectBodyColumn"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Theme.spacingLg
            anchors.rightMargin: Theme.spacingLg
            anchors.topMargin: Theme.spacingMd
            spacing: Theme.spacingMd

            CaptionNote {
                objectName: "wiredReconnectIntro"
                text: qsTranslate("Main", "카메라마다 USB 장치를 고르세요. 같은 장치는 한 카메라만 연결됩니다.")
            }

            CaptionNote {
                objectName: "wiredReconnectEmptyNote"
                role: "muted"
                visible: dialog.eligibleCameraModel.length === 0
                text: qsTranslate("Main", "재연결할 등록 카메라가 없습니다.")
            }

            Repeater {
                id: pairRepeater
                objectName: "wiredReconnectPairRepeater"
                model: dialog.eligibleCameraModel

                delegate: ColumnLayout {
                    id: pairRow
                    required property var modelData
                    required property int index
                    readonly property string cameraRegId: dialog.textOf(modelData.regId)

                    objectName: "pairRow" + index
                    Layout.fillWidth: true
                    Layout.topMargin: index > 0 ? Theme.spacingSm : 0
                    spacing: Theme.spacingSm

                    SectionLabel {
                        objectName: "pairCameraLabel"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: dialog.textOf(pairRow.modelData.displayLabel)
                        font: AppFonts.fontForOutsideText(text, dialog.font, Theme.fontSizeCaption, Font.Bold)
                    }

                    CompactComboBox {
                        id: usbCombo
                        objectName: "wiredReconnectUsbCombo"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.controlRowHeight
                        Layout.minimumHeight: Theme.controlRowHeight
                        Layout.maximumHeight: Theme.controlRowHeight
                        model: dialog.devicesForCamera(pairRow.cameraRegId)
                        textRole: "displayLabel"

                        readonly property int pairTick: dialog.pairRev

                        function syncCurrentIndex() {
                            usbCombo.currentIndex = dialog.comboIndexForCamera(pairRow.cameraRegId)
                        }

                        // Several changes in one pass (a new list, a new
                        // count, a new pairing) give one sync, after the
                        // list's own reset of the index.
                        Timer {
                            id: syncIndexTimer
                            interval: 0
                            repeat: false
                            onTriggered: usbCombo.syncCurrentIndex()
                        }

                        Component.onCompleted: usbCombo.syncCurrentIndex()
                        onModelChanged: syncIndexTimer.restart()
                        onCountChanged: syncIndexTimer.restart()
                        onPairTickChanged: syncIndexTimer.restart()

                        onActivated: (activatedIndex) => {
                            const row = usbCombo.modelItemAt(activatedIndex)
                            if (!row || row.comboEnabled === false) {
                                usbCombo.syncCurrentIndex()
                                return
                            }
                            if (!dialog.setPair(pairRow.cameraRegId, dialog.textOf(row.deviceId)))
                                usbCombo.syncCurrentIndex()
                        }
                    }
                }
            }

            CaptionNote {
                objectName: "wiredReconnectClosingNote"
                role: "muted"
                text: qsTranslate("Main", "선택하지 않거나 취소하면 자동으로 연결되지 않으며, 장치는 신규 등록 목록에 표시됩니다.")
            }
        }

        Item {
            objectName: "wiredReconnectErrorSlot"
            anchors.top: bodyColumn.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.spacingLg
            anchors.rightMargin: Theme.spacingLg
            height: dialog.reconnectErrorSlotHeight

            Label {
                objectName: "wiredReconnectErrorLabel"
                anchors.fill: parent
                visible: dialog.claimError !== ""
                text: dialog.claimError
                textFormat: Text.PlainText
                color: Theme.danger
                font.pixelSize: Theme.fontSizeCaption
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    footer: DialogFooterBand {
        id: footerBand
        objectName: "wiredReconnectFooterRow"

        leading: Button {
            id: registerInsteadButton
            objectName: "wiredReconnectRegisterInsteadButton"
            flat: true
            text: qsTranslate("Main", "신규 카메라로 등록")
            padding: Theme.spacingXs
            Accessible.role: Accessible.Button
            Accessible.name: qsTranslate("Main", "신규 카메라로 등록")

            HoverHandler {
                id: registerInsteadHover
                objectName: "wiredReconnectRegisterInsteadHover"
                cursorShape: Qt.PointingHandCursor
            }

            contentItem: Label {
                text: registerInsteadButton.text
                font.pixelSize: Theme.fontSizeCaption
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                color: registerInsteadButton.down || registerInsteadHover.hovered ? Theme.primaryHover : Theme.primary
            }
            background: Rectangle {
                color: registerInsteadHover.hovered ? Theme.controlHover : "transparent"
                radius: Theme.radiusSm
                border.width: 0
            }
            onClicked: dialog.openRegisterWizardInstead()
        }

        SecondaryButton {
            objectName: "wiredReconnectCancelButton"
            text: qsTranslate("Main", "취소")
            onClicked: dialog.rejectDialog()
        }
        PrimaryButton {
            objectName: "wiredReconnectOkButton"
            implicitWidth: 110
            enabled: dialog.filledPairCount > 0
            text: dialog.filledPairCount > 0 ? qsTranslate("Main", "연결 (%1)").arg(dialog.filledPairCount)
                                             : qsTranslate("Main", "연결")
            onClicked: dialog.acceptClaim()
        }
    }
}
