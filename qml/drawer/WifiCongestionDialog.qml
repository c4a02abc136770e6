import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// How crowded the 2.4 GHz channels around this PC are, from the channel
// survey service: one row per channel with its access points, a five-dot
// score and a level, and the networks' names on hover.
ThemedDialog {
    id: dialog

    readonly property int headerHeight: 52

    function levelText(level) {
        if (level === "veryLow")
            return qsTranslate("SettingsDrawer", "매우 낮음")
        if (level === "low")
            return qsTranslate("SettingsDrawer", "낮음")
        if (level === "medium")
            return qsTranslate("SettingsDrawer", "보통")
        if (level === "high")
            return qsTranslate("SettingsDrawer", "높음")
        return qsTranslate("SettingsDrawer", "매우 높음")
    }

    function hasApRows() {
        const rows = wifiChannelSurvey.rows
        if (!rows)
            return false
        for (let i = 0; i < rows.length; ++i) {
            if (Number(rows[i].apCount) > 0)
                return true
        }
        return false
    }

    objectName: "wifiCongestionDialog"
    width: parent ? Math.max(480, Math.min(680, parent.width - 80)) : 560
    height: parent ? Math.max(420, Math.min(604, parent.height - 100)) : 520
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: {
        if (!wifiChannelSurvey.refreshing)
            wifiChannelSurvey.refresh()
        retryTimer.restart()
    }
    onClosed: retryTimer.stop()

    Timer {
        id: retryTimer
        objectName: "wifiCongestionEmptyRetryTimer"
        interval: 1800
        repeat: false
        onTriggered: {
            if (!dialog.visible)
                return
            if (!dialog.hasApRows() && !wifiChannelSurvey.refreshing)
                wifiChannelSurvey.refresh()
        }
    }

    header: DialogHeaderBand {
        width: dialog.width
        bandHeight: dialog.headerHeight
        title: qsTranslate("SettingsDrawer", "Wi-Fi 채널 현황")

        Button {
            id: refreshButton
            objectName: "wifiCongestionRefreshButton"
            Layout.alignment: Qt.AlignVCenter
            leftPadding: Theme.spacingSm
            rightPadding: Theme.spacingSm
            hoverEnabled: true
            enabled: !wifiChannelSurvey.refreshing
            text: wifiChannelSurvey.refreshing ? qsTranslate("SettingsDrawer", "조회 중…")
                                               : qsTranslate("SettingsDrawer", "새로고침")
            contentItem: Label {
                text: refreshButton.text
                color: Theme.textPrimary
                font.pixelSize: Theme.fontSizeCaption
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitHeight: 30
                radius: Theme.radiusMd
                color: refreshButton.hovered ? Theme.surfaceRaised : Theme.surface
                border.width: 1
                border.color: Theme.borderSubtle
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            onClicked: wifiChannelSurvey.refresh()
        }

        CloseIconButton {
            objectName: "wifiCongestionCloseButton"
            Layout.alignment: Qt.AlignVCenter
            onClicked: dialog.close()
        }
    }

    contentItem: Item {
        implicitWidth: dialog.width
        implicitHeight: dialog.height - dialog.headerHeight

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.spacingMd
            spacing: Theme.spacingSm

            Label {
                objectName: "wifiCongestionErrorLine"
                Layout.fillWidth: true
                visible: wifiChannelSurvey.errorMessage !== ""
                text: wifiChannelSurvey.errorMessage
                textFormat: Text.PlainText
                color: Theme.dangerText
                font.pixelSize: Theme.settingsSectionDescSize
                wrapMode: Text.WordWrap
            }

            Rectangle {
                id: tableFrame
                objectName: "wifiCongestionTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: Theme.radiusMd
                color: Theme.surfaceSunken
                border.width: 1
                border.color: Theme.borderSubtle
                clip: true

                Column {
                    id: tableLayout
                    objectName: "wifiCongestionTableLayout"
                    readonly property int listHeight: Math.floor(tableFrame.height - 36)
                    readonly property int rowHeight: Math.max(30, Math.min(36, Math.floor(listHeight / 11)))
                    anchors.fill: parent

                    Rectangle {
                        width: tableLayout.width
                        height: 36
                        color: Theme.surface

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacingSm
                            anchors.rightMargin: Theme.spacingSm
                            spacing: Theme.spacingSm

                            Label {
                                Layout.preferredWidth: 48
                                text: qsTranslate("SettingsDrawer", "채널")
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSizeCaption
                                horizontalAlignment: Text.AlignHCenter
                            }
                            Label {
                                Layout.fillWidth: true
                                text: qsTranslate("SettingsDrawer", "혼잡도")
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSizeCaption
                                horizontalAlignment: Text.AlignHCenter
                            }
                            Label {
                                Layout.preferredWidth: 72
                                text: qsTranslate("SettingsDrawer", "주변 AP")
                                color: Theme.textPrimary
                                font.pixelSize: Theme.fontSizeCaption
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }
                    }

                    Flickable {
                        objectName: "wifiCongestionList"
                        width: tableLayout.width
                        height: tableLayout.listHeight
                        contentWidth: width
                        contentHeight: rowsColumn.height
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: rowsColumn.height > height

                        Column {
                            id: rowsColumn
                            objectName: "congestionRowsColumn"
                            width: parent.width

                            Repeater {
                                model: wifiChannelSurvey.rows

                                Rectangle {
                                    id: congestionRow
                                    required property var modelData
                                    required property int index
                                    readonly property int score: {
                                        const n = Number(modelData.score)
                                        return isNaN(n) ? 0 : n
                                    }
                                    readonly property color levelColor: modelData.levelColor ? modelData.levelColor
                                                                                             : Theme.borderSubtle
                                    readonly property bool hasApTooltip: Number(modelData.apCount) > 0
                                    readonly property int dotsColumnWidth: 5 * 8 + 4 * 4

                                    objectName: "congestionRow" + index
                                    width: rowsColumn.width
                                    height: tableLayout.rowHeight
                                    color: rowHover.hovered && !wifiChannelSurvey.refreshing ? Theme.controlHover
                                         : index % 2 === 0 ? Theme.surface : "transparent"

                                    HoverHandler {
                                        id: rowHover
                                        objectName: "congestionRowHover"
                                        enabled: !wifiChannelSurvey.refreshing
                                        cursorShape: Qt.ArrowCursor
                                    }

                                    ToolTip.visible: rowHover.hovered && hasApTooltip && !wifiChannelSurvey.refreshing
                                    ToolTip.delay: 300
                                    ToolTip.text: (typeof modelData.ssidText === "string" && modelData.ssidText !== "")
                                                  ? modelData.ssidText : qsTranslate("SettingsDrawer", "SSID 정보 없음")

                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: Theme.spacingSm
                                        anchors.rightMargin: Theme.spacingSm
                                        spacing: Theme.spacingSm

                                        Label {
                                            objectName: "congestionChannel"
                                            Layout.preferredWidth: 48
                                            text: String(congestionRow.modelData.channel)
                                            color: Theme.textPrimary
                                            font.pixelSize: Theme.fontSizeBody
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                        }

                                        Item {
                                            Layout.fillWidth: true
                                            Layout.fillHeight: true

                                            Row {
                                                anchors.centerIn: parent
                                                spacing: Theme.spacingSm

                                                Row {
                                                    objectName: "congestionDots"
                                                    width: congestionRow.dotsColumnWidth
                                                    height: 8
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    spacing: 4

                                                    Repeater {
                                                        model: 5
                                                        Rectangle {
                                                            required property int index
                                                            objectName: "congestionDot" + index
                                                            readonly property bool filled: index < congestionRow.score
                                                            width: 8
                                                            height: 8
                                                            radius: 4
                                                            border.width: 1
                                                            color: filled ? congestionRow.levelColor : "transparent"
                                                            border.color: filled ? congestionRow.levelColor : Theme.borderSubtle
                                                        }
                                                    }
                                                }

                                                Label {
                                                    objectName: "congestionLevel"
                                                    width: 72
                                                    anchors.verticalCenter: parent.verticalCenter
                                                    text: dialog.levelText(congestionRow.modelData.level)
                                                    color: Theme.textPrimary
                                                    font.pixelSize: Theme.fontSizeCaption
                                                    elide: Text.ElideRight
                                                }
                                            }
                                        }

                                        Label {
                                            objectName: "congestionApCount"
                                            Layout.preferredWidth: 72
                                            text: String(congestionRow.modelData.apCount)
                                            color: Theme.textSecondary
                                            font.pixelSize: Theme.fontSizeCaption
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "wifiCongestionBusyVeil"
                    anchors.fill: parent
                    z: 10
                    visible: wifiChannelSurvey.refreshing
                    color: "#99000000"
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacingSm

                Label {
                    height: 16
                    verticalAlignment: Text.AlignVCenter
                    text: qsTranslate("SettingsDrawer", "혼잡도")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeCaption
                }

                Repeater {
                    model: [
                        { label: qsTranslate("SettingsDrawer", "매우 낮음(0~2)"), color: "#00B280" },
                        { label: qsTranslate("SettingsDrawer", "낮음(3~5)"), color: "#65b950" },
                        { label: qsTranslate("SettingsDrawer", "보통(6~8)"), color: "#d6a100" },
                        { label: qsTranslate("SettingsDrawer", "높음(9~11)"), color: "#f27a1a" },
                        { label: qsTranslate("SettingsDrawer", "매우 높음(12~)"), color: "#e5484d" }
                    ]

                    Row {
                        required property var modelData
                        height: 16
                        spacing: 6

                        Rectangle {
                            width: 10
                            height: 10
                            radius: 5
                            anchors.verticalCenter: parent.verticalCenter
                            color: parent.modelData.color
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData.label
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSizeCaption
                        }
                    }
                }
            }

            Label {
                objectName: "wifiCongestionFootnote"
                Layout.fillWidth: true
                text: qsTranslate("SettingsDrawer", "PC가 보는 주변 AP 기준입니다. 위 표를 참고해 카메라 채널을 선택하세요.")
                color: Theme.textSecondary
                font.pixelSize: Theme.settingsSectionDescSize
                wrapMode: Text.WordWrap
            }
        }
    }
}
