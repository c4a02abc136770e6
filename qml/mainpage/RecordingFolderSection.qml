import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The recording base folder at the bottom of the device panel, with "open"
// and "change". Every outcome is the camera manager's to report; the label
// follows the manager's folder only through its change signal.
ColumnLayout {
    id: section
    objectName: "recordingFolderSection"
    spacing: Theme.spacingSm

    Label {
        objectName: "recordingFolderCaption"
        Layout.fillWidth: true
        text: qsTranslate("Main", "녹화 저장 경로")
        color: Theme.textPrimary
        font.pixelSize: Theme.fontSizeCaption
        font.bold: true
    }

    Label {
        objectName: "recordingFolderPathLabel"
        Layout.fillWidth: true
        text: camera.recordingBasePath
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font: AppFonts.fontForOutsideText(text, window.font, Theme.fontSizeCaption)
        elide: Text.ElideMiddle
    }

    RowLayout {
        objectName: "recordingFolderButtonRow"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.bottomControlRowHeight
        Layout.bottomMargin: Theme.bottomControlInset
        spacing: Theme.spacingSm

        RecordingFolderButton {
            objectName: "openFolderButton"
            text: qsTranslate("Main", "폴더 열기")
            onClicked: camera.openRecordingFolder()
        }

        RecordingFolderButton {
            objectName: "changePathButton"
            text: qsTranslate("Main", "폴더 변경")
            onClicked: window.openRecordingFolderPicker()
        }
    }
}
