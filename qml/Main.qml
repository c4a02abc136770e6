import QtQuick

// The main page. It is created only after every service has been published
// to QML, so its bindings may read them from the start.
Item {
    id: mainPage
    objectName: "mainPage"
}
