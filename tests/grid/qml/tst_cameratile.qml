import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import GlyphTest
import "../../controls/qml/helpers.js" as Helpers

// The camera tile on its own: geometry, derived state, overlays, the
// recording badge, the buttons and the pointer input on the video surface.
TestCase {
    id: testCase
    name: "CameraTile"
    width: 1300
    height: 760
    visible: true
    when: windowShown

    Component {
        id: tileComponent
        CameraTile {
            width: 1000
            height: 600
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // The program's window, which lends its controls the font of the
    // interface language: the embedded family, borrowing no glyphs.
    Component {
        id: windowComponent
        ApplicationWindow {
            width: 1000
            height: 600
            visible: true
            font: AppFonts.fontForLanguage(settingsStore.language, Theme.fontSizeBody)
        }
    }

    function cleanup() {
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function make(props) {
        const tile = createTemporaryObject(tileComponent, testCase, props || {})
        verify(tile)
        return tile
    }

    function child(tile, name) {
        const found = Helpers.findChild(tile, name)
        verify(found, name)
        return found
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    // Qt Test spaces its mouse clicks beyond the double-click interval, so a
    // double tap is sent as two quick touches.
    function doubleTap(item) {
        const x = item.width / 2
        const y = item.height / 2
        for (let i = 0; i < 2; ++i) {
            touchEvent(item).press(0, item, x, y).commit()
            touchEvent(item).release(0, item, x, y).commit()
        }
    }

    // ---- geometry ----

    function test_video_area_geometry_data() {
        return [
            { tag: "dual cell", w: 496, h: 600, x: 0, y: 159, vw: 496, vh: 279 },
            { tag: "1000x600", w: 1000, h: 600, x: 63, y: 52, vw: 874.67, vh: 492 },
            { tag: "800x500", w: 800, h: 500, x: 52, y: 52, vw: 696.89, vh: 392 },
            { tag: "600x600", w: 600, h: 600, x: 0, y: 129, vw: 600, vh: 337.5 },
            { tag: "1280x720", w: 1280, h: 720, x: 96, y: 52, vw: 1088, vh: 612 },
            { tag: "300x100", w: 300, h: 100, x: 150, y: 52, vw: 0, vh: 0 },
        ]
    }

    function test_video_area_geometry(data) {
        const tile = make({ width: data.w, height: data.h })
        const area = child(tile, "videoArea")
        fuzzyCompare(area.width, data.vw, 0.01)
        fuzzyCompare(area.height, data.vh, 0.01)
        if (data.vw > 0) {
            compare(area.x, data.x)
            compare(area.y, data.y)
        }
        compare(tile.reservedTop, 52)
        compare(tile.reservedBottom, 56)
    }

    function test_image_source_follows_stream_and_tick() {
        const tile = make({ cameraId: "cam_0123456789ab", tick: 7, cameraStatus: "streaming" })
        const image = child(tile, "videoImage")
        compare(String(image.source), "image://preview/cam_0123456789ab?7")
        compare(image.fillMode, Image.PreserveAspectCrop)
        compare(image.cache, false)
        compare(image.asynchronous, false)
        verify(image.visible)
        tile.tick = 8
        compare(String(image.source), "image://preview/cam_0123456789ab?8")
        tile.cameraStatus = "connecting"
        compare(String(image.source), "")
        verify(!image.visible)
        tile.cameraStatus = "streaming"
        tile.cameraId = ""
        compare(String(image.source), "")
    }

    // The provider answers an unknown camera with a black frame: the surface
    // is black before the first frame.
    function test_black_before_first_frame() {
        const tile = make({ cameraId: "cam_ffffffffffff", tick: 1, cameraStatus: "streaming" })
        const area = child(tile, "videoArea")
        waitForRendering(tile)
        // grabImage crops by the item's own x and y: grab the tile and map.
        const centre = area.mapToItem(tile, Math.floor(area.width / 2), Math.floor(area.height / 2))
        const px = grabImage(tile).pixel(centre.x, centre.y)
        verify(Qt.colorEqual(px, "#000000"), "centre " + px)
    }

    // ---- derived state ----

    function test_effective_status_data() {
        return [
            { tag: "wireless streaming offline", type: "wireless", status: "streaming", online: false, want: "error" },
            { tag: "wireless error online", type: "wireless", status: "error", online: true, want: "online" },
            { tag: "wired streaming", type: "wired", status: "streaming", online: false, want: "streaming" },
            { tag: "wired error", type: "wired", status: "error", online: true, want: "error" },
            { tag: "wired connecting online", type: "wired", status: "connecting", online: true, want: "online" },
            { tag: "wired connecting offline", type: "wired", status: "connecting", online: false, want: "error" },
            { tag: "other type follows wired", type: "", status: "connecting", online: true, want: "online" },
        ]
    }

    function test_effective_status(data) {
        const tile = make({ cameraType: data.type, cameraStatus: data.status, registryOnline: data.online })
        compare(tile.effectiveStatus, data.want)
        const dot = child(tile, "onlineStatusDot")
        verify(Qt.colorEqual(dot.color, Theme.cameraStatusIndicatorColor(data.want)))
    }

    function test_action_rules_data() {
        return [
            { tag: "connecting slot", status: "connecting", fs: false, rec: false, pend: false,
              record: false, settings: false, full: false, unassign: true },
            { tag: "streaming pending", status: "streaming", fs: false, rec: false, pend: true,
              record: false, settings: true, full: true, unassign: false },
            { tag: "fullscreen error", status: "error", fs: true, rec: false, pend: false,
              record: false, settings: false, full: true, unassign: true },
            { tag: "recording", status: "streaming", fs: false, rec: true, pend: false,
              record: true, settings: true, full: true, unassign: false },
        ]
    }

    function test_action_rules(data) {
        const tile = make({ cameraId: "cam_1", cameraStatus: data.status, fullscreenView: data.fs,
                            recording: data.rec, recordingPending: data.pend })
        compare(tile.recordEnabled, data.record)
        compare(tile.settingsActionEnabled, data.settings)
        compare(tile.fullscreenActionEnabled, data.full)
        compare(tile.unassignEnabled, data.unassign)
        compare(child(tile, "recordButton").opacity, data.record ? 1.0 : 0.45)
    }

    function test_elapsed_text_data() {
        return [
            { tag: "59 s", secs: 59, want: "00:59" },
            { tag: "3599 s", secs: 3599, want: "59:59" },
            { tag: "one hour", secs: 3600, want: "1:00:00" },
            { tag: "a day less a second", secs: 86399, want: "23:59:59" },
            { tag: "25 hours", secs: 90000, want: "25:00:00" },
            { tag: "future start", secs: -30, want: "00:00" },
        ]
    }

    function test_elapsed_text(data) {
        const tile = make({ recording: true, recordingStartedAtMs: Date.now() - data.secs * 1000 - 200 })
        compare(tile.recordingElapsedText, data.want)
    }

    function test_recording_without_start_time_runs_no_clock() {
        const tile = make({ recording: true, recordingStartedAtMs: 0 })
        compare(tile.recordingElapsedText, "00:00")
        verify(!child(tile, "recordingClock").running)
        compare(child(tile, "recordingLabel").text, "REC 00:00")
    }

    function test_view_scale_clamp_and_pan_reset() {
        const tile = make({ cameraStatus: "streaming", digitalZoomEnabled: true, viewScale: 3.0 })
        compare(tile.effectiveViewScale, 2.0)
        tile.panX = 100
        tile.panY = 50
        tile.viewScale = 0.5
        compare(tile.effectiveViewScale, 1.0)
        compare(tile.panX, 0)
        compare(tile.panY, 0)
        verify(!tile.panEnabled)
    }

    // ---- connection overlay ----

    function test_connecting_overlay() {
        const tile = make({ cameraStatus: "connecting" })
        const spinner = child(tile, "connectionStatusSpinner")
        const label = child(tile, "connectionStatusLabel")
        verify(spinner.visible)
        verify(child(tile, "connectionStatusSpinnerAnimator").running)
        compare(label.text, "연결 중…")
        verify(Qt.colorEqual(label.color, Theme.textSecondary))
        verify(!child(tile, "wirelessWifiReconnectButton").visible)
        tile.cameraStatus = "streaming"
        verify(!child(tile, "connectionStatusColumn").visible)
        verify(!child(tile, "connectionStatusSpinnerAnimator").running)
    }

    function test_wired_failure_shows_label_alone() {
        const tile = make({ cameraStatus: "error", cameraType: "wired", registeredCameraId: "reg_1a2b3c4d" })
        const label = child(tile, "connectionStatusLabel")
        compare(label.text, "연결 실패")
        verify(Qt.colorEqual(label.color, "#FF6F6F"))
        verify(!child(tile, "connectionStatusSpinner").visible)
        verify(!child(tile, "wirelessWifiHintLabel").visible)
        verify(!child(tile, "wirelessWifiReconnectButton").visible)
    }

    function test_wireless_failure_call_to_action() {
        const tile = make({ cameraStatus: "error", cameraType: "wireless", registeredCameraId: "reg_1a2b3c4d",
                            cameraId: "cam_wireless_0123456789ab" })
        const hint = child(tile, "wirelessWifiHintLabel")
        const button = child(tile, "wirelessWifiReconnectButton")
        verify(hint.visible)
        compare(hint.text, "이 PC가 카메라 Wi-Fi에 연결되어 있지 않습니다")
        verify(button.visible)
        compare(button.text, "카메라 Wi-Fi에 연결")
        const reconnect = spy(tile, "wifiReconnectRequested")
        const clicks = spy(tile, "clicked")
        const area = child(tile, "videoArea")
        // A tap away from the button emits nothing.
        mouseClick(area, 20, 20)
        compare(clicks.count, 0)
        compare(reconnect.count, 0)
        mouseClick(button)
        compare(reconnect.count, 1)
        compare(reconnect.signalArguments[0][0], "reg_1a2b3c4d")
        // Back to connecting: the call to action leaves, the spinner returns.
        tile.cameraStatus = "connecting"
        verify(!button.visible)
        verify(child(tile, "connectionStatusSpinner").visible)
    }

    function test_wireless_failure_without_registration_shows_label_alone() {
        const tile = make({ cameraStatus: "error", cameraType: "wireless", registeredCameraId: "" })
        verify(!tile.showWirelessWifiCta)
        verify(!tile.wifiReconnectActionEnabled)
        verify(!child(tile, "wirelessWifiReconnectButton").visible)
    }

    // ---- top band ----

    function test_rec_badge_elapsed_and_blink() {
        const tile = make({ recording: true, recordingStartedAtMs: Date.now() - 307500 })
        const label = child(tile, "recordingLabel")
        const dot = child(tile, "recordingDot")
        compare(label.text, "REC 05:07")
        verify(Qt.colorEqual(label.color, "#FF9592"))
        verify(child(tile, "recordingBadge").visible)
        verify(child(tile, "recordingDotBlink").running)
        verify(child(tile, "recordingClock").running)
        tryVerify(function() { return dot.opacity < 0.9 }, 1000)
        tryCompare(label, "text", "REC 05:08", 2500)
    }

    function test_rec_warning_without_recording() {
        const tile = make({ recording: false, recordingStatus: "warning" })
        const label = child(tile, "recordingLabel")
        verify(child(tile, "recordingBadge").visible)
        compare(label.text, "REC 경고")
        verify(Qt.colorEqual(label.color, "#FFD4D2"))
        verify(!child(tile, "recordingDotBlink").running)
        compare(child(tile, "recordingDot").opacity, 1.0)
    }

    function test_rec_badge_draws_every_glyph_data() {
        const warnings = { ko: "REC 경고", en: "REC warning", ja: "REC 警告" }
        const rows = []
        for (const language of ["ko", "en", "ja"]) {
            rows.push({ tag: language + " recording", language: language, recording: true, secs: 307,
                        text: "REC 05:07" })
            rows.push({ tag: language + " past an hour", language: language, recording: true, secs: 3723,
                        text: "REC 1:02:03" })
            rows.push({ tag: language + " warning", language: language, recording: false, status: "warning",
                        text: warnings[language] })
            rows.push({ tag: language + " warning while recording", language: language, recording: true,
                        secs: 5, status: "warning", text: warnings[language] })
        }
        return rows
    }

    // Every character of the badge comes from a face that has its glyph, in
    // the window the program puts the tile in; the language is switched under
    // a live tile, as the user switches it. The time is drawn in a face whose
    // digits, colon and space share one advance, so that it keeps its width
    // as it counts, and Korean or Japanese in the language's own family.
    function test_rec_badge_draws_every_glyph(data) {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window)
        const tile = createTemporaryObject(tileComponent, window.contentItem, {
            recording: data.recording,
            recordingStatus: data.status || "idle",
            recordingStartedAtMs: data.recording ? Date.now() - data.secs * 1000 - 200 : 0
        })
        verify(tile)
        if (data.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate(data.language))
        const label = child(tile, "recordingLabel")
        compare(label.text, data.text)
        compare(label.font.pixelSize, Theme.fontSizeCaption)
        compare(label.font.weight, Font.Bold)
        const ownFamily = AppFonts.fontForLanguage(data.language, Theme.fontSizeCaption).family
        const faces = GlyphProbe.characterFaces(label)
        compare(faces.length, data.text.length)
        const missing = []
        const borrowed = []
        for (const face of faces) {
            if (!face.hasGlyph)
                missing.push(face.character + " (" + face.family + ")")
            if (face.character.charCodeAt(0) > 0x7f && face.family !== ownFamily)
                borrowed.push(face.character + " (" + face.family + ")")
        }
        compare(missing.join(" "), "", "characters without a glyph")
        compare(borrowed.join(" "), "", "characters not in " + ownFamily)
        if (/^REC [0-9:]+$/.test(data.text)) {
            const uneven = []
            const digit = faces.find(face => face.character === "0")
            for (const face of faces) {
                if (/[0-9: ]/.test(face.character) && face.advance !== digit.advance)
                    uneven.push(face.character + " (" + face.family + ")")
            }
            compare(uneven.join(" "), "", "time characters of another advance than 0 in " + digit.family)
        }
    }

    function test_camera_name_draws_every_glyph_data() {
        return [
            { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
            { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
            { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
        ]
    }

    // A camera's name may be in any script, whatever the interface language.
    function test_camera_name_draws_every_glyph(data) {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window)
        verify(settingsStore.setLanguageAndRetranslate(data.language))
        const tile = createTemporaryObject(tileComponent, window.contentItem, {
            cameraId: "cam_1", cameraName: data.name, cameraStatus: "streaming"
        })
        verify(tile)
        const label = child(tile, "onlineNameLabel")
        compare(label.text, data.name)
        compare(label.font.pixelSize, Theme.fontSizeCaption)
        compare(label.font.weight, Font.Bold)
        compare(GlyphProbe.missingGlyphs(label), "", "characters without a glyph")
    }

    function test_close_button_blocked_while_pending() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming", recordingPending: true })
        const button = child(tile, "closeButton")
        const close = spy(tile, "closeRequested")
        compare(button.opacity, 0.45)
        compare(child(tile, "closeIcon").opacity, 0.7)
        compare(button.Accessible.name, "슬롯에서 제거")
        mouseMove(button, button.width / 2, button.height / 2)
        mouseClick(button)
        compare(close.count, 0)
        verify(Qt.colorEqual(button.color, Theme.overlayScrimHeavy))
        compare(child(tile, "closeHover").cursorShape, Qt.ArrowCursor)
        const tip = button.ToolTip.toolTip
        wait(300)
        verify(!tip.visible)
        tryCompare(tip, "visible", true, 1000)
        compare(tip.text, "슬롯에서 제거")
        tile.recordingPending = false
        mouseClick(button)
        compare(close.count, 1)
    }

    function test_close_button_hidden_in_fullscreen() {
        const tile = make({ fullscreenView: true, recording: true })
        verify(!child(tile, "closeButton").visible)
        verify(child(tile, "recordingBadge").visible)
    }

    // ---- bottom band ----

    function test_record_button_names_and_taps() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming" })
        const button = child(tile, "recordButton")
        const toggled = spy(tile, "recordToggled")
        compare(button.Accessible.name, "녹화 시작")
        compare(child(tile, "recordGlyph").width, 14)
        mouseClick(button)
        compare(toggled.count, 1)
        tile.recording = true
        compare(button.Accessible.name, "녹화 중지")
        compare(child(tile, "recordGlyph").width, 12)
        tile.recordingPending = true
        mouseClick(button)
        compare(toggled.count, 1)
        verify(Qt.colorEqual(button.color, Theme.danger))
    }

    function test_record_button_pressed_colours() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming" })
        const button = child(tile, "recordButton")
        const toggled = spy(tile, "recordToggled")
        mousePress(button)
        verify(Qt.colorEqual(button.color, "#5C2022"))
        verify(Qt.colorEqual(button.border.color, Theme.dangerText))
        verify(Qt.colorEqual(child(tile, "recordGlyph").color, Theme.dangerText))
        mouseRelease(button)
        compare(toggled.count, 1)
    }

    function test_fab_row_order() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming" })
        const rec = child(tile, "recordButton")
        const set = child(tile, "settingsButton")
        const full = child(tile, "fullscreenButton")
        verify(full.x < set.x)
        verify(set.x < rec.x)
        compare(child(tile, "tileFabRow").width, 136)
        compare(set.Accessible.name, "카메라 설정 열기")
    }

    function test_fullscreen_button_in_single_layout() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming", fullscreenEnabled: false })
        const button = child(tile, "fullscreenButton")
        const zoom = spy(tile, "zoomRequested")
        compare(button.opacity, 0.45)
        compare(child(tile, "fullscreenIcon").opacity, 0.7)
        compare(button.Accessible.name, "전체화면")
        mouseMove(button, button.width / 2, button.height / 2)
        verify(Qt.colorEqual(button.color, Theme.surfaceRaised))
        compare(child(tile, "fullscreenHover").cursorShape, Qt.ArrowCursor)
        const tip = button.ToolTip.toolTip
        tryCompare(tip, "visible", true, 1500)
        compare(tip.text, "2분할에서만 전체화면을 사용할 수 있습니다")
        mouseClick(button)
        compare(zoom.count, 0)
    }

    function test_fullscreen_button_in_zoom_tile() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "error", fullscreenView: true })
        const button = child(tile, "fullscreenButton")
        const zoom = spy(tile, "zoomRequested")
        compare(button.Accessible.name, "전체화면 해제")
        compare(String(child(tile, "fullscreenIcon").source), "qrc:/icons/fullscreen-exit.svg")
        mouseClick(button)
        compare(zoom.count, 1)
    }

    function test_settings_button_follows_host_rule() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming", settingsEnabled: false })
        const settings = spy(tile, "settingsRequested")
        compare(child(tile, "settingsButton").opacity, 0.45)
        compare(child(tile, "recordButton").opacity, 1.0)
        mouseClick(child(tile, "settingsButton"))
        compare(settings.count, 0)
        tile.settingsEnabled = true
        mouseClick(child(tile, "settingsButton"))
        compare(settings.count, 1)
    }

    function test_chip_width_budget_data() {
        return [
            { tag: "400 px", w: 400, id: "cam_1", avail: 248 },
            { tag: "150 px", w: 150, id: "cam_1", avail: 0 },
            { tag: "no buttons", w: 400, id: "", avail: 392 },
        ]
    }

    function test_chip_width_budget(data) {
        const tile = make({ width: data.w, height: 300, cameraId: data.id, cameraName: "Cam" })
        const chip = child(tile, "onlineStatusChip")
        compare(child(tile, "tileFabRow").visible, data.id !== "")
        compare(chip.availableWidth, data.avail)
        compare(chip.chromeWidth, 58)
        verify(chip.width <= data.avail)
        const label = child(tile, "onlineNameLabel")
        compare(label.Layout.maximumWidth, Math.max(0, Math.min(chip.maxNameWidth, data.avail - 58)))
    }

    function test_empty_name_chip_is_chrome_only() {
        const tile = make({ cameraId: "cam_1", cameraName: "" })
        compare(child(tile, "onlineStatusChip").width, 58)
    }

    function test_long_name_is_elided_with_tooltip() {
        const longName = "Camera with a rather long name that never fits"
        const tile = make({ cameraId: "cam_1", cameraName: longName })
        const label = child(tile, "onlineNameLabel")
        const chip = child(tile, "onlineStatusChip")
        tryVerify(function() { return label.truncated })
        verify(label.width <= chip.maxNameWidth + 0.5)
        mouseMove(chip, chip.width / 2, chip.height / 2)
        const tip = chip.ToolTip.toolTip
        tryCompare(tip, "visible", true, 1500)
        compare(tip.text, longName)
    }

    function test_short_name_has_no_tooltip() {
        const tile = make({ cameraId: "cam_1", cameraName: "Cam" })
        const chip = child(tile, "onlineStatusChip")
        verify(!child(tile, "onlineNameLabel").truncated)
        mouseMove(chip, chip.width / 2, chip.height / 2)
        wait(700)
        verify(!chip.ToolTip.toolTip.visible || chip.ToolTip.toolTip.parent !== chip)
    }

    function test_name_is_plain_text() {
        const tile = make({ cameraId: "cam_1", cameraName: "<b>x</b>" })
        const label = child(tile, "onlineNameLabel")
        compare(label.textFormat, Text.PlainText)
        compare(label.text, "<b>x</b>")
        verify(label.implicitWidth > child(tile, "nameWidthProbe").implicitWidth / 10 * 3)
    }

    function test_chip_accessible_name_is_type() {
        const tile = make({ cameraType: "wireless" })
        compare(child(tile, "onlineStatusChip").Accessible.name, "무선")
    }

    function test_settings_dim_and_surface_lift() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "streaming", settingsOpen: true })
        const dim = child(tile, "settingsTileDim")
        verify(dim.visible)
        compare(dim.z, 50)
        compare(child(tile, "videoArea").z, 51)
        tile.cameraStatus = "connecting"
        compare(child(tile, "videoArea").z, 0)
    }

    // ---- pointer input on the surface ----

    function test_wheel_steps() {
        const tile = make({ cameraStatus: "streaming", digitalZoomEnabled: true })
        const area = child(tile, "videoArea")
        const steps = spy(tile, "viewScaleStepRequested")
        mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
        compare(steps.count, 1)
        compare(steps.signalArguments[0][0], 0.25)
        mouseWheel(area, area.width / 2, area.height / 2, 0, -120)
        compare(steps.signalArguments[1][0], -0.25)
        mouseWheel(area, area.width / 2, area.height / 2, 120, 0)
        compare(steps.count, 2)
    }

    Component {
        id: wheelCatcherComponent
        Item {
            width: 1000
            height: 600
            property int wheels: 0
            MouseArea {
                anchors.fill: parent
                onWheel: function(wheel) { parent.wheels += 1 }
            }
            CameraTile {
                objectName: "caughtTile"
                anchors.fill: parent
                cameraStatus: "streaming"
                digitalZoomEnabled: true
            }
        }
    }

    // A horizontal scroll and a wheel over a tile without zoom reach what
    // lies behind the tile.
    function test_unaccepted_wheels_pass_on() {
        const host = createTemporaryObject(wheelCatcherComponent, testCase)
        const tile = child(host, "caughtTile")
        const area = child(tile, "videoArea")
        const steps = spy(tile, "viewScaleStepRequested")
        mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
        compare(host.wheels, 0)
        // The handler stays active for a moment after a step and then takes
        // any wheel; a new gesture starts after that.
        wait(250)
        mouseWheel(area, area.width / 2, area.height / 2, 120, 0)
        compare(host.wheels, 1)
        tile.digitalZoomEnabled = false
        mouseWheel(area, area.width / 2, area.height / 2, 0, 120)
        compare(host.wheels, 2)
        compare(steps.count, 1)
    }

    function test_pan_drag_limits_data() {
        return [
            { tag: "1.5", scale: 1.5, x: 160, y: 90 },
            { tag: "2.0", scale: 2.0, x: 320, y: 180 },
        ]
    }

    function test_pan_drag_limits(data) {
        // 640 x 360 surface: 640 wide tile, 360 + 108 high.
        const tile = make({ width: 640, height: 468, cameraStatus: "streaming", digitalZoomEnabled: true,
                            viewScale: data.scale })
        const area = child(tile, "videoArea")
        compare(area.width, 640)
        compare(area.height, 360)
        verify(tile.panEnabled)
        compare(child(tile, "panHover").cursorShape, Qt.OpenHandCursor)
        const clicks = spy(tile, "clicked")
        mousePress(area, 100, 80)
        for (let i = 1; i <= 10; ++i)
            mouseMove(area, 100 + i * 50, 80 + i * 50)
        verify(child(tile, "panDrag").active)
        compare(child(tile, "panHover").cursorShape, Qt.ClosedHandCursor)
        mouseRelease(area, 600, 580)
        compare(tile.panX, data.x)
        compare(tile.panY, data.y)
        compare(clicks.count, 0)
        tile.viewScale = 1.0
        compare(tile.panX, 0)
        compare(tile.panY, 0)
    }

    function test_pan_clamps_when_zooming_out() {
        const tile = make({ width: 640, height: 468, cameraStatus: "streaming", digitalZoomEnabled: true,
                            viewScale: 2.0 })
        tile.panX = 320
        tile.panY = -180
        tile.viewScale = 1.5
        compare(tile.panX, 160)
        compare(tile.panY, -90)
    }

    function test_drag_at_one_does_nothing() {
        const tile = make({ width: 640, height: 468, cameraStatus: "streaming", digitalZoomEnabled: true })
        const area = child(tile, "videoArea")
        verify(!child(tile, "panDrag").enabled)
        mouseDrag(area, 100, 100, 200, 100)
        compare(tile.panX, 0)
    }

    function test_double_tap_data() {
        return [
            { tag: "dual streaming", props: { cameraStatus: "streaming", fullscreenEnabled: true }, clicks: 2, zooms: 1 },
            { tag: "single layout", props: { cameraStatus: "streaming", fullscreenEnabled: false }, clicks: 2, zooms: 0 },
            { tag: "zoom tile in error", props: { cameraStatus: "error", fullscreenView: true }, clicks: 2, zooms: 1 },
            { tag: "compact connecting", props: { cameraStatus: "connecting", compactConnecting: true }, clicks: 0, zooms: 0 },
        ]
    }

    function test_double_tap(data) {
        const tile = make(data.props)
        const area = child(tile, "videoArea")
        const clicks = spy(tile, "clicked")
        const zooms = spy(tile, "zoomRequested")
        doubleTap(area)
        compare(clicks.count, data.clicks)
        compare(zooms.count, data.zooms)
    }

    function test_single_tap_clicks_once() {
        const tile = make({ cameraStatus: "streaming" })
        const clicks = spy(tile, "clicked")
        mouseClick(child(tile, "videoArea"))
        compare(clicks.count, 1)
    }

    // The accessibility press action follows the rule of the tap.
    function test_keyboard_free_press_actions_follow_rules() {
        const tile = make({ cameraId: "cam_1", cameraStatus: "connecting" })
        const toggled = spy(tile, "recordToggled")
        const close = spy(tile, "closeRequested")
        child(tile, "recordButton").Accessible.pressAction()
        compare(toggled.count, 0)
        child(tile, "closeButton").Accessible.pressAction()
        compare(close.count, 1)
        tile.cameraStatus = "streaming"
        child(tile, "recordButton").Accessible.pressAction()
        compare(toggled.count, 1)
    }
}
