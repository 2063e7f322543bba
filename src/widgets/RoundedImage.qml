import QtQuick
import Vorela

// A picture cut to a rounded rectangle (or, with `circle`, a circle), scaled to cover its box; decoded at the
// size it is shown at.
RoundedPicture {
}
