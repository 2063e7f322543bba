#pragma once

// Messages shown when something the user asked for did not work out.
namespace vorela::messagetexts {
inline constexpr const char *generalFailure = "انجام نشد؛ دوباره امتحان کن.";
} // namespace vorela::messagetexts
