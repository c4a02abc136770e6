import QtQuick
import QtTest

// Registrations and a clean slot layout for the grid tests, on the real
// registry and slot layout of the test file's engine.
QtObject {
    id: rig

    property TestCase testCase
    property int serialCounter: 0

    function registerWired(key, name, deviceId) {
        serialCounter += 1
        const id = registry.registerWired(key, name, deviceId ? deviceId : "", "RKA510", String(1000 + serialCounter),
                                          "", 0, "", name)
        testCase.verify(id.indexOf("reg_") === 0, "registered " + key + ": " + registry.statusMessage)
        return id
    }

    function registerWireless(name) {
        serialCounter += 1
        const id = registry.registerWireless(String(5000 + serialCounter), name, "", "", "RKA510",
                                             "NOLT_TEST" + serialCounter)
        testCase.verify(id.indexOf("reg_") === 0, "registered wireless: " + registry.statusMessage)
        return id
    }

    function reset() {
        layout.clearZoom()
        layout.setLayoutMode("single")
        layout.clearSlot("slot-1")
        layout.clearSlot("slot-2")
        const cams = registry.cameras
        for (let i = 0; i < cams.length; ++i)
            registry.unregisterCamera(cams[i].registeredCameraId)
        if (settingsStore.language !== "ko")
            settingsStore.setLanguageAndRetranslate("ko")
    }
}
