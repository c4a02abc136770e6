import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import "../qml"
import "../../support/qml"

// The Recording tab of a streaming wireless camera on a PC without the H.264
// encoder the program re-encodes with: every profile row is locked and says
// why, the quality picker with it.
TestCase {
    id: testCase
    name: "DrawerWithoutReencoding"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    WirelessCameraRig {
        id: rig
    }

    Component {
        id: hostComponent
        DrawerHost {}
    }

    property var drawer: null

    function initTestCase() {
        verify(!camera.recordingReencodeAvailable())
        compare(rig.start(), "")
        tryVerify(function() { return rig.streaming() }, 30000)
    }

    function cleanupTestCase() {
        rig.stop()
    }

    function test_wirelessRowsAreLocked() {
        const host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        drawer.tabIndex = 1
        waitForRendering(drawer)
        verify(drawer.panelControlsEnabled)
        compare(drawer.recInfo.recordingReencodeAvailable, false)
        const profile = findChild(drawer, "outputProfileCombo")
        const quality = findChild(drawer, "encodingQualityCombo")
        verify(profile.enabled, "the picker stays open; its rows are locked")
        for (const row of drawer.outputProfileModel)
            verify(!profile.profileEnabled(row.key), row.key)
        verify(!quality.enabled)

        const holder = findChild(drawer, "outputProfileHolder")
        const started = Date.now()
        mouseMove(holder, holder.width / 2, holder.height / 2)
        verify(!holder.ToolTip.toolTip.visible, "the tip waits its delay")
        tryVerify(function() { return holder.ToolTip.toolTip.visible }, 3000)
        // The tip's delay (500 ms) is Qt's own coarse timer, which may end up to 5 % early.
        verify(Date.now() - started >= 475, "shown after " + (Date.now() - started) + " ms")
        compare(holder.ToolTip.text, "무선 재인코딩에 필요한 디코더/인코더가 없습니다.")
        const qualityHolder = findChild(drawer, "encodingQualityHolder")
        compare(qualityHolder.ToolTip.text, "무선 재인코딩에 필요한 디코더/인코더가 없습니다.")

        // A choice that reaches a locked row (the keyboard) is undone and
        // stores nothing.
        const stored = settingsStore.recordingOutputProfileForCamera(rig.regId)
        const shown = profile.currentIndex
        profile.currentIndex = 3
        profile.activated(3)
        compare(settingsStore.recordingOutputProfileForCamera(rig.regId), stored)
        compare(profile.currentIndex, shown)

        // The popup's rows are drawn locked and take no click.
        mouseClick(profile)
        tryVerify(function() { return profile.popup.opened }, 2000)
        const row = findChild(profile.popup.contentItem, "outputProfileRow2")
        verify(row)
        verify(!row.enabled)
        mouseClick(row)
        compare(settingsStore.recordingOutputProfileForCamera(rig.regId), stored)
        profile.popup.close()
        tryVerify(function() { return !profile.popup.visible }, 2000)
    }

    // The list opens right below the picker, where the tip is drawn; the
    // locked rows say why on their own.
    function test_theTipHidesWhileTheListIsOpen() {
        const host = createTemporaryObject(hostComponent, testCase)
        drawer = host.drawer
        host.requestSettingsDrawer(rig.liveId(), "slot-1")
        drawer.tabIndex = 1
        waitForRendering(drawer)
        const holder = findChild(drawer, "outputProfileHolder")
        const profile = findChild(drawer, "outputProfileCombo")
        const tip = holder.ToolTip.toolTip
        mouseMove(holder, holder.width / 2, holder.height / 2)
        tryVerify(function() { return tip.visible && tip.parent === holder }, 3000)
        mouseClick(profile)
        tryVerify(function() { return profile.popup.opened }, 2000)
        tryVerify(function() { return !tip.visible }, 1000, "the tip closes with the list open")
        wait(700)
        verify(!tip.visible, "the tip stays closed while the list is open")
        profile.popup.close()
        tryVerify(function() { return !profile.popup.visible }, 2000)
    }
}
