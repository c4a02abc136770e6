import QtQml
import MAVOCameraManager

// The recording requests of the live grid, checked for an H.264 encoder
// before the camera manager is asked: without one, a request that would
// encode opens encoderDialog and nothing starts. Stopping and a wireless
// stream copy ("original") need no encoder.
QtObject {
    id: gate

    // The camera manager; a test may hand in another object with the same members.
    property var cameraService: camera
    // Opened when a request needs an encoder that the PC lacks.
    property var encoderDialog: null

    // Whether a start or stop of recording is running anywhere.
    readonly property int bulkRecordStopCount: {
        gate.cameraService.activeCameras
        return gate.cameraService.activeRecordingCount()
    }

    function activeCameraById(id) {
        return CameraRows.byId(gate.cameraService.activeCameras, id)
    }

    function recordingRequiresH264Encoder(cameraId) {
        if (!cameraId)
            return true
        const info = gate.cameraService.recordingInfo(cameraId)
        if (info && info.recording === true)
            return false
        const row = gate.activeCameraById(cameraId)
        // The camera's own output profile decides, not the selected slot's:
        // a wireless camera recorded as "original" is copied, not encoded.
        if (row && info && settingsStore.recordingStreamCopies(String(row.type || ""),
                                                               String(info.recordingOutputProfile || "")))
            return false
        return true
    }

    function refusedForEncoder(cameraId) {
        if (gate.cameraService.h264EncoderAvailable || !gate.recordingRequiresH264Encoder(cameraId))
            return false
        if (gate.encoderDialog)
            gate.encoderDialog.open()
        return true
    }

    function requestRecording(cameraId) {
        if (!cameraId || gate.refusedForEncoder(cameraId))
            return
        gate.cameraService.toggleRecording(cameraId)
    }

    function requestRecordingAllEligible() {
        const rows = gate.cameraService.activeCameras || []
        for (let i = 0; i < rows.length; ++i) {
            const row = rows[i]
            if (row.status !== "streaming" || row.recording === true || row.recordingPending === true)
                continue
            if (gate.refusedForEncoder(row.id))
                return
        }
        gate.cameraService.startRecordingAllEligible()
    }

    function requestStopRecordingAll() {
        gate.cameraService.stopRecordingAll()
    }

    function requestBulkRecordToggle() {
        if (gate.bulkRecordStopCount > 0) {
            if (gate.cameraService.canStopRecordingAll())
                gate.requestStopRecordingAll()
            return
        }
        gate.requestRecordingAllEligible()
    }
}
