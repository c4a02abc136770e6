import QtQuick
import MAVOCameraManager

// A drawer drop-down over rows that carry a "key". Showing the stored key is
// not the user's choice: while it is shown, syncing is true, and an
// activation then is not taken as one.
SettingsComboBox {
    id: combo

    property bool syncing: false

    // keyToShow gives the key (it may store a replacement first); its row is
    // shown, the first row when none carries it.
    function showKey(keyToShow) {
        syncing = true
        const key = keyToShow()
        let index = 0
        const rows = combo.model
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].key === key) {
                index = i
                break
            }
        }
        currentIndex = index
        syncing = false
    }

    textRole: "label"
    valueRole: "key"
}
