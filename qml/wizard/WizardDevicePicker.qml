import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The registration wizard's choice of a discovered wired camera, with the
// refresh that searches for devices again. The wizard holds the choice by the
// device's stable key and sets the index from it.
ColumnLayout {
    id: picker

    // Rows with displayLabel, one per device that can be registered.
    property var rows: []
    property alias currentIndex: deviceCombo.currentIndex

    // A row the user picked; row is null for none.
    signal deviceActivated(int index, var row)
    // The list was rebuilt: the wizard finds its choice again.
    signal rowsReplaced()

    spacing: Theme.spacingMd

    DialogDivider {}

    RowLayout {
        objectName: "deviceHeaderRow"
        Layout.fillWidth: true
        spacing: Theme.spacingSm

        SectionLabel {
            Layout.fillWidth: true
            text: qsTranslate("Main", "장치")
        }

        SmallActionButton {
            id: wizardRefreshButton
            objectName: "wizardRefreshButton"
            enabled: !camera.refreshing
            text: camera.refreshing ? qsTranslate("Main", "검색 중…") : qsTranslate("Main", "새로고침")
            onClicked: camera.refreshDevices(true)
        }
    }

    CompactComboBox {
        id: deviceCombo
        objectName: "deviceCombo"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.controlRowHeight
        Layout.minimumHeight: Theme.controlRowHeight
        Layout.maximumHeight: Theme.controlRowHeight
        model: picker.rows
        textRole: "displayLabel"
        currentIndex: -1
        placeholderText: qsTranslate("Main", "장치를 선택하세요.")
        enabled: picker.rows.length > 0
        hoverEnabled: enabled

        onActivated: (index) => picker.deviceActivated(index, deviceCombo.modelItemAt(index))
        // At once, so that an index a rebuilt list forces on the
        // combo never shows.
        onModelChanged: picker.rowsReplaced()
        onCountChanged: picker.rowsReplaced()
    }

    CaptionNote {
        objectName: "noDeviceNote"
        role: "muted"
        visible: picker.rows.length === 0
        text: qsTranslate("Main", "등록 가능한 장치 없음")
    }
}
