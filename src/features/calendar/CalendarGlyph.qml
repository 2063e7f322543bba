import QtQuick
import QtQuick.Shapes

// Line icons of the calendar, drawn in one colour so the theme can tint them.
// kind: "chevronStart" / "chevronEnd" (towards the reading start or end), "event", "eventBusy", "beach".
Item {
    id: glyph

    property string kind: "event"
    property color color: "black"
    property real size: 20
    readonly property bool pointsRight: (kind === "chevronStart") === LayoutMirroring.enabled

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.fill: parent
        visible: glyph.kind === "chevronStart" || glyph.kind === "chevronEnd"
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.size * 0.11
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: glyph.size * (glyph.pointsRight ? 0.38 : 0.62); startY: glyph.size * 0.24
            PathLine { x: glyph.size * (glyph.pointsRight ? 0.64 : 0.36); y: glyph.size * 0.5 }
            PathLine { x: glyph.size * (glyph.pointsRight ? 0.38 : 0.62); y: glyph.size * 0.76 }
        }
    }

    // A calendar page; with a cross for "eventBusy".
    Shape {
        anchors.fill: parent
        visible: glyph.kind === "event" || glyph.kind === "eventBusy"
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.size * 0.09
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            startX: glyph.size * 0.16; startY: glyph.size * 0.22
            PathLine { x: glyph.size * 0.84; y: glyph.size * 0.22 }
            PathLine { x: glyph.size * 0.84; y: glyph.size * 0.86 }
            PathLine { x: glyph.size * 0.16; y: glyph.size * 0.86 }
            PathLine { x: glyph.size * 0.16; y: glyph.size * 0.22 }
            PathMove { x: glyph.size * 0.16; y: glyph.size * 0.4 }
            PathLine { x: glyph.size * 0.84; y: glyph.size * 0.4 }
            PathMove { x: glyph.size * 0.34; y: glyph.size * 0.1 }
            PathLine { x: glyph.size * 0.34; y: glyph.size * 0.26 }
            PathMove { x: glyph.size * 0.66; y: glyph.size * 0.1 }
            PathLine { x: glyph.size * 0.66; y: glyph.size * 0.26 }
        }
        ShapePath {
            strokeColor: glyph.kind === "eventBusy" ? glyph.color : "transparent"
            strokeWidth: glyph.size * 0.09
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: glyph.size * 0.4; startY: glyph.size * 0.52
            PathLine { x: glyph.size * 0.6; y: glyph.size * 0.74 }
            PathMove { x: glyph.size * 0.6; y: glyph.size * 0.52 }
            PathLine { x: glyph.size * 0.4; y: glyph.size * 0.74 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: glyph.kind === "event" ? glyph.color : "transparent"
            startX: glyph.size * 0.56; startY: glyph.size * 0.56
            PathLine { x: glyph.size * 0.72; y: glyph.size * 0.56 }
            PathLine { x: glyph.size * 0.72; y: glyph.size * 0.72 }
            PathLine { x: glyph.size * 0.56; y: glyph.size * 0.72 }
            PathLine { x: glyph.size * 0.56; y: glyph.size * 0.56 }
        }
    }

    // A beach umbrella for a day off.
    Shape {
        anchors.fill: parent
        visible: glyph.kind === "beach"
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.size * 0.09
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: glyph.size * 0.12; startY: glyph.size * 0.5
            PathArc { x: glyph.size * 0.88; y: glyph.size * 0.5; radiusX: glyph.size * 0.38; radiusY: glyph.size * 0.34 }
            PathLine { x: glyph.size * 0.12; y: glyph.size * 0.5 }
            PathMove { x: glyph.size * 0.5; y: glyph.size * 0.5 }
            PathLine { x: glyph.size * 0.5; y: glyph.size * 0.88 }
            PathMove { x: glyph.size * 0.24; y: glyph.size * 0.9 }
            PathLine { x: glyph.size * 0.76; y: glyph.size * 0.9 }
        }
    }
}
