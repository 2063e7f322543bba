#pragma once

// The Quick Controls style every screen starts from: Material. The theme's control table is laid over it by the
// Vorela module itself: src/style holds its own Button, TextField, TextArea, CheckBox, RadioButton, Switch,
// Slider, ProgressBar, Popup, ToolTip, Dialog, DialogButtonBox, Drawer and Menu, and every screen imports Vorela
// after QtQuick.Controls, so those take the place of the style's controls without any code in the screens. Chip
// and SegmentedButton, which Quick Controls lacks, live beside them. Chosen before the first QML engine loads,
// by the start-up and by every test that shows QML.

class QQmlEngine;

namespace vorela::theme {

inline constexpr const char *kQuickStyle = "Material";

void useProjectStyle();

// The tool tip that `ToolTip.text` / `ToolTip.visible` show on any item is one per engine, made by Qt from the
// style's ToolTip on first use; this makes it the project's ToolTip instead, as soon as its file is loaded
// (from the event loop when the engine's loader thread is busy). Without effect once the engine has its shared
// tool tip. A failure leaves Qt's own and says so on the console.
void useProjectToolTip(QQmlEngine *engine);

} // namespace vorela::theme
