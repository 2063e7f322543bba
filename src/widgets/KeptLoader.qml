import QtQuick

// A loader whose item is made the first time `wanted` is true and then kept, while what shows it decides its
// visibility: for parts that most starts never need.
Loader {
    property bool wanted: false
    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
