#pragma once

// The project's Quick Controls style (module VorelaStyle, falling back to Material): chosen before the first
// QML engine loads, by the start-up and by every test that shows QML.

namespace vorela::theme {

inline constexpr const char *kQuickStyle = "VorelaStyle";

void useProjectStyle();

} // namespace vorela::theme
