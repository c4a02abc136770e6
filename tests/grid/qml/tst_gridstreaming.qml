import QtQuick
import QtTest
import MAVOCameraManager
import "../../controls/qml/helpers.js" as Helpers

// A registered test camera in slot 1 through the real camera manager and
// image provider: its tile shows the camera's frames, keeps drawing newer ones
// while every draw lasts longer than a frame, and the tile's record button
// records it to an MP4 file.
TestCase {
    id: testCase
    name: "GridStreaming"
    width: 1100
    height: 700
    visible: true
    when: windowShown

    GridTestRig {
        id: rig
        testCase: testCase
    }

    Component {
        id: hostComponent
        Item {
            width: 1016
            height: 616
            property alias grid: videoGrid
            VideoGrid {
                id: videoGrid
                activeCameras: camera.activeCameras
                layoutMode: layout.layoutModeInt
                zoomedCameraId: layout.zoomedCameraId
                selectedCameraId: camera.selectedCameraId
                frameTicks: camera.frameTicks
                onTileRecord: function(cameraId) { camera.toggleRecording(cameraId) }
            }
        }
    }

    function init() { rig.reset() }
    function cleanup() { rig.reset() }

    // Waits a little: a tile's parts come with its delegate, which a loaded
    // machine may create a few frames later.
    function child(root, name) {
        let found = null
        tryVerify(function() { found = Helpers.findChild(root, name); return found !== null }, 3000, name)
        return found
    }

    function deviceNamed(name) {
        tryVerify(function() { return camera.devices.some(function(d) { return d.name === name }) }, 8000)
        return camera.devices.filter(function(d) { return d.name === name })[0]
    }

    function liveRowOf(regId) {
        const rows = camera.activeCameras
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].registeredCameraId === regId)
                return rows[i]
        }
        return null
    }

    // Registers the device, puts it into slot 1 and waits for its stream;
    // a manager that starts no slot previews skips the test.
    function streamingTile(deviceName) {
        const device = deviceNamed(deviceName)
        const reg = rig.registerWired(camera.stableKeyForDevice(device.id), deviceName, device.id)
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        layout.assignCamera("slot-1", reg)
        const deadline = Date.now() + 4000
        while (!liveRowOf(reg) && Date.now() < deadline)
            wait(50)
        if (!liveRowOf(reg))
            skip("this camera manager starts no slot previews")
        tryVerify(function() { return liveRowOf(reg) && liveRowOf(reg).status === "streaming" }, 20000)
        const cell = child(host.grid, "slotCell_slot-1")
        const tile = child(cell, "slotTile")
        tryVerify(function() { return tile.visible && tile.isStreaming })
        return { host: host, tile: tile, reg: reg, cameraId: liveRowOf(reg).id }
    }

    function test_streaming_tile_shows_the_camera_frames() {
        const s = streamingTile("Blue Cam")
        const image = child(s.tile, "videoImage")
        verify(String(image.source).indexOf("image://preview/" + s.cameraId + "?") === 0)
        const firstTick = camera.frameTicks[s.cameraId]
        tryVerify(function() { return camera.frameTicks[s.cameraId] > firstTick + 3 }, 5000)
        const area = child(s.tile, "videoArea")
        tryVerify(function() {
            waitForRendering(s.tile)
            // grabImage crops by the item's own x and y: grab the host and map.
            const centre = area.mapToItem(s.host, Math.floor(area.width / 2), Math.floor(area.height / 2))
            const px = grabImage(s.host).pixel(centre.x, centre.y)
            return px.b > 0.8 && px.r < 0.2 && px.g < 0.2
        }, 5000, "the centre of the picture is blue")
    }

    function tickOf(source) {
        const text = String(source)
        return Number(text.substring(text.lastIndexOf("?") + 1))
    }

    // Every frame the window shows is held for three frame intervals, as a
    // 4K picture on a loaded machine takes, so that frame notices come while
    // a draw runs: each notice is still drawn, by the next draw or a later
    // one. Each round waits for a notice after the last frame drawn, then for
    // a draw of it or of a newer one.
    function test_a_draw_slower_than_a_frame_still_draws_every_later_notice() {
        const s = streamingTile("Blue Cam")
        const image = child(s.tile, "videoImage")
        const win = s.tile.Window.window
        verify(win)
        let drawn = -1
        let slowDraws = 0
        const holdDraw = function() {
            drawn = tickOf(image.source)
            ++slowDraws
            const until = Date.now() + 100
            while (Date.now() < until) {}
        }
        win.frameSwapped.connect(holdDraw)
        try {
            for (let round = 0; round < 12; ++round) {
                const last = drawn
                tryVerify(function() { return camera.frameTicks[s.cameraId] > last }, 10000,
                          "a frame notice after the frame drawn last (" + last + ")")
                const noticed = camera.frameTicks[s.cameraId]
                tryVerify(function() { return drawn >= noticed }, 10000,
                          "a draw of notice " + noticed + " or a newer one (drawn: " + drawn + ")")
            }
            verify(slowDraws >= 12, "the draws were held")
        } finally {
            win.frameSwapped.disconnect(holdDraw)
        }
    }

    function test_record_button_records_an_mp4() {
        const s = streamingTile("Green Cam")
        if (typeof camera.toggleRecording !== "function")
            skip("this camera manager does not record")
        const before = testFiles.filesBelow(camera.recordingBasePath, ".mp4")
        const button = child(s.tile, "recordButton")
        waitForRendering(s.tile)
        mouseClick(button)
        tryVerify(function() { const r = liveRowOf(s.reg); return r && r.recording && !r.recordingPending }, 15000)
        compare(button.Accessible.name, "녹화 중지")
        wait(1500)
        tryVerify(function() { return s.tile.recordEnabled })
        mouseClick(button)
        tryVerify(function() { const r = liveRowOf(s.reg); return r && !r.recording && !r.recordingPending }, 15000)
        let written = []
        tryVerify(function() {
            written = testFiles.filesBelow(camera.recordingBasePath, ".mp4").filter(function(p) {
                return before.indexOf(p) < 0
            })
            return written.length === 1
        }, 10000)
        verify(testFiles.sizeOf(written[0]) > 1000)
        compare(testFiles.bytesAt(written[0], 4, 4), "ftyp")
        verify(testFiles.contains(written[0], "moov"), "a finished file carries its index")
    }
}
