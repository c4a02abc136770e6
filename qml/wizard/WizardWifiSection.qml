import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The registration wizard's join of the camera's own Wi-Fi network: the
// search, the pick of a camera network, its pass phrase and the connect, and
// the Wi-Fi service's progress below them. The wizard holds the chosen network
// by name and sets the index from it.
ColumnLayout {
    id: section
    objectName: "wifiSection"

    // Rows with ssid and displayLabel, one per camera network.
    property var rows: []
    property alias currentIndex: wifiNetworkCombo.currentIndex
    property bool pickerEnabled: false
    property bool passwordFieldEnabled: false
    property bool passwordVisible: false
    property bool connectEnabled: false
    // The pass phrase field inside the password row.
    readonly property var passwordField: wifiPasswordRow.field

    // A row the user picked; row is null for none.
    signal networkActivated(int index, var row)
    // The list was rebuilt: the wizard finds its choice again.
    signal rowsReplaced()
    signal connectRequested()
    signal passwordVisibilityToggled()

    function statusMessageColor() {
        if (registry.wirelessRegisterPending)
            return Theme.textSecondary
        switch (String(wifiConnect.statusTrSource || "")) {
        case "wifi_camera_ready":
            return Theme.success
        case "wifi_scan_error":
        case "wifi_connect_failed":
        case "wifi_camera_unreachable":
        case "wifi_invalid_ssid":
        case "wifi_camera_url_invalid":
            return Theme.dangerText
        case "wifi_unavailable":
            return Theme.warningText
        default:
            return Theme.textSecondary
        }
    }

    function statusDisplayText() {
        if (registry.wirelessRegisterPending)
            return qsTranslate("Main", "무선 카메라 이름을 조회하는 중…")
        return String(wifiConnect.statusMessage || "")
    }

    spacing: Theme.spacingSm

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingSm

        SectionLabel {
            Layout.fillWidth: true
            text: qsTranslate("Main", "카메라 Wi-Fi")
        }

        SmallActionButton {
            id: wifiScanButton
            objectName: "wifiScanButton"
            enabled: wifiConnect.available && !wifiConnect.scanning && !wifiConnect.connecting
            text: wifiConnect.scanning ? qsTranslate("Main", "검색 중…") : qsTranslate("Main", "검색")
            onClicked: wifiConnect.scanNetworks()
        }
    }

    CaptionNote {
        objectName: "wifiUnavailableNote"
        role: "warning"
        visible: !wifiConnect.available
        text: qsTranslate("Main", "이 PC에서는 Wi-Fi 검색을 사용할 수 없습니다.")
    }

    CompactComboBox {
        id: wifiNetworkCombo
        objectName: "wifiNetworkCombo"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.controlRowHeight
        Layout.minimumHeight: Theme.controlRowHeight
        Layout.maximumHeight: Theme.controlRowHeight
        model: section.rows
        textRole: "displayLabel"
        currentIndex: -1
        placeholderText: qsTranslate("Main", "장치를 선택하세요.")
        enabled: section.pickerEnabled
        hoverEnabled: enabled

        HoverHandler {
            cursorShape: wifiNetworkCombo.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        }

        onActivated: (index) => section.networkActivated(index, wifiNetworkCombo.modelItemAt(index))
        // The index follows the chosen name, never a position.
        onCountChanged: section.rowsReplaced()
        onModelChanged: section.rowsReplaced()
    }

    PasswordRow {
        id: wifiPasswordRow
        objectName: "wifiPasswordRow"
        namePrefix: "wifiPassword"
        Layout.fillWidth: true
        enabled: section.passwordFieldEnabled
        passwordVisible: section.passwordVisible
        placeholderText: qsTranslate("Main", "Wi-Fi 비밀번호")
        onSubmitted: section.connectRequested()
        onVisibilityToggleClicked: section.passwordVisibilityToggled()
    }

    PrimaryButton {
        id: wifiConnectButton
        objectName: "wifiConnectButton"
        Layout.fillWidth: true
        enabled: section.connectEnabled
        text: qsTranslate("Main", "연결")
        onClicked: section.connectRequested()
    }

    CaptionNote {
        id: wifiStatusLine
        objectName: "wifiStatusLine"
        visible: registry.wirelessRegisterPending || String(wifiConnect.statusMessage || "") !== ""
        text: {
            wifiConnect.statusTrSource
            return section.statusDisplayText()
        }
        color: {
            wifiConnect.statusMessage
            return section.statusMessageColor()
        }
    }
}
