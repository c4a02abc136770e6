import QtQuick
import QtTest
import MAVOCameraManager

TestCase {
    id: testCase
    name: "AppShell"
    when: windowShown

    Component {
        id: shellComponent
        AppShell {}
    }

    function findChild(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children !== undefined ? item.children : []
        for (let i = 0; i < kids.length; ++i) {
            const found = findChild(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_window_settings() {
        const shell = createTemporaryObject(shellComponent, testCase)
        verify(shell)
        compare(shell.title, "MAVO Camera Manager")
        compare(shell.width, 1280)
        compare(shell.height, 800)
        compare(shell.minimumWidth, 1100)
        compare(shell.minimumHeight, 700)
        compare(Qt.colorEqual(shell.color, Theme.background), true)
        compare(shell.splashReady, true)
        compare(shell.splashVisible, true)
    }

    function test_main_loads_once_and_splash_hides() {
        const shell = createTemporaryObject(shellComponent, testCase)
        const loader = findChild(shell.contentItem, "mainLoader")
        verify(loader)
        compare(shell.mainLoaded, false)
        compare(loader.item, null)

        shell.loadMain()
        tryCompare(shell, "mainLoaded", true, 5000)
        const page = loader.item
        verify(page)
        compare(page.objectName, "mainPage")

        shell.loadMain()
        compare(loader.item, page)
        compare(shell.mainLoaded, true)

        const splash = findChild(shell.contentItem, "splashLayer")
        verify(splash)
        compare(splash.visible, true)
        shell.hideSplash()
        compare(shell.splashVisible, false)
        compare(splash.visible, false)
    }
}
