pragma Singleton
import QtQuick

// Reading the camera service's shown rows (activeCameras) and the registry's
// display records: which row a page means, and the name a camera is shown by.
// Every screen asks here so that they cannot come to disagree.
QtObject {
    // The first row that matches; holes in the list are passed over.
    function firstMatching(rows, matches) {
        if (!rows)
            return null
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i] && matches(rows[i]))
                return rows[i]
        }
        return null
    }

    function byId(rows, id) {
        return id ? firstMatching(rows, row => row.id === id) : null
    }

    function byRegisteredId(rows, registeredCameraId) {
        return registeredCameraId ? firstMatching(rows, row => row.registeredCameraId === registeredCameraId) : null
    }

    // The name a row or display record shows: its own displayNameForUi, else
    // the registry's for its registration, else the stored displayName. The
    // registry may be absent where a screen runs without one.
    function shownName(entry, cameraRegistry) {
        if (!entry)
            return ""
        if (entry.displayNameForUi !== undefined && entry.displayNameForUi !== "")
            return String(entry.displayNameForUi)
        if (entry.registeredCameraId && cameraRegistry)
            return cameraRegistry.displayNameForUiOf(entry.registeredCameraId)
        return entry.displayName ? String(entry.displayName) : ""
    }
}
