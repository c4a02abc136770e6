import QtQuick
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "ConnectionTypeBadge"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: badgeComponent
        ConnectionTypeBadge {}
    }

    function make(props) {
        const badge = createTemporaryObject(badgeComponent, testCase, props || {})
        verify(badge)
        return badge
    }

    function test_defaults() {
        const badge = make()
        compare(badge.width, 30)
        compare(badge.height, 30)
        compare(badge.isWireless, false)
        const disc = Helpers.findChild(badge, "badgeDisc")
        compare(disc.radius, 15)
        verify(Qt.colorEqual(disc.color, Theme.chipBackground))
        verify(Qt.colorEqual(disc.border.color, Theme.borderFrosted))
        compare(disc.border.width, 1)
        const glyph = Helpers.findChild(badge, "badgeGlyph")
        compare(glyph.width, 14)
        compare(glyph.height, 14)
        compare(glyph.fillMode, Image.PreserveAspectFit)
        compare(glyph.status, Image.Ready)
        compare(badge.Accessible.role, Accessible.StaticText)
    }

    function test_type_data() {
        return [
            { tag: "wireless", type: "wireless", wireless: true },
            { tag: "wired", type: "wired", wireless: false },
            { tag: "capitalised", type: "Wireless", wireless: false },
            { tag: "empty", type: "", wireless: false },
            { tag: "other", type: "usb", wireless: false },
        ]
    }

    function test_type(data) {
        const badge = make({ connectionType: data.type, badgeSize: 24, iconSize: 12 })
        compare(badge.isWireless, data.wireless)
        compare(badge.iconSource, data.wireless ? "qrc:/icons/wifi.svg" : "qrc:/icons/wire.svg")
        compare(badge.accessibleLabel, data.wireless ? "무선" : "유선")
        compare(badge.Accessible.name, badge.accessibleLabel)
        compare(Helpers.findChild(badge, "badgeGlyph").source.toString(), badge.iconSource)
    }

    function test_glyph_images() {
        const badge = make({ connectionType: "wireless", badgeSize: 24, iconSize: 12 })
        const glyph = Helpers.findChild(badge, "badgeGlyph")
        tryCompare(glyph, "status", Image.Ready)
        // The Wi-Fi fan is 72 x 57: it fills the box's width, 57/72 of its height.
        fuzzyCompare(glyph.paintedWidth, 12, 0.01)
        fuzzyCompare(glyph.paintedHeight, 12 * 57 / 72, 0.6)
        badge.connectionType = "wired"
        tryCompare(glyph, "status", Image.Ready)
        fuzzyCompare(glyph.paintedWidth, 12, 0.01)
        fuzzyCompare(glyph.paintedHeight, 12, 0.01)
    }

    function test_glyph_is_white_on_the_disc() {
        const badge = make({ badgeSize: 60, iconSize: 40 })
        const image = grabImage(badge)
        const centre = image.pixel(30, 30)
        // The cable runs through the centre of its picture.
        verify(centre.r > 0.8 && centre.g > 0.8 && centre.b > 0.8, "centre " + centre)
    }

    function test_stretched_keeps_radius() {
        const badge = make({ width: 80, height: 40 })
        const disc = Helpers.findChild(badge, "badgeDisc")
        compare(disc.width, 80)
        compare(disc.height, 40)
        compare(disc.radius, 15)
    }
}
