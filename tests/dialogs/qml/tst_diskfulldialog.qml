import QtQuick
import QtQuick.Controls
import QtTest
import MAVOCameraManager
import MainPageTest
import "../../controls/qml/helpers.js" as Helpers
import "DiskFullBlocks.js" as DiskFullBlocks

// The disk-full dialog on the real camera manager, filled with batches of the
// shape diskFullDialogRequested delivers. The manager's salvage folder is
// empty here (no recording stopped), so the folder button opens nothing;
// tst_diskfullrecording.qml stops real recordings. The manager logs each
// acknowledgement, which is how a test counts them.
TestCase {
    id: testCase
    name: "DiskFullDialog"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: dialogComponent
        DiskFullDialog {}
    }

    readonly property var mixedBatch: ({
        anySalvaged: true,
        folderPath: "/media/rec/Front/2026-12-22",
        rows: [
            { cameraId: "cam_1", slotIndex: 1, cameraName: "Back", salvaged: false, fileName: "", folderPath: "" },
            { cameraId: "cam_2", slotIndex: 2, cameraName: "Front", salvaged: true, fileName: "a.mp4",
              folderPath: "/media/rec/Front/2026-12-22" },
        ]
    })

    function init() {
        MainPageProbe.startLogCapture()
        MainPageProbe.clearOpenedUrls()
    }

    function acknowledged() {
        return MainPageProbe.countLogLines("disk-full-dialog-acknowledged")
    }

    function cleanup() {
        if (settingsStore.language !== "ko")
            verify(settingsStore.setLanguageAndRetranslate("ko"))
    }

    function show(payload) {
        const dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        dialog.showBatch(payload)
        tryCompare(dialog, "opened", true)
        waitForItemPolished(find(dialog, "diskFullBodyColumn"))
        return dialog
    }

    function find(dialog, name) {
        return Helpers.findChild(dialog.contentItem, name) || Helpers.findChild(dialog.header, name)
               || Helpers.findChild(dialog.footer, name)
    }

    function blocks(dialog) {
        return DiskFullBlocks.blocks(find(dialog, "diskFullBodyColumn"))
    }

    function test_aMixedBatch() {
        const dialog = show(mixedBatch)
        compare(dialog.width, 420)
        compare(dialog.title, "")
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "저장 공간 부족")
        compare(find(dialog, "diskFullMessageLabel").text, "저장 공간이 부족해 녹화를 멈췄습니다.")
        compare(blocks(dialog), [{ caption: "슬롯 1 · Back", file: null }, { caption: "슬롯 2 · Front", file: "a.mp4" }])
        compare(dialog.folderPath, "/media/rec/Front/2026-12-22")
        const column = find(dialog, "diskFullBodyColumn")
        compare(column.width, 380)
        compare(dialog.height, 52 + column.implicitHeight + 32 + 68)

        const folder = find(dialog, "diskFullFolderButton")
        verify(folder.visible)
        compare(folder.text, "폴더 열기")
        compare(folder.width, 120)
        mouseClick(folder)
        mouseClick(folder)
        verify(dialog.opened)
        compare(MainPageProbe.openedUrls.length, 0)
        compare(acknowledged(), 0)

        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(acknowledged(), 1)
        // Closed, it keeps the last batch.
        compare(dialog.rows.length, 2)
    }

    function test_nothingSalvaged() {
        const dialog = show({ anySalvaged: false, folderPath: "",
                              rows: [{ cameraId: "c", slotIndex: 2, cameraName: "Front", salvaged: false }] })
        compare(find(dialog, "diskFullMessageLabel").text, "저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.")
        compare(blocks(dialog), [{ caption: "슬롯 2 · Front", file: null }])
        verify(!find(dialog, "diskFullFolderButton").visible)
        const ok = find(dialog, "diskFullOkButton")
        const footer = dialog.footer
        waitForItemPolished(footer.footerRow)
        compare(ok.mapToItem(footer, ok.width, 0).x, 420 - 20)
        compare(ok.width, 96)
    }

    function test_incompletePayloads_data() {
        return [
            { tag: "no payload", payload: undefined, blocks: [] },
            { tag: "empty payload", payload: {}, blocks: [] },
            { tag: "no camera name, no slot", payload: { rows: [{ cameraId: "c", slotIndex: 0, salvaged: true }] },
              blocks: [{ caption: "슬롯 0 · ", file: null }] },
        ]
    }

    function test_incompletePayloads(data) {
        const dialog = show(data.payload)
        compare(dialog.anySalvaged, false)
        compare(dialog.folderPath, "")
        compare(find(dialog, "diskFullMessageLabel").text, "저장 공간이 부족해 녹화 파일을 저장하지 못했습니다.")
        verify(!find(dialog, "diskFullFolderButton").visible)
        compare(blocks(dialog), data.blocks)
    }

    function test_aSecondBatchReplacesTheFirst() {
        const dialog = show(mixedBatch)
        const firstHeight = dialog.height
        dialog.showBatch({ anySalvaged: false, rows: [{ cameraId: "c", slotIndex: 1, cameraName: "Side" }] })
        verify(dialog.opened)
        compare(blocks(dialog), [{ caption: "슬롯 1 · Side", file: null }])
        compare(dialog.folderPath, "")
        verify(!find(dialog, "diskFullFolderButton").visible)
        tryVerify(function() { return dialog.height < firstHeight })
        compare(acknowledged(), 0)
        mouseClick(find(dialog, "diskFullOkButton"))
        tryCompare(dialog, "visible", false)
        compare(acknowledged(), 1)
    }

    function test_everyCloseAcknowledgesOnce_data() {
        return [
            { tag: "ok", how: "diskFullOkButton" },
            { tag: "close button", how: "diskFullCloseButton" },
            { tag: "escape", how: "escape" },
            { tag: "outside", how: "outside" },
        ]
    }

    function test_everyCloseAcknowledgesOnce(data) {
        const dialog = show(mixedBatch)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.how === "outside")
            mouseClick(testCase, 5, 5)
        else
            mouseClick(find(dialog, data.how))
        tryCompare(dialog, "visible", false)
        wait(0)
        compare(acknowledged(), 1)
    }

    function test_manyRowsGrowTheDialog() {
        const rows = []
        for (let i = 0; i < 12; ++i)
            rows.push({ cameraId: "c" + i, slotIndex: 1, cameraName: "Camera " + i, salvaged: true,
                        fileName: "20261222-010000_wired_Flip-0_Mirror-0_Grid-0_Shading-0_Sense-0-" + i + ".mp4" })
        const dialog = show({ anySalvaged: true, rows: rows })
        const column = find(dialog, "diskFullBodyColumn")
        compare(blocks(dialog).length, 12)
        waitForItemPolished(column)
        compare(dialog.height, 52 + column.implicitHeight + 32 + 68)
        compare(dialog.width, 420)
        const file = Helpers.findChild(Helpers.findChild(column, "diskFullRow0"), "diskFullRowFile")
        compare(file.wrapMode, Text.WrapAnywhere)
        verify(file.lineCount > 1)
        compare(file.width, 380)
    }

    function test_aLanguageChangeWhileOpen() {
        const dialog = show(mixedBatch)
        verify(settingsStore.setLanguageAndRetranslate("en"))
        compare(Helpers.findChild(dialog.header, "headerTitle").text, "Not enough storage")
        compare(find(dialog, "diskFullMessageLabel").text, "Recording stopped because storage space ran out.")
        compare(blocks(dialog), [{ caption: "Slot 1 · Back", file: null }, { caption: "Slot 2 · Front", file: "a.mp4" }])
        compare(find(dialog, "diskFullFolderButton").text, "Open folder")
        compare(find(dialog, "diskFullOkButton").text, "OK")
    }

    function test_namesAreShownAsPlainText() {
        const dialog = show({ anySalvaged: true,
                              rows: [{ slotIndex: 1, cameraName: "<b>Cam</b>", salvaged: true, fileName: "<i>x</i>.mp4" }] })
        compare(blocks(dialog), [{ caption: "슬롯 1 · <b>Cam</b>", file: "<i>x</i>.mp4" }])
        const column = find(dialog, "diskFullBodyColumn")
        compare(Helpers.findChild(column, "diskFullRowCaption").textFormat, Text.PlainText)
        compare(Helpers.findChild(column, "diskFullRowFile").textFormat, Text.PlainText)
    }
}
