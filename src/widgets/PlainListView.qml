import QtQuick

// A list that draws no highlight. ListView keeps an empty highlight item even so; here it takes the current
// item's size at once, where it grew into it at 400 px a second, a frame each (two seconds of frames after a
// list first shows).
ListView {
    highlightResizeDuration: 0
}
