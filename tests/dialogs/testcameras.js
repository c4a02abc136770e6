// Test cameras of the in-process device provider, registered, put in the
// grid's slots and streaming through the real camera manager. Every function
// takes the calling TestCase for its waits; camera, registry and layout are
// the services of the caller's engine.

// Plugs the named test cameras ("name|path;…") and registers each as a wired
// camera with the given display names; returns the registration ids.
function registerStreamingCameras(tc, probe, configs, names) {
    probe.plugTestCameras(configs)
    const count = configs.split(";").length
    tc.tryVerify(function() { return camera.devices.length >= count }, 5000, "test cameras listed")
    const ids = []
    for (let i = 0; i < count; ++i) {
        const d = camera.devices[i]
        const name = names && names[i] ? names[i] : ""
        const id = registry.registerWired(d.stableKey, name, d.id, "RKA310", String(701 + i), "", 0, "", name)
        tc.verify(id !== "", registry.statusMessage)
        ids.push(id)
    }
    return ids
}

// The active row of a registration, or null.
function liveRow(regId) {
    const rows = camera.activeCameras || []
    for (let i = 0; i < rows.length; ++i) {
        if (rows[i].registeredCameraId === regId)
            return rows[i]
    }
    return null
}

// Puts the registrations into slot-1 (and slot-2) and waits until each
// streams; returns their live camera ids.
function streamInSlots(tc, regIds) {
    layout.setLayoutMode(regIds.length > 1 ? "dual" : "single")
    const live = []
    for (let i = 0; i < regIds.length; ++i) {
        tc.verify(layout.assignCamera("slot-" + (i + 1), regIds[i]))
        const id = regIds[i]
        tc.tryVerify(function() { const r = liveRow(id); return r !== null && r.status === "streaming" }, 15000,
                     "camera streams")
        live.push(liveRow(id).id)
    }
    return live
}

// Whether the registration's recording runs past its start (a starting
// recording cannot be stopped yet).
function recordingRuns(regId) {
    const r = liveRow(regId)
    return r !== null && r.recording === true && r.recordingStatus === "recording"
}

function startRecordingOf(tc, regId) {
    const row = liveRow(regId)
    tc.verify(row !== null)
    camera.startRecording(row.id)
    tc.tryVerify(function() { return recordingRuns(regId) }, 20000, "recording runs")
}

// Stops every recording once it runs and waits until none is running,
// starting or stopping.
function stopAllRecordings(tc) {
    tc.tryVerify(function() {
        const rows = camera.activeCameras || []
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].recording && rows[i].recordingStatus === "recording")
                camera.stopRecording(rows[i].id)
        }
        return camera.activeRecordingCount() === 0
    }, 30000, "recordings ended")
}

// Empties the slots, unregisters every camera and unplugs the test cameras.
function clearAll(tc, probe) {
    stopAllRecordings(tc)
    layout.clearSlot("slot-1")
    layout.clearSlot("slot-2")
    const ids = registry.cameras.map(function(c) { return c.registeredCameraId })
    for (let i = 0; i < ids.length; ++i)
        tc.verify(registry.unregisterCamera(ids[i]), registry.statusMessage)
    probe.unplugTestCameras()
    tc.tryCompare(camera.activeCameras, "length", 0, 10000)
}
