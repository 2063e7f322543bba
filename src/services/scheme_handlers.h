#pragma once

#include <QString>

#include <optional>

namespace vorela {

// Whether the desktop has a program for links of `scheme` (tel, sms): asked before such a link is handed to the
// system, since the system's opener answers "opened" as soon as it has started its helper, which then fails
// where nothing handles the link.
//
// On a freedesktop system the answer follows the shared MIME-applications rules for x-scheme-handler/<scheme>:
// a desktop entry is a handler when a mimeapps.list names it (default or added association) or its own MimeType
// lists the scheme, it is not removed by a [Removed Associations] entry, not Hidden, and its TryExec (when
// given) is found. The lists and entries are read from XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME and
// XDG_DATA_DIRS (the desktop-specific lists of XDG_CURRENT_DESKTOP too). Files are bounded in number and size.
//
// None where this cannot be told (another system, a sandbox whose opener sees the host's programs): the caller
// then trusts the system's own answer.
std::optional<bool> desktopHandlesScheme(const QString &scheme);

} // namespace vorela
