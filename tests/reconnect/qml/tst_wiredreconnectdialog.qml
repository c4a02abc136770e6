import QtQuick
import QtTest
import MAVOCameraManager
import GlyphTest
import "../../controls/qml/helpers.js" as Helpers

// The wired reconnect dialog on the real camera manager and registry: offline
// wired registrations and test cameras plugged in at run time, which the
// manager offers as reconnect candidates and asks the dialog for.
Item {
    id: root
    width: 1000
    height: 900

    // The password dialog beside it needs the manager's wireless prompt members.
    FakeWirelessCamera {
        id: fakeWireless
    }

    ReconnectHost {
        id: host
        anchors.fill: parent
        wirelessCameraService: fakeWireless
    }

    TestCase {
        id: testCase
        name: "WiredReconnectDialog"
        when: windowShown

        readonly property var dialog: host.reconnectDialog
        property var handles: []

        function find(name) {
            return Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.footer, name)
                    || Helpers.findChild(dialog.header, name)
        }

        function comboOf(row) {
            return Helpers.findChild(find("pairRow" + row), "wiredReconnectUsbCombo")
        }

        function labelsOf(combo) {
            const rows = []
            for (let i = 0; i < combo.count; ++i)
                rows.push(combo.modelItemAt(i).displayLabel)
            return rows
        }

        function unregisterAll() {
            const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
            for (let i = 0; i < ids.length; ++i)
                registry.unregisterCamera(ids[i])
            compare(registry.count, 0)
        }

        function plug(name, path) {
            const handle = wizardPeers.plugCamera(name, path)
            verify(handle !== "")
            handles = handles.concat([handle])
            return handle
        }

        function unplug(handle) {
            wizardPeers.unplugCamera(handle)
            handles = handles.filter(function(h) { return h !== handle })
        }

        function listDevices() {
            const before = devicesSpy.count
            camera.refreshDevices()
            tryVerify(function() { return devicesSpy.count > before }, 5000, "a device listing")
            wait(50)
        }

        function registerOffline(name, serial) {
            const id = registry.registerWired("/dev/video" + (40 + registry.count), name, "", "RKA310", serial)
            verify(id !== "", registry.statusMessage)
            return id
        }

        function tap(item) {
            mouseMove(item)
            wait(100)
            mouseClick(item)
        }

        function chooseRow(combo, index) {
            tap(combo)
            tryCompare(combo.popup, "opened", true)
            let row = null
            tryVerify(function() { row = Helpers.findChild(combo.popup.contentItem, "comboRow" + index); return row !== null })
            mouseClick(row)
            tryCompare(combo.popup, "visible", false)
            wait(20)
        }

        function awaitPrompt(count) {
            tryCompare(host, "reconnectRequests", count, 10000)
            tryCompare(dialog, "opened", true)
        }

        SignalSpy {
            id: devicesSpy
            target: camera
            signalName: "devicesChanged"
        }

        function init() {
            if (settingsStore.language !== "ko")
                settingsStore.setLanguageAndRetranslate("ko")
            host.reconnectRequests = 0
        }

        function cleanup() {
            // Back to the font the dialog inherits.
            dialog.font = undefined
            if (host.wizard.visible) {
                host.wizard.reject()
                tryCompare(host.wizard, "visible", false)
            }
            if (dialog.visible) {
                dialog.rejectDialog()
                tryCompare(dialog, "visible", false)
            }
            for (const h of handles.slice())
                unplug(h)
            unregisterAll()
            listDevices()
            tryCompare(camera.wiredReconnectCandidates, "length", 0, 5000)
        }

        function test_pairingOneCameraAttachesIt() {
            const reg = registerOffline("유선 카메라 1", "1111")
            plug("AV.IO HD", "/dev/video8")
            awaitPrompt(1)
            compare(Helpers.findChild(dialog.header, "headerTitle").text, "카메라 재연결")
            compare(dialog.eligibleCameraModel.length, 1)
            const label = Helpers.findChild(find("pairRow0"), "pairCameraLabel")
            compare(label.text, "유선 카메라 1 · RKA310 · S/N 1111")
            compare(label.textFormat, Text.PlainText)
            verify(!find("wiredReconnectEmptyNote").visible)
            const combo = comboOf(0)
            compare(labelsOf(combo), ["선택 안 함", "AV.IO HD [1]"])
            compare(combo.currentIndex, 0)
            const ok = find("wiredReconnectOkButton")
            compare(ok.text, "연결")
            verify(!ok.enabled)

            chooseRow(combo, 1)
            compare(combo.currentIndex, 1)
            compare(dialog.filledPairCount, 1)
            compare(ok.text, "연결 (1)")
            verify(ok.enabled)
            const candidate = camera.wiredReconnectCandidates[0]
            tap(ok)
            tryCompare(dialog, "visible", false)
            tryVerify(function() { return registry.isOnline(reg) }, 5000, "the registration is online")
            compare(registry.cameraById(reg).stableKey, candidate.stableKey)
            compare(camera.wiredReconnectCandidates.length, 0)
            listDevices()
            listDevices()
            compare(host.reconnectRequests, 1, "the dialog is not requested again for the device")
        }

        function test_rowDrawsEveryGlyphOfTheName_data() {
            return [
                { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
                { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
                { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
            ]
        }

        // A row names its camera, in any script whatever the interface
        // language; the dialog has the font the program's window lends it.
        function test_rowDrawsEveryGlyphOfTheName(data) {
            verify(settingsStore.setLanguageAndRetranslate(data.language))
            dialog.font = AppFonts.fontForLanguage(data.language, Theme.fontSizeBody)
            verify(registry.renameCamera(registerOffline("RKA310", "1111"), data.name))
            plug("AV.IO HD", "/dev/video8")
            awaitPrompt(1)
            const label = Helpers.findChild(find("pairRow0"), "pairCameraLabel")
            verify(label.text.startsWith(data.name), label.text)
            compare(GlyphProbe.missingGlyphs(label), "", "characters without a glyph in " + label.text)
        }

        function test_deviceHeldByOneCameraIsInUseForTheOther() {
            registerOffline("유선 카메라 1", "1111")
            registerOffline("유선 카메라 2", "2222")
            plug("AV.IO HD", "/dev/video8")
            awaitPrompt(1)
            compare(dialog.eligibleCameraModel.length, 2)
            chooseRow(comboOf(0), 1)
            const second = comboOf(1)
            compare(labelsOf(second), ["선택 안 함", "AV.IO HD [1] — 사용 중"])
            compare(second.modelItemAt(1).comboEnabled, false)
            compare(second.currentIndex, 0, "the second camera's choice stays as it was")
            // The disabled row ignores a click.
            tap(second)
            tryCompare(second.popup, "opened", true)
            const held = Helpers.findChild(second.popup.contentItem, "comboRow1")
            verify(!held.enabled)
            mouseClick(held)
            second.popup.close()
            tryCompare(second.popup, "visible", false)
            compare(second.currentIndex, 0)
            compare(dialog.pairDeviceId(dialog.eligibleCameraModel[1].regId), "")
            // A refused activation shows the pairing again.
            second.currentIndex = 1
            second.activated(1)
            tryCompare(second, "currentIndex", 0)

            compare(find("wiredReconnectOkButton").text, "연결 (1)")
            chooseRow(comboOf(0), 0)
            compare(dialog.filledPairCount, 0)
            compare(find("wiredReconnectOkButton").text, "연결")
            verify(!find("wiredReconnectOkButton").enabled)
            compare(labelsOf(second), ["선택 안 함", "AV.IO HD [1]"])
            verify(second.modelItemAt(1).comboEnabled)
        }

        function test_cancelHoldsTheDeviceBackUntilReplugged() {
            registerOffline("유선 카메라 1", "1111")
            const handle = plug("AV.IO HD", "/dev/video8")
            awaitPrompt(1)
            chooseRow(comboOf(0), 1)
            tap(find("wiredReconnectCancelButton"))
            tryCompare(dialog, "visible", false)
            compare(dialog.filledPairCount, 0, "closing drops the pairs")
            listDevices()
            listDevices()
            compare(host.reconnectRequests, 1)
            unplug(handle)
            listDevices()
            plug("AV.IO HD", "/dev/video8")
            awaitPrompt(2)
            compare(comboOf(0).currentIndex, 0, "a new opening starts without pairs")
            compare(find("wiredReconnectOkButton").text, "연결")
        }

        function test_registerInsteadOpensTheWizardAndHoldsThePromptBack() {
            registerOffline("유선 카메라 1", "1111")
            plug("AV.IO HD", "/dev/video8")
            awaitPrompt(1)
            tap(find("wiredReconnectRegisterInsteadButton"))
            tryCompare(dialog, "visible", false)
            tryCompare(host.wizard, "opened", true)
            compare(host.wizard.connectionType, "wired")
            compare(host.wizard.selectedDeviceStableKey, "")
            plug("USB Capture", "/dev/video9")
            tryCompare(camera.wiredReconnectCandidates, "length", 2, 10000)
            listDevices()
            compare(host.reconnectRequests, 1, "no automatic prompt over the wizard")
            host.wizard.reject()
            tryCompare(host.wizard, "visible", false)
            listDevices()
            awaitPrompt(2)
        }

        function test_refusedClaimStopsTheSequence() {
            const first = registerOffline("유선 카메라 1", "1111")
            const second = registerOffline("유선 카메라 2", "2222")
            const third = registerOffline("유선 카메라 3", "3333")
            plug("AV.IO HD", "/dev/video8")
            plug("USB Capture", "/dev/video9")
            plug("Cam Link", "/dev/video10")
            tryCompare(camera.wiredReconnectCandidates, "length", 3, 10000)
            if (!dialog.opened)
                camera.openWiredReconnectDialog()
            tryCompare(dialog, "opened", true)
            tryCompare(dialog.eligibleCameraModel, "length", 3)
            chooseRow(comboOf(0), 1)
            chooseRow(comboOf(1), 2)
            chooseRow(comboOf(2), 3)
            compare(find("wiredReconnectOkButton").text, "연결 (3)")
            const thirdDevice = dialog.pairDeviceId(third)
            verify(thirdDevice !== "")
            compare(find("wiredReconnectErrorSlot").height, 16)
            const closedHeight = dialog.height
            verify(!find("wiredReconnectErrorLabel").visible)

            // The second registration changed since the dialog listed it.
            verify(registry.updateSerialNumber(second, "2299"))
            ignoreWarning(/^wired-reconnect-claim-result ok=false reason=serial-mismatch /)
            ignoreWarning(/^wired-reconnect-claim-result ok=false regId=.* status=/)
            tap(find("wiredReconnectOkButton"))
            verify(dialog.opened, "a refusal keeps the dialog open")
            tryVerify(function() { return registry.isOnline(first) }, 5000, "the first camera is attached")
            verify(!registry.isOnline(second))
            verify(!registry.isOnline(third), "the third is not attempted")
            const error = find("wiredReconnectErrorLabel")
            verify(error.visible)
            compare(error.text, "입력한 S/N가 선택한 카메라와 일치하지 않습니다.")
            compare(dialog.claimError, registry.statusMessage)
            compare(find("wiredReconnectErrorSlot").height, 44)
            compare(dialog.height, closedHeight + 28)
            tryCompare(dialog.eligibleCameraModel, "length", 2)
            compare(dialog.eligibleCameraModel.map(function(r) { return r.regId }), [second, third])
            compare(dialog.pairDeviceId(third), thirdDevice, "the third keeps its pair")
            tryCompare(comboOf(1), "currentIndex", dialog.comboIndexForCamera(third))
            verify(comboOf(1).currentIndex > 0)
        }

        function test_noCandidatesShowsTheEmptyNote() {
            dialog.openRequested()
            tryCompare(dialog, "opened", true)
            verify(find("wiredReconnectEmptyNote").visible)
            compare(find("wiredReconnectEmptyNote").text, "재연결할 등록 카메라가 없습니다.")
            verify(find("wiredReconnectIntro").visible)
            verify(find("wiredReconnectClosingNote").visible)
            compare(find("pairRow0"), null)
            compare(find("wiredReconnectOkButton").text, "연결")
            verify(!find("wiredReconnectOkButton").enabled)
            dialog.acceptClaim()
            compare(dialog.claimError, "")
            verify(dialog.opened)
        }
    }
}
