import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// One option out of a few. The control only reports taps; the owner keeps the
// selection and feeds it back through currentId.
RowLayout {
    id: root

    property var options: []
    property string currentId: ""

    signal optionSelected(string id)

    implicitHeight: 38
    Layout.fillWidth: true
    spacing: 0
    opacity: enabled ? 1.0 : 0.72

    Rectangle {
        id: track
        objectName: "segmentTrack"
        Layout.fillWidth: true
        Layout.preferredHeight: root.implicitHeight
        radius: Theme.radiusMd
        color: Theme.surfaceSunken
        border.width: 1
        border.color: Theme.borderSubtle

        Row {
            id: segmentRow
            objectName: "segmentRow"
            anchors.fill: parent
            anchors.margins: 3
            spacing: 3

            readonly property int optionCount: root.options ? root.options.length : 0
            readonly property real segmentWidth: width > 0
                                                 ? (width - 3 * (optionCount - 1)) / Math.max(1, optionCount)
                                                 : 0

            Repeater {
                model: root.options

                Item {
                    id: segment
                    required property var modelData
                    required property int index

                    readonly property bool isSelected: !!segment.modelData && segment.modelData.id === root.currentId
                    readonly property string iconSource: (!segment.modelData || segment.modelData.iconSource === undefined)
                                                         ? "" : String(segment.modelData.iconSource)
                    readonly property bool hovered: segmentHover.hovered

                    objectName: "segment" + index
                    width: segmentRow.segmentWidth
                    height: segmentRow.height

                    Rectangle {
                        id: face
                        objectName: "segmentFace"
                        anchors.fill: parent
                        radius: Theme.radiusSm
                        border.width: 1
                        color: root.enabled
                               ? (segment.isSelected ? Theme.primary
                                  : segment.hovered ? Theme.controlHover : "transparent")
                               : (segment.isSelected ? Theme.surfaceRaised : "transparent")
                        border.color: (root.enabled && segment.isSelected) ? Theme.primary : "transparent"
                    }

                    Row {
                        anchors.centerIn: parent
                        spacing: Theme.spacingXs

                        Image {
                            objectName: "segmentIcon"
                            visible: segment.iconSource !== ""
                            source: visible ? segment.iconSource : ""
                            width: 14
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            fillMode: Image.PreserveAspectFit
                            smooth: true
                            sourceSize.width: 28
                            sourceSize.height: 28
                        }
                        Label {
                            objectName: "segmentLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData && segment.modelData.label !== undefined
                                  ? String(segment.modelData.label) : ""
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontSizeCaption
                            font.bold: segment.isSelected && root.enabled
                            horizontalAlignment: Text.AlignHCenter
                            color: !root.enabled ? Theme.disabled
                                 : segment.isSelected ? Theme.textOnPrimary
                                 : Theme.textMutedOverlay
                        }
                    }

                    HoverHandler {
                        id: segmentHover
                        objectName: "segmentHover"
                        enabled: root.enabled
                        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }

                    TapHandler {
                        objectName: "segmentTap"
                        enabled: root.enabled
                        onTapped: root.optionSelected(String(segment.modelData.id))
                    }
                }
            }
        }
    }
}
