#pragma once

#include <QString>

// The user-visible texts of the service connection. Screens show them unchanged; tests compare against these.
namespace vorela::api_texts {

// An error answer whose body names no message.
inline QString serverError() { return QStringLiteral("خطای سرور"); }
// No connection could be made (refused, no route, no name, or the connect time-out).
inline QString noConnection() { return QStringLiteral("اتصال به اینترنت برقرار نیست"); }
// Any other failure: a receive time-out, an answer that is not a JSON object, a refused certificate, ...
inline QString communicationError() { return QStringLiteral("خطا در ارتباط با سرور"); }
// Joins the items of a message list.
inline QString messageSeparator() { return QStringLiteral("، "); }

} // namespace vorela::api_texts
