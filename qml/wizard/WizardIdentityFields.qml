import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import MAVOCameraManager

// The registration wizard's camera name and serial number, with the error of
// the last attempt below them. The serial number takes digits only, however
// they are typed.
ColumnLayout {
    id: fields

    // A claim keeps the registration's name, so it asks for none.
    property bool nameShown: true
    property string registrationError: ""
    property alias cameraName: registerNameField.text
    property alias serialNumber: serialNumberField.text

    // Any change of the serial number, also one made by the wizard.
    signal serialNumberEdited()

    spacing: Theme.spacingMd

    SectionLabel {
        objectName: "registerNameLabel"
        visible: fields.nameShown
        text: qsTranslate("Main", "카메라 이름")
    }

    InputBox {
        id: registerNameField
        objectName: "registerNameField"
        visible: fields.nameShown
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.controlRowHeight
        Layout.minimumHeight: Theme.controlRowHeight
        Layout.maximumHeight: Theme.controlRowHeight
        padding: 0
        topPadding: 0
        bottomPadding: 0
        leftPadding: Theme.spacingSm
        rightPadding: Theme.spacingSm
        maximumLength: registry.maxDisplayNameLength
        // A camera's name also names its recording folder.
        validator: RegularExpressionValidator {
            regularExpression: /^[^\x00-\x1f\\\/:*?"<>|]*$/
        }
    }

    SectionLabel {
        text: qsTranslate("Main", "시리얼 번호")
    }

    InputBox {
        id: serialNumberField
        objectName: "serialNumberField"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.controlRowHeight
        Layout.minimumHeight: Theme.controlRowHeight
        Layout.maximumHeight: Theme.controlRowHeight
        padding: 0
        topPadding: 0
        bottomPadding: 0
        leftPadding: Theme.spacingSm
        rightPadding: Theme.spacingSm
        placeholderText: qsTranslate("Main", "시리얼 번호 입력")
        maximumLength: registry.maxSerialNumberLength
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhLatinOnly | Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
        validator: RegularExpressionValidator {
            regularExpression: /^[0-9]*$/
        }
        onTextChanged: {
            fields.serialNumberEdited()
            const cleaned = text.replace(/[^0-9]/g, "")
            if (cleaned !== text)
                text = cleaned
        }
        // Composition and non-digit commits of an input method
        // never reach the field.
        Component.onCompleted: digitOnlyIme.install(serialNumberField)
    }

    CaptionNote {
        objectName: "registrationErrorNote"
        role: "error"
        visible: fields.registrationError.length > 0
        text: fields.registrationError
    }
}
