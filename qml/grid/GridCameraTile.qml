import QtQuick
import MAVOCameraManager

// A camera tile of the live grid filled from its camera's row of the camera
// manager, with its requests handed to the grid. A slot's tile and the zoomed
// tile say only how they name, place and close the camera.
CameraTile {
    id: tile

    required property var videoGrid
    // The camera's row; null while the tile waits for a camera.
    property var cam: null
    // The slot that a settings request names.
    property string settingsSlotId: ""
    // Whether the settings button works while there is no camera row.
    property bool settingsEnabledWithoutCamera: false

    cameraName: tile.cam && tile.cam.name ? String(tile.cam.name) : ""
    recording: tile.cam ? !!tile.cam.recording : false
    recordingPending: tile.cam ? !!tile.cam.recordingPending : false
    recordingStatus: tile.cam && tile.cam.recordingStatus ? String(tile.cam.recordingStatus) : "idle"
    recordingStartedAtMs: tile.cam && tile.cam.recordingStartedAtMs ? Number(tile.cam.recordingStartedAtMs) : 0
    settingsOpen: tile.videoGrid.settingsOpen
    settingsEnabled: tile.cam ? !(tile.cam.type === "wireless" && tile.cam.status !== "streaming")
                              : tile.settingsEnabledWithoutCamera
    tick: tile.cam ? tile.videoGrid.tickFor(tile.cam.id) : 0

    onClicked: tile.videoGrid.tileClicked(tile.cameraId)
    onZoomRequested: tile.videoGrid.tileZoom(tile.cameraId)
    onRecordToggled: tile.videoGrid.tileRecord(tile.cameraId)
    onSettingsRequested: tile.videoGrid.tileSettings(tile.cameraId, tile.settingsSlotId)
    onWifiReconnectRequested: function(registeredCameraId) { tile.videoGrid.tileWifiReconnect(registeredCameraId) }
    onViewScaleStepRequested: function(delta) { tile.videoGrid.changeZoom(delta) }
}
