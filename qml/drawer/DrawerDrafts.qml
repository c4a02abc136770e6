import QtQuick

// The settings drawer's unsaved edits of its camera: the image settings, which
// a wired camera takes as one batch on Apply (a wireless camera's are written
// through at once and only mirrored here), and a wireless camera's network
// name and channel, which go to the camera only after their confirmation.
// Each draft starts again from the service when the drawer binds a camera.
QtObject {
    id: drafts

    // A wired camera's on/off drafts stay unset (-1) until the camera has
    // reported them, and Apply needs all three.
    property bool wired: false

    property int flip: -1
    property int mirror: -1
    property int focus: -1
    property int shading: 0
    property int sense: 0
    // From a reload of the image drafts until the controls show them again:
    // the controls' handlers write nothing back meanwhile.
    property bool syncing: false
    // Apply stays off from its click until the event loop turns, so that one
    // click sends one batch.
    property bool wiredApplyLatch: false
    readonly property bool wiredSelectionComplete: !wired || (flip >= 0 && mirror >= 0 && focus >= 0)

    readonly property string ssidPrefix: registry.wifiSsidPrefix
    // The network name behind the fixed prefix, as typed.
    property string ssid: ""
    readonly property string wifiSsid: ssidPrefix + ssid.trim()
    // -1 while the camera's channel is not known, 0 for AUTO.
    property int wifiChannel: 0

    // The image drafts were reloaded: a control whose binding a user's change
    // has broken is set to its draft again.
    signal imageReloaded()
    // The network name field shows suffix again.
    signal ssidReloaded(string suffix)

    function onOffDraft(settings, key, unset) {
        if (!settings || settings[key] === undefined || settings[key] === null)
            return unset
        return Number(settings[key]) > 0 ? 1 : 0
    }

    function levelDraft(settings, key) {
        if (!settings || settings[key] === undefined || settings[key] === null)
            return 0
        const n = Math.round(Number(settings[key]))
        return isNaN(n) ? 0 : n
    }

    function reloadImage() {
        const s = cameraSettings.imageSettings
        const unset = wired ? -1 : 0
        flip = onOffDraft(s, "flip", unset)
        mirror = onOffDraft(s, "mirror", unset)
        focus = onOffDraft(s, "focus", unset)
        shading = levelDraft(s, "shading")
        sense = levelDraft(s, "sense")
        if (syncing)
            return
        syncing = true
        Qt.callLater(drafts.finishImageReload)
    }

    function finishImageReload() {
        drafts.imageReloaded()
        syncing = false
    }

    function applyWired() {
        if (!wiredSelectionComplete || cameraSettings.busy || wiredApplyLatch)
            return
        wiredApplyLatch = true
        cameraSettings.applyWiredImageSettings({
            flip: flip > 0 ? 1 : 0,
            mirror: mirror > 0 ? 1 : 0,
            focus: focus > 0 ? 1 : 0,
            shading: shading,
            sense: sense
        })
        Qt.callLater(drafts.releaseWiredApplyLatch)
    }

    function releaseWiredApplyLatch() {
        wiredApplyLatch = false
    }

    function normalizeSsidSuffix(text) {
        return registry.editableWifiSsidSuffix((text === undefined || text === null) ? "" : String(text))
    }

    function reloadSsid() {
        const current = String(cameraSettings.wifiSsid || "").trim()
        ssid = normalizeSsidSuffix(current)
        drafts.ssidReloaded(ssid)
    }

    function clearSsid() {
        ssid = ""
        drafts.ssidReloaded("")
        if (cameraSettings.wifiSsidKnown)
            reloadSsid()
    }

    function reloadWifiChannel() {
        if (!cameraSettings.wifiChannelKnown) {
            wifiChannel = -1
            return
        }
        let n = Number(cameraSettings.wifiChannel || 0)
        if (!isFinite(n) || n < 0)
            n = 0
        if (n > cameraSettings.maxWifiChannel)
            n = cameraSettings.maxWifiChannel
        wifiChannel = Math.floor(n)
    }
}
