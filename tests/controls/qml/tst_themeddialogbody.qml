import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "ThemedDialogBody"
    width: 500
    height: 400
    visible: true
    when: windowShown

    Component {
        id: bodyComponent
        ThemedDialogBody {
            Rectangle { objectName: "child"; anchors.fill: parent; anchors.margins: 10; color: "red" }
        }
    }

    Component {
        id: dialogComponent
        Dialog {
            property real bodyHeight: 0
            width: 300
            padding: 0
            header: Rectangle { implicitHeight: 40; color: "blue" }
            footer: Rectangle { implicitHeight: 30; color: "green" }
            contentItem: ThemedDialogBody {
                objectName: "body"
                implicitWidth: 300
                implicitHeight: bodyHeight
                height: bodyHeight
                Rectangle { objectName: "bodyChild"; anchors.fill: parent; color: "red" }
            }
        }
    }

    function test_no_size_of_its_own() {
        const body = createTemporaryObject(bodyComponent, testCase)
        compare(body.implicitWidth, 0)
        compare(body.implicitHeight, 0)
        verify(Qt.colorEqual(body.color, Theme.surface))
        const child = Helpers.findChild(body, "child")
        compare(child.parent, Helpers.findChild(body, "bodyHost"))
        body.width = 100
        body.height = 60
        compare(child.width, 80)
        compare(child.height, 40)
    }

    function test_dialog_band_follows_implicit_height() {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        dialog.open()
        tryCompare(dialog, "opened", true)
        // Without an implicit height only header and footer show.
        compare(dialog.contentItem.height, 0)
        compare(dialog.implicitHeight, 70)
        dialog.bodyHeight = 120
        compare(dialog.implicitHeight, 190)
        compare(Helpers.findChild(dialog.contentItem, "bodyChild").height, 120)
        dialog.close()
        tryCompare(dialog, "visible", false)
    }
}
