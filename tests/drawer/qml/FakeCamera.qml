import QtQuick

// Stands in for the camera manager where a test needs a camera state that the
// real manager does not hold long enough (see tst_drawerrecordingstates):
// the active rows, the recording info and the source-matched output profile,
// as the manager reports them.
QtObject {
    id: fake

    property var activeCameras: []
    property string selectedCameraId: ""
    property string recordingBasePath: ""
    // Per camera id: the recording info's own keys laid over the defaults.
    property var infos: ({})
    // Per camera id: {width, height, fps}.
    property var currentFormats: ({})
    property bool reencodeAvailable: true
    property int selectCalls: 0

    signal selectedChanged()
    signal formatsChanged()
    signal recordingSlotBasePathsChanged()
    signal outputStatusChanged(string cameraId)

    readonly property var profileTable: [
        { id: "1080p30", w: 1920, h: 1080, fps: 30 }, { id: "1080p15", w: 1920, h: 1080, fps: 15 },
        { id: "720p30", w: 1280, h: 720, fps: 30 }, { id: "540p30", w: 960, h: 540, fps: 30 },
        { id: "360p30", w: 640, h: 360, fps: 30 }, { id: "480p30", w: 854, h: 480, fps: 30 },
        { id: "240p30", w: 426, h: 240, fps: 30 }
    ]

    function selectCamera(id) {
        selectCalls += 1
        if (id !== selectedCameraId) {
            selectedCameraId = id
            selectedChanged()
        }
    }

    function rowOf(id) {
        for (let i = 0; i < activeCameras.length; ++i) {
            if (activeCameras[i].id === id)
                return activeCameras[i]
        }
        return null
    }

    function setRow(id, changes) {
        const rows = activeCameras.slice()
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].id === id)
                rows[i] = Object.assign({}, rows[i], changes)
        }
        activeCameras = rows
    }

    function setInfo(id, changes) {
        const all = Object.assign({}, infos)
        all[id] = Object.assign({}, all[id] || {}, changes)
        infos = all
    }

    function recordingInfo(id) {
        const row = rowOf(id)
        const info = { slotIndex: 1, recording: !!row && row.recording === true,
                       recordingPending: !!row && row.recordingPending === true,
                       recordingReencodeAvailable: reencodeAvailable, recordingQueueDrops: 0 }
        if (row && row.type === "wireless") {
            info.resolution = "1920×1080"
            info.fps = "30"
        }
        return Object.assign(info, infos[id] || {})
    }

    function outputStatus(id) {
        return ({})
    }

    function recordingReencodeAvailable() {
        return reencodeAvailable
    }

    // The fake's cameras are wired: the manager closes none of their
    // recording choices.
    function recordingChoiceLocks(id, profile) {
        return { streamCopy: false, qualityNeedsMissingCodecs: false, outputProfileNeedsMissingCodecs: false,
                 qualitySelectable: true }
    }

    function currentFormat(id) {
        return currentFormats[id] || ({})
    }

    function recordingOutputProfileIdForSource(w, h, fps) {
        if (w < 1 || h < 1 || fps < 1)
            return "1080p30"
        for (let i = 0; i < profileTable.length; ++i) {
            const p = profileTable[i]
            if (p.w === w && p.h === h && p.fps === fps)
                return p.id
        }
        let best = profileTable[0]
        let bestScore = Infinity
        for (let i = 0; i < profileTable.length; ++i) {
            const p = profileTable[i]
            const score = Math.abs(p.w * p.h - w * h) * 1000 + Math.abs(p.fps - fps)
            if (score < bestScore) {
                best = p
                bestScore = score
            }
        }
        return best.id
    }

    function preferredRecordingOutputProfileForCamera(id) {
        if (!id)
            return ""
        const f = currentFormat(id)
        if (f.width >= 1 && f.height >= 1 && f.fps >= 1)
            return recordingOutputProfileIdForSource(f.width, f.height, f.fps)
        const row = rowOf(id)
        return (row && row.type === "wireless") ? "1080p30" : ""
    }
}
