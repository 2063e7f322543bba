import QtQuick

// A picture cut to a rounded rectangle (or, with `circle`, a circle), scaled to cover its box.
Canvas {
    id: canvas
    property url source
    property real cornerRadius: 0
    property bool circle: false
    readonly property bool ready: source.toString().length > 0 && isImageLoaded(source)
    property url loaded

    onSourceChanged: {
        if (loaded.toString().length > 0)
            unloadImage(loaded)
        loaded = source
        if (source.toString().length > 0)
            loadImage(source)
        requestPaint()
    }
    Component.onCompleted: {
        if (source.toString().length > 0) {
            loaded = source
            loadImage(source)
        }
    }
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (source.toString().length === 0 || !isImageLoaded(source))
            return
        ctx.beginPath()
        if (circle)
            ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
        else
            ctx.roundedRect(0, 0, width, height, cornerRadius, cornerRadius)
        ctx.clip()
        ctx.drawImage(source, 0, 0, width, height)
    }
}
