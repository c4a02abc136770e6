import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import MAVOCameraManager
import GlyphTest
import "helpers.js" as Helpers

TestCase {
    id: testCase
    name: "CompactComboBox"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: comboComponent
        CompactComboBox {
            objectName: "combo"
            x: 10
            y: 10
            width: 200
        }
    }

    Component {
        id: settingsComboComponent
        SettingsComboBox {
            x: 10
            y: 10
            width: 200
        }
    }

    Component {
        id: cellComponent
        Item {
            width: 150
            height: 60
            property alias combo: cellCombo
            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingSm
                anchors.rightMargin: Theme.spacingSm
                CompactComboBox {
                    id: cellCombo
                    objectName: "cellCombo"
                    Layout.fillWidth: true
                    model: [{ displayName: "(비어 있음)", registeredCameraId: "" },
                            { displayName: "A camera with a rather long name", registeredCameraId: "c1" }]
                }
            }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: digitsValidator
        RegularExpressionValidator { regularExpression: /[0-9]*/ }
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function rows(n) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push({ label: "Row " + i })
        return list
    }

    function makeCombo(props) {
        const combo = createTemporaryObject(comboComponent, testCase, props || {})
        verify(combo)
        return combo
    }

    function field(combo) {
        return Helpers.findChild(combo.contentItem, "comboField")
    }

    function list(combo) {
        return combo.popup.contentItem
    }

    function openPopup(combo) {
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        const view = list(combo)
        tryVerify(() => view.count === combo.count)
        return view
    }

    function rowAt(combo, index) {
        const view = list(combo)
        view.positionViewAtIndex(index, ListView.Contain)
        const row = view.itemAtIndex(index)
        verify(row, "row " + index)
        return row
    }

    function test_closed_geometry() {
        const combo = makeCombo({ model: rows(3) })
        compare(combo.height, 34)
        compare(combo.implicitHeight, Theme.controlRowHeight)
        compare(combo.topPadding, 0)
        compare(combo.leftPadding, 0)
        const f = field(combo)
        compare(f.width, combo.width - 33)
        compare(f.height, combo.height)
        const chevron = Helpers.findChild(combo, "comboChevron")
        compare(chevron.width, 13)
        compare(chevron.height, 13)
        compare(chevron.x + chevron.width, combo.width - 12)
        compare(chevron.sourceSize.width, 26)
        compare(chevron.source.toString(), "qrc:/icons/chevron-down.svg")
        compare(chevron.status, Image.Ready)
        const background = combo.background
        compare(background.radius, 8)
        compare(background.border.width, 1)
    }

    function test_in_a_150_cell() {
        const cell = createTemporaryObject(cellComponent, testCase)
        const combo = cell.combo
        compare(combo.width, 134)
        compare(combo.height, 34)
        compare(field(combo).width, 134 - 33)
        const label = Helpers.findChild(combo, "comboFieldLabel")
        compare(label.elided, false)
        combo.currentIndex = 1
        verify(label.elided)
    }

    function test_popup_height_data() {
        return [
            { tag: "0 rows", count: 0, height: 8 },
            { tag: "3 rows", count: 3, height: 110 },
            { tag: "6 rows", count: 6, height: 212 },
            { tag: "20 rows", count: 20, height: 212 },
        ]
    }

    function test_popup_height(data) {
        const combo = makeCombo({ model: rows(data.count) })
        compare(combo.popup.height, data.height)
        if (data.count === 0)
            return
        const view = openPopup(combo)
        compare(combo.popup.height, data.height)
        compare(combo.popup.y, combo.height - 1)
        compare(combo.popup.width, combo.width)
        compare(combo.popup.padding, 4)
        compare(view.rightMargin, 10)
        const bar = Helpers.findChild(view, "comboScrollBar") || view.ScrollBar.vertical
        verify(bar)
        compare(bar.visible, true)
        if (data.count > 6)
            verify(bar.size < 1.0)
        else
            compare(bar.size, 1.0)
        compare(Helpers.findChild(combo, "comboChevron").source.toString(), "qrc:/icons/chevron-up.svg")
    }

    // The program's window, which lends its controls the font of the
    // interface language: the embedded family, borrowing no glyphs.
    Component {
        id: windowComponent
        ApplicationWindow {
            property string language: "en"
            width: 400
            height: 400
            visible: true
            font: AppFonts.fontForLanguage(language, Theme.fontSizeBody)
            property alias combo: windowCombo
            CompactComboBox {
                id: windowCombo
                x: 10
                y: 10
                width: 300
                textRole: "displayName"
            }
        }
    }

    function test_names_draw_every_glyph_data() {
        return [
            { tag: "korean name, english interface", language: "en", name: "거실 카메라" },
            { tag: "japanese name, english interface", language: "en", name: "リビングのカメラ" },
            { tag: "english name, japanese interface", language: "ja", name: "Hall camera" },
        ]
    }

    // Rows name cameras, devices and networks, in any script whatever the
    // interface language: the field and the open rows draw every glyph.
    function test_names_draw_every_glyph(data) {
        const window = createTemporaryObject(windowComponent, testCase, { language: data.language })
        verify(window)
        const combo = window.combo
        combo.model = [{ displayName: data.name, registeredCameraId: "c1" },
                       { displayName: "S/N " + data.name, registeredCameraId: "c2", emphasizePrefixBefore: " " }]
        combo.currentIndex = 0
        const fieldLabel = Helpers.findChild(field(combo), "comboPlainLabel")
        compare(fieldLabel.text, data.name)
        compare(GlyphProbe.missingGlyphs(fieldLabel), "", "field")
        openPopup(combo)
        const plain = Helpers.findChild(rowAt(combo, 0), "comboPlainLabel")
        compare(plain.text, data.name)
        compare(GlyphProbe.missingGlyphs(plain), "", "row")
        const suffix = Helpers.findChild(rowAt(combo, 1), "comboSuffixLabel")
        compare(suffix.text, " " + data.name)
        compare(GlyphProbe.missingGlyphs(suffix), "", "suffix of a split row")
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
    }

    function test_rows_exist_only_while_open() {
        const combo = makeCombo({ model: rows(3) })
        compare(list(combo).count, 0)
        openPopup(combo)
        compare(list(combo).count, 3)
        keyClick(Qt.Key_Escape)
        tryCompare(combo.popup, "visible", false)
        compare(list(combo).count, 0)
    }

    function test_pointer_commit_keeps_focus() {
        const combo = makeCombo({ model: rows(5), currentIndex: 0 })
        const spy = createTemporaryObject(spyComponent, testCase, { target: combo, signalName: "activated" })
        openPopup(combo)
        const row = rowAt(combo, 3)
        compare(row.height, 34)
        compare(row.width, list(combo).width)
        mouseClick(row)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 3)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 3)
        compare(combo.activeFocus, true)
        compare(combo.displayText, "Row 3")
    }

    function test_host_rebuilding_model_during_activated() {
        const combo = makeCombo({ model: rows(4), currentIndex: 0 })
        let seen = -1
        combo.activated.connect(function(index) {
            seen = combo.currentIndex
            combo.model = rows(2)
        })
        openPopup(combo)
        mouseClick(rowAt(combo, 2))
        tryCompare(combo.popup, "visible", false)
        compare(seen, 2)
        compare(combo.count, 2)
        compare(combo.activeFocus, true)
    }

    function test_escape_keeps_index_and_drops_focus() {
        const combo = makeCombo({ model: rows(5), currentIndex: 1 })
        const spy = createTemporaryObject(spyComponent, testCase, { target: combo, signalName: "activated" })
        openPopup(combo)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(combo.highlightedIndex, 3)
        compare(list(combo).currentIndex, 3)
        keyClick(Qt.Key_Escape)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 1)
        compare(spy.count, 0)
        compare(combo.activeFocus, false)
        compare(combo.focus, false)
    }

    function test_press_outside_closes_without_change() {
        const combo = makeCombo({ model: rows(3), currentIndex: 2 })
        openPopup(combo)
        mouseClick(testCase, 390, 390)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 2)
        compare(combo.activeFocus, false)
    }

    function test_keyboard_accept_is_the_base_types() {
        const combo = makeCombo({ model: [{ label: "A" }, { label: "B", comboEnabled: false }, { label: "C" }],
                                  currentIndex: 0 })
        const spy = createTemporaryObject(spyComponent, testCase, { target: combo, signalName: "activated" })
        openPopup(combo)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(combo.popup, "visible", false)
        // The base type does not refuse a disabled row; hosts check it themselves.
        compare(spy.count, 1)
        compare(combo.currentIndex, 1)
        compare(combo.activeFocus, false)
    }

    function test_disabled_row() {
        const combo = makeCombo({ model: [{ label: "A" }, { label: "B", comboEnabled: false }, { label: "C" }],
                                  currentIndex: 0 })
        const spy = createTemporaryObject(spyComponent, testCase, { target: combo, signalName: "activated" })
        openPopup(combo)
        const row = rowAt(combo, 1)
        compare(row.enabled, false)
        compare(row.opacity, 0.45)
        verify(Qt.colorEqual(row.background.color, "transparent"))
        verify(Qt.colorEqual(Helpers.findChild(row, "comboPlainLabel").color, Theme.controlDisabledText))
        mouseMove(row)
        compare(combo.highlightedIndex === 1 && row.highlighted, false)
        mouseClick(row)
        wait(50)
        compare(combo.popup.visible, true)
        compare(combo.currentIndex, 0)
        compare(spy.count, 0)
    }

    function test_combo_enabled_values_data() {
        return [
            { tag: "true", value: true, enabled: true },
            { tag: "null", value: null, enabled: true },
            { tag: "zero", value: 0, enabled: true },
            { tag: "missing", value: undefined, enabled: true },
            { tag: "false", value: false, enabled: false },
        ]
    }

    function test_combo_enabled_values(data) {
        const row0 = { label: "A" }
        if (data.value !== undefined)
            row0.comboEnabled = data.value
        const combo = makeCombo({ model: [row0, { label: "B" }], currentIndex: 1 })
        openPopup(combo)
        const row = rowAt(combo, 0)
        compare(row.enabled, data.enabled)
        compare(row.opacity, data.enabled ? 1.0 : 0.45)
    }

    function test_highlighted_and_hovered_rows() {
        const combo = makeCombo({ model: [{ label: "A", registeredCameraId: "" }, { label: "B", registeredCameraId: "x" }],
                                  currentIndex: 1 })
        openPopup(combo)
        const highlighted = rowAt(combo, combo.highlightedIndex)
        verify(highlighted.highlighted)
        verify(Qt.colorEqual(highlighted.background.color, Theme.primary))
        verify(Qt.colorEqual(Helpers.findChild(highlighted, "comboPlainLabel").color, Theme.textOnPrimary))
        const muted = rowAt(combo, 0)
        compare(muted.highlighted, false)
        verify(Qt.colorEqual(Helpers.findChild(muted, "comboPlainLabel").color, Theme.textMutedOverlay))
        compare(muted.background.radius, 4)
    }

    function test_closed_field_states() {
        const combo = makeCombo({ model: rows(2), currentIndex: 0 })
        const background = combo.background
        verify(Qt.colorEqual(background.color, Theme.surfaceRaised))
        verify(Qt.colorEqual(background.border.color, Theme.borderSubtle))
        mouseMove(combo, 20, 10)
        tryCompare(combo, "hovered", true)
        verify(Qt.colorEqual(background.color, "#363A3F"))
        mousePress(combo, 20, 10)
        verify(Qt.colorEqual(background.color, "#272A2D"))
        mouseRelease(combo, 20, 10)
        tryCompare(combo.popup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(combo.popup, "visible", false)

        combo.enabled = false
        compare(combo.hoverEnabled, false)
        verify(Qt.colorEqual(background.color, "#1f2327"))
        verify(Qt.colorEqual(background.border.color, "#383C42"))
        verify(Qt.colorEqual(Helpers.findChild(combo, "comboPlainLabel").color, "#515861"))
        compare(Helpers.findChild(combo, "comboHover").enabled, false)
        mouseClick(combo)
        wait(50)
        compare(combo.popup.visible, false)
    }

    function test_disabled_control_disables_every_row() {
        const combo = makeCombo({ model: rows(3), currentIndex: 0, enabled: false })
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        tryVerify(() => list(combo).count === 3)
        for (let i = 0; i < 3; ++i) {
            compare(rowAt(combo, i).enabled, false)
            compare(rowAt(combo, i).opacity, 0.45)
        }
    }

    function test_pointer_cursor() {
        const combo = makeCombo({ model: rows(2) })
        const hover = Helpers.findChild(combo, "comboHover")
        compare(hover.cursorShape, Qt.PointingHandCursor)
        compare(hover.enabled, true)
    }

    function test_placeholder() {
        const combo = makeCombo({ model: [{ label: "A (b)", emphasizePrefixBefore: " (" }], placeholderText: "Choose", currentIndex: -1 })
        const f = field(combo)
        compare(f.showingPlaceholder, true)
        compare(f.resolvedPlain, "Choose")
        const plain = Helpers.findChild(combo, "comboPlainLabel")
        compare(plain.visible, true)
        compare(plain.text, "Choose")
        verify(Qt.colorEqual(plain.color, Theme.textMutedOverlay))
        compare(Helpers.findChild(combo, "comboSplitLabel").visible, false)
        compare(f.Accessible.name, "Choose")

        combo.placeholderText = ""
        compare(f.showingPlaceholder, false)
        compare(plain.text, "")
        compare(combo.displayText, "")
    }

    function test_danger_suffix() {
        const combo = makeCombo({ model: [{ label: "고품질 (고용량)", dangerSuffixAfter: " (", emphasizePrefixBefore: " (" }],
                                  currentIndex: 0 })
        const split = Helpers.findChild(combo, "comboSplitLabel")
        compare(split.visible, true)
        const prefix = Helpers.findChild(combo, "comboPrefixLabel")
        const suffix = Helpers.findChild(combo, "comboSuffixLabel")
        compare(prefix.text, "고품질")
        compare(suffix.text, " (고용량)")
        compare(prefix.font.bold, false)
        verify(Qt.colorEqual(prefix.color, Theme.textPrimary))
        verify(Qt.colorEqual(suffix.color, "#FF6F6F"))
        compare(split.x, 8)
        compare(split.width, field(combo).width - 8)
        combo.enabled = false
        verify(Qt.colorEqual(prefix.color, "#515861"))
        verify(Qt.colorEqual(suffix.color, "#515861"))
    }

    function test_danger_suffix_in_rows() {
        const combo = makeCombo({ model: [{ label: "Low" }, { label: "고품질 (고용량)", dangerSuffixAfter: " (", comboEnabled: false }],
                                  currentIndex: 0 })
        openPopup(combo)
        const row = rowAt(combo, 1)
        verify(Qt.colorEqual(Helpers.findChild(row, "comboSuffixLabel").color, "#FF6F6F"))
        verify(Qt.colorEqual(Helpers.findChild(row, "comboPrefixLabel").color, Theme.controlDisabledText))
    }

    function test_emphasized_prefix_data() {
        return [
            { tag: "split", text: "Camera 1 (USB)", split: true, bold: true },
            { tag: "delimiter missing", text: "Camera 1", split: false, bold: false },
            { tag: "delimiter at start", text: " (USB)", split: false, bold: false },
        ]
    }

    function test_emphasized_prefix(data) {
        const combo = makeCombo({ model: [{ label: data.text, emphasizePrefixBefore: " (" }], currentIndex: 0 })
        compare(Helpers.findChild(combo, "comboSplitLabel").visible, data.split)
        if (data.split)
            compare(Helpers.findChild(combo, "comboPrefixLabel").font.bold, data.bold)
        else
            compare(Helpers.findChild(combo, "comboPlainLabel").font.bold, false)
    }

    function test_prefix_never_shortened() {
        const combo = makeCombo({ width: 120,
                                  model: [{ label: "Prefix text (a long suffix that cannot fit)", emphasizePrefixBefore: " (" }],
                                  currentIndex: 0 })
        const prefix = Helpers.findChild(combo, "comboPrefixLabel")
        const suffix = Helpers.findChild(combo, "comboSuffixLabel")
        compare(prefix.truncated, false)
        compare(prefix.width, prefix.implicitWidth)
        verify(suffix.truncated)
        combo.width = 60
        verify(suffix.width >= 0)
        compare(suffix.width, Math.max(0, field(combo).width - 8 - prefix.implicitWidth))
    }

    function test_muted_empty_row() {
        const model = [{ displayName: "(비어 있음)", registeredCameraId: "" },
                       { displayName: "Cam", registeredCameraId: "c1" },
                       { displayName: "Orphan", registeredCameraId: "" }]
        const combo = makeCombo({ model: model, currentIndex: 0 })
        const plain = Helpers.findChild(combo, "comboPlainLabel")
        compare(plain.text, "(비어 있음)")
        verify(Qt.colorEqual(plain.color, Theme.textMutedOverlay))
        combo.currentIndex = 1
        verify(Qt.colorEqual(plain.color, Theme.textPrimary))
        combo.currentIndex = 2
        verify(Qt.colorEqual(plain.color, Theme.textPrimary))
        openPopup(combo)
        verify(Qt.colorEqual(Helpers.findChild(rowAt(combo, 0), "comboPlainLabel").color, Theme.textMutedOverlay))
        verify(Qt.colorEqual(Helpers.findChild(rowAt(combo, 1), "comboPlainLabel").color, Theme.textPrimary))
    }

    function test_text_keys_and_text_role() {
        const combo = makeCombo({ textRole: "displayLabel",
                                  model: [{ ssid: "", displayLabel: "Label A" }, { ssid: "NetB", displayLabel: "Label B" },
                                          { other: "x", displayLabel: "" }],
                                  currentIndex: 0 })
        compare(field(combo).resolvedPlain, "Label A")
        combo.currentIndex = 1
        compare(field(combo).resolvedPlain, "NetB")
        combo.currentIndex = 2
        compare(field(combo).resolvedPlain, "")
        openPopup(combo)
        compare(rowAt(combo, 1).rowText, "NetB")
        compare(rowAt(combo, 1).Accessible.name, "NetB")
    }

    function test_list_model_rows() {
        const model = Qt.createQmlObject('import QtQuick; ListModel { ListElement { label: "One"; comboEnabled: true } ListElement { label: "Two"; comboEnabled: false } }', testCase)
        const combo = makeCombo({ model: model, currentIndex: 0 })
        compare(combo.modelItemAt(1).label, "Two")
        compare(combo.modelItemAt(-1), null)
        openPopup(combo)
        compare(rowAt(combo, 1).enabled, false)
        model.destroy()
    }

    function test_model_item_at() {
        const combo = makeCombo({ model: [{ label: "A" }] })
        compare(combo.modelItemAt(0).label, "A")
        compare(combo.modelItemAt(5), undefined)
        compare(combo.modelItemAt(-1), null)
        combo.model = null
        compare(combo.modelItemAt(0), null)
    }

    function test_tooltip_when_elided() {
        const longText = "A camera name far too long for a narrow field"
        const combo = makeCombo({ x: 140, y: 100, width: 120, model: [{ label: longText }], currentIndex: 0 })
        mouseMove(combo, 30, 10)
        tryCompare(combo, "hovered", true)
        const tip = combo.ToolTip.toolTip
        wait(200)
        compare(tip.visible, false)
        tryCompare(tip, "visible", true, 1000)
        compare(tip.text, longText)
        compare(tip.parent, combo)
        compare(tip.y, combo.height + 8)
        compare(tip.x, Math.round((combo.width - tip.implicitWidth) / 2))
        compare(combo.ToolTip.delay, 400)
        mouseMove(testCase, 390, 390)
        tryCompare(tip, "visible", false)
    }

    // The open list starts right below the field, where the tooltip is drawn.
    function test_tooltip_hides_while_the_popup_is_open() {
        const longText = "A camera name far too long for a narrow field"
        const combo = makeCombo({ x: 140, y: 100, width: 120, model: [{ label: longText }, { label: "B" }],
                                  currentIndex: 0 })
        mouseMove(combo, 30, 10)
        const tip = combo.ToolTip.toolTip
        tryCompare(tip, "visible", true, 1000)
        openPopup(combo)
        tryCompare(tip, "visible", false, 1000)
        wait(600)
        compare(tip.visible, false)
        compare(combo.ToolTip.visible, false)
        keyClick(Qt.Key_Escape)
        tryCompare(combo.popup, "visible", false)
        mouseMove(combo, 32, 12)
        tryCompare(tip, "visible", true, 1000)
        compare(tip.parent, combo)
    }

    function test_tooltip_stays_inside_the_window() {
        const combo = makeCombo({ x: 0, y: 0, width: 60, model: [{ label: "A rather long name for the first camera" }],
                                  currentIndex: 0 })
        mouseMove(combo, 30, 10)
        const tip = combo.ToolTip.toolTip
        tryCompare(tip, "opened", true, 1000)
        const topLeft = tip.contentItem.mapToItem(null, 0, 0)
        verify(topLeft.x - tip.leftPadding >= 8, "left edge " + (topLeft.x - tip.leftPadding))
    }

    function test_no_tooltip_when_fitting_or_placeholder() {
        const combo = makeCombo({ model: [{ label: "Short" }], currentIndex: 0 })
        mouseMove(combo, 30, 10)
        tryCompare(combo, "hovered", true)
        wait(700)
        compare(combo.ToolTip.visible, false)
        mouseMove(testCase, 390, 390)

        const placeholderCombo = makeCombo({ width: 80, model: [{ label: "x" }], currentIndex: -1,
                                             placeholderText: "A placeholder far too long to fit" })
        verify(Helpers.findChild(placeholderCombo, "comboFieldLabel").elided)
        mouseMove(placeholderCombo, 30, 10)
        tryCompare(placeholderCombo, "hovered", true)
        wait(700)
        compare(placeholderCombo.ToolTip.visible, false)
    }

    function test_row_tooltip_when_elided() {
        const longText = "A network name far too long for this popup row"
        const combo = makeCombo({ width: 120, model: [{ label: "A" }, { label: longText }], currentIndex: 0 })
        openPopup(combo)
        const row = rowAt(combo, 1)
        mouseMove(row, 20, 10)
        tryCompare(row, "hovered", true)
        const tip = row.ToolTip.toolTip
        wait(200)
        compare(tip.visible, false)
        tryCompare(tip, "visible", true, 1000)
        compare(row.ToolTip.visible, true)
        compare(tip.text, longText)
        compare(tip.parent, row)

        mouseMove(rowAt(combo, 0), 20, 10)
        tryCompare(tip, "visible", false)
    }

    function test_editable_mode() {
        const combo = makeCombo({ textEditable: true, model: [{ label: "Preset one" }, { label: "Preset two" }] })
        const editor = Helpers.findChild(combo, "comboEditor")
        compare(editor.visible, true)
        compare(Helpers.findChild(combo, "comboFieldLabel").visible, false)
        editor.forceActiveFocus()
        keyClick(Qt.Key_A)
        compare(combo.typedText, "a")
        keyClick(Qt.Key_B)
        compare(combo.typedText, "ab")
        compare(combo.currentIndex, 0)
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        tryVerify(() => list(combo).count === 2)
        mouseClick(rowAt(combo, 1))
        tryCompare(combo.popup, "visible", false)
        compare(combo.typedText, "Preset two")
        compare(editor.text, "Preset two")
        compare(combo.currentIndex, 1)
    }

    function test_editable_limits() {
        const combo = makeCombo({ textEditable: true, maximumLength: 3, model: [] })
        const editor = Helpers.findChild(combo, "comboEditor")
        editor.forceActiveFocus()
        typeText("abcd")
        compare(combo.typedText, "abc")
        combo.typedText = ""
        combo.maximumLength = 32767
        compare(editor.maximumLength, 32767)
        combo.inputValidator = createTemporaryObject(digitsValidator, testCase)
        typeText("a1b2")
        compare(combo.typedText, "12")
    }

    function test_outside_text_is_plain() {
        const combo = makeCombo({ width: 300, model: [{ displayName: "<b>x</b>" }], currentIndex: 0 })
        const plain = Helpers.findChild(combo, "comboPlainLabel")
        compare(plain.text, "<b>x</b>")
        compare(plain.textFormat, Text.PlainText)
        compare(plain.lineCount, 1)
        const reference = Qt.createQmlObject('import QtQuick; Text { textFormat: Text.PlainText; text: "<b>x</b>" }', testCase)
        reference.font = plain.font
        compare(plain.implicitWidth, reference.implicitWidth)
        reference.textFormat = Text.RichText
        verify(plain.implicitWidth > reference.implicitWidth)
        reference.destroy()
    }

    function test_pixels() {
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        const combo = makeCombo({ model: [{ label: "고품질 (고용량)", dangerSuffixAfter: " (" }], currentIndex: 0 })
        tryCompare(combo, "hovered", false)
        let image = grabImage(combo)
        verify(Qt.colorEqual(image.pixel(combo.width - 40, 3), Theme.surfaceRaised), "fill " + image.pixel(combo.width - 40, 3))
        // Some glyph pixel of the suffix is red, none of the prefix is.
        const suffix = Helpers.findChild(combo, "comboSuffixLabel")
        const origin = suffix.mapToItem(combo, 0, 0)
        let red = false
        for (let x = 0; x < suffix.contentWidth && !red; ++x) {
            for (let y = 0; y < suffix.height && !red; ++y) {
                const p = image.pixel(origin.x + x, origin.y + y)
                red = p.r > 0.7 && p.g < 0.6 && p.b < 0.6
            }
        }
        verify(red, "danger suffix drawn red")
        combo.enabled = false
        image = grabImage(combo)
        verify(Qt.colorEqual(image.pixel(combo.width - 40, 3), "#1f2327"), "disabled fill " + image.pixel(combo.width - 40, 3))
    }

    function test_settings_combo_is_the_compact_one() {
        const combo = createTemporaryObject(settingsComboComponent, testCase, { model: rows(8) })
        compare(combo.height, 34)
        compare(combo.popup.height, 212)
        compare(combo.maxVisibleRows, 6)
        compare(typeof combo.commitActivatedSelection, "function")
    }
}
