#pragma once

// The Quick Controls style every screen starts from: Material. The theme's control table is laid over it by the
// Vorela module itself: src/style holds its own Button, TextField, TextArea, CheckBox, RadioButton, Switch,
// Slider, ProgressBar, Dialog, Drawer and Menu, and every screen imports Vorela after QtQuick.Controls, so those
// take the place of the style's controls without any code in the screens. Chosen before the first QML engine
// loads, by the start-up and by every test that shows QML.

namespace vorela::theme {

inline constexpr const char *kQuickStyle = "Material";

void useProjectStyle();

} // namespace vorela::theme
