#pragma once

#include <QString>

// The user-visible texts of the repositories: how this computer is named in the account's device list, and the
// fallbacks shown when the service names nothing.
namespace vorela::repository_texts {

// The device description sent at sign-in.
inline QString windowsDevice() { return QStringLiteral("کامپیوتر ویندوز"); }
inline QString linuxDevice() { return QStringLiteral("کامپیوتر لینوکس"); }
// A signed-in device whose name the service does not know (it signed in with an old version of the app).
inline QString unknownDevice() { return QStringLiteral("دستگاه نامشخص (نسخه قدیمی اپ)"); }
// An error answer to a streamed call that names no message.
inline QString streamError() { return QStringLiteral("خطا"); }

} // namespace vorela::repository_texts
