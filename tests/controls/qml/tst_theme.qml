import QtQuick
import QtTest
import MAVOCameraManager

TestCase {
    name: "Theme"

    function test_derived_tokens() {
        compare(Theme.controlTextRightInset, 33)
        verify(Theme.controlTextRightInset === 33)
        verify(Theme.bottomControlRowHeight === 40)
        compare(Theme.bottomControlInset, 8)
        verify(Qt.colorEqual(Theme.controlDisabledBackground, "#1f2327"))
        compare(Theme.controlFontSize, 14)
        compare(Theme.settingsSectionTitleSize, 16)
        compare(Theme.settingsSectionTitleToDesc, 4)
        compare(Theme.settingsSectionDescToControl, 8)
    }

    function test_literal_tokens_data() {
        return [
            { tag: "surface", token: Theme.surface, value: "#272A2D" },
            { tag: "surfaceSunken", token: Theme.surfaceSunken, value: "#1f2327" },
            { tag: "borderFrosted", token: Theme.borderFrosted, value: "#30FFFFFF" },
            { tag: "overlayScrim", token: Theme.overlayScrim, value: "#B3000000" },
            { tag: "overlayScrimHeavy", token: Theme.overlayScrimHeavy, value: "#8000002F" },
            { tag: "textMutedOverlay", token: Theme.textMutedOverlay, value: "#B3FFFFFF" },
            { tag: "dangerMuted", token: Theme.dangerMuted, value: "#FF9592" },
            { tag: "scrollbarThumbHover", token: Theme.scrollbarThumbHover, value: "#A8B0B8" },
        ]
    }

    function test_literal_tokens(data) {
        verify(Qt.colorEqual(data.token, data.value), data.tag + " is " + data.token)
    }

    function test_alpha_comes_first() {
        const scrim = Qt.color(Theme.overlayScrim)
        fuzzyCompare(scrim.a, 0xB3 / 255, 0.002)
        compare(scrim.r, 0)
        const frosted = Qt.color(Theme.borderFrosted)
        fuzzyCompare(frosted.a, 0x30 / 255, 0.002)
        compare(frosted.r, 1)
    }

    function test_sizes() {
        compare(Theme.controlRowHeight, 34)
        compare(Theme.closeIconButtonSize, 32)
        compare(Theme.scrollbarWidth, 6)
        compare(Theme.scrollbarGutter, 10)
        compare(Theme.cameraViewZoomStep, 0.25)
        compare(Theme.radiusPill, 16)
        compare(Theme.topBarHeight, 56)
    }

    function test_status_colour_data() {
        return [
            { tag: "streaming", status: "streaming", green: true },
            { tag: "online", status: "online", green: true },
            { tag: "connecting", status: "connecting", green: false },
            { tag: "error", status: "error", green: false },
            { tag: "empty", status: "", green: false },
            { tag: "undefined", status: undefined, green: false },
            { tag: "capitalised", status: "Streaming", green: false },
        ]
    }

    function test_status_colour(data) {
        const colour = Theme.cameraStatusIndicatorColor(data.status)
        verify(Qt.colorEqual(colour, data.green ? "#00B280" : "#E5484D"))
        verify(Qt.colorEqual(colour, data.green ? Theme.success : Theme.danger))
    }

    function test_split_prefix_data() {
        return [
            { tag: "korean", text: "고품질 (고용량)", delimiter: " (", prefix: "고품질", suffix: " (고용량)", emphasize: true },
            { tag: "english", text: "High quality (large size)", delimiter: " (", prefix: "High quality", suffix: " (large size)", emphasize: true },
            { tag: "japanese", text: "高画質 (大容量)", delimiter: " (", prefix: "高画質", suffix: " (大容量)", emphasize: true },
            { tag: "first occurrence", text: "a (b) (c)", delimiter: " (", prefix: "a", suffix: " (b) (c)", emphasize: true },
            { tag: "at index 0", text: " (x)", delimiter: " (", prefix: " (x)", suffix: "", emphasize: false },
            { tag: "not found", text: "plain", delimiter: " (", prefix: "plain", suffix: "", emphasize: false },
            { tag: "case-sensitive", text: "aXb", delimiter: "x", prefix: "aXb", suffix: "", emphasize: false },
            { tag: "empty text", text: "", delimiter: " (", prefix: "", suffix: "", emphasize: false },
            { tag: "undefined text", text: undefined, delimiter: " (", prefix: "", suffix: "", emphasize: false },
            { tag: "empty delimiter", text: "abc", delimiter: "", prefix: "abc", suffix: "", emphasize: false },
        ]
    }

    function test_split_prefix(data) {
        const split = Theme.splitPrefixBefore(data.text, data.delimiter)
        compare(split.prefix, data.prefix)
        compare(split.suffix, data.suffix)
        compare(split.emphasize, data.emphasize)
    }

    function test_combo_text_data() {
        return [
            { tag: "empty label wins", row: { label: "", ssid: "net" }, fallback: "f", expected: "" },
            { tag: "label", row: { label: "L", displayName: "D" }, fallback: "f", expected: "L" },
            { tag: "empty ssid passes", row: { ssid: "", displayLabel: "DL" }, fallback: "f", expected: "DL" },
            { tag: "ssid", row: { ssid: "net", displayLabel: "DL" }, fallback: "f", expected: "net" },
            { tag: "empty displayLabel passes", row: { displayLabel: "", displayName: "N" }, fallback: "f", expected: "N" },
            { tag: "empty displayName wins", row: { displayName: "", description: "desc" }, fallback: "f", expected: "" },
            { tag: "empty description wins", row: { description: "" }, fallback: "f", expected: "" },
            { tag: "no key", row: { other: 1 }, fallback: "f", expected: "f" },
            { tag: "no key no fallback", row: { other: 1 }, fallback: undefined, expected: "" },
            { tag: "null row", row: null, fallback: undefined, expected: "" },
            { tag: "null row fallback", row: null, fallback: "f", expected: "f" },
        ]
    }

    function test_combo_text(data) {
        compare(Theme.comboItemPlainText(data.row, data.fallback), data.expected)
    }

    function test_value_returned_unchanged() {
        compare(Theme.comboItemPlainText({ label: 7 }, "f"), 7)
        compare(typeof Theme.comboItemPlainText({ label: 7 }, "f"), "number")
    }

    function test_app_fonts_available() {
        verify(AppFonts)
        const font = AppFonts.fontForLanguage("en", 14)
        compare(font.pixelSize, 14)
        compare(font.family, "MAVO Sans")
        compare(AppFonts.fontForLanguage("ja", 18, 700).bold, true)
    }
}
