import QtQuick
import QtTest
import MAVOCameraManager
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "EmptySlotIcon"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: iconComponent
        EmptySlotIcon {}
    }

    Component {
        id: backedComponent
        Rectangle {
            width: 48
            height: 48
            color: "#102030"
            EmptySlotIcon { anchors.fill: parent }
        }
    }

    function part(icon, name) {
        return Helpers.findChild(icon, name)
    }

    function test_worked_values_at_48() {
        const icon = createTemporaryObject(iconComponent, testCase)
        compare(icon.width, 48)
        const body = part(icon, "bodyFill")
        fuzzyCompare(body.width, 29.76, 1e-6)
        fuzzyCompare(body.height, 23.04, 1e-6)
        fuzzyCompare(body.x, 9.12, 1e-6)
        fuzzyCompare(body.y, 15.36, 1e-6)
        compare(body.radius, 6)
        compare(body.opacity, 0.18)
        verify(Qt.colorEqual(body.color, Theme.primary))
        const outline = part(icon, "bodyOutline")
        compare(outline.x, body.x)
        compare(outline.border.width, 1.5)
        compare(outline.opacity, 0.55)
        const lens = part(icon, "lens")
        fuzzyCompare(icon.lensR, 6.4512, 1e-6)
        fuzzyCompare(lens.x + lens.width / 2, 24, 1e-6)
        fuzzyCompare(lens.y + lens.height / 2, 25.92, 1e-6)
        compare(lens.radius, lens.width / 2)
        compare(lens.opacity, 0.7)
        const highlight = part(icon, "lensHighlight")
        fuzzyCompare(highlight.width, 7.09632, 1e-6)
        fuzzyCompare(highlight.x + highlight.width / 2, 24, 1e-6)
        fuzzyCompare(highlight.y + highlight.height / 2, 25.92, 1e-6)
        verify(Qt.colorEqual(highlight.color, Theme.surfaceSunken))
        compare(highlight.opacity, 0.35)
        const bump = part(icon, "viewfinderBump")
        fuzzyCompare(bump.width, 6.5472, 1e-6)
        fuzzyCompare(bump.height, 4.1472, 1e-6)
        fuzzyCompare(bump.x, 20.7264, 1e-6)
        fuzzyCompare(bump.y, 13.2128, 1e-6)
        compare(bump.radius, 3)
        compare(bump.opacity, 0.45)
    }

    function test_size_follows_item_not_icon_size() {
        const icon = createTemporaryObject(iconComponent, testCase, { iconSize: 52 })
        compare(icon.width, 52)
        icon.width = 100
        icon.height = 50
        const body = part(icon, "bodyFill")
        fuzzyCompare(body.width, 62, 1e-6)
        fuzzyCompare(body.height, 24, 1e-6)
        const lens = part(icon, "lens")
        // The lens stays a circle whose radius follows the height alone.
        compare(lens.width, lens.height)
        fuzzyCompare(icon.lensR, 24 * 0.28, 1e-6)
        fuzzyCompare(lens.x + lens.width / 2, 50, 1e-6)
    }

    function test_zero_size_shows_nothing() {
        const icon = createTemporaryObject(iconComponent, testCase, { width: 0, height: 0 })
        compare(part(icon, "bodyFill").width, 0)
        compare(part(icon, "lens").width, 0)
        compare(part(icon, "viewfinderBump").width, 0)
    }

    function test_pixels() {
        const backed = createTemporaryObject(backedComponent, testCase)
        const image = grabImage(backed)
        verify(Qt.colorEqual(image.pixel(1, 1), "#102030"))
        const lensPixel = image.pixel(24, 21)
        verify(lensPixel.g > lensPixel.r && lensPixel.a > 0.5, "lens " + lensPixel)
    }
}
