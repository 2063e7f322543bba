#pragma once

// The login screen's words.
namespace vorela::logintexts {
inline constexpr const char *phoneTitle = "ورود به Vorela";
inline constexpr const char *codeTitle = "کد تأیید را وارد کنید";
inline constexpr const char *phoneLine = "شماره موبایلت را وارد کن تا کد ورود برایت پیامک شود.";
// "کد " + the code length + " رقمی به " + the number + " ارسال شد.", digits in Persian.
inline constexpr const char *codeLineStart = "کد ";
inline constexpr const char *codeLineMiddle = " رقمی به ";
inline constexpr const char *codeLineEnd = " ارسال شد.";
inline constexpr const char *phoneHint = "09xx xxx xxxx";
inline constexpr const char *requestButton = "دریافت کد";
inline constexpr const char *verifyButton = "ورود";
inline constexpr const char *changeNumber = "تغییر شماره";
inline constexpr const char *resendNow = "ارسال دوباره کد";
// "ارسال دوباره (" + the countdown + ")"
inline constexpr const char *resendWaitStart = "ارسال دوباره (";
inline constexpr const char *resendWaitEnd = ")";
// Shown on the login page when the service ended the session (a refused refresh, a 401 after a refresh).
inline constexpr const char *sessionEnded = "ورودت از طرف سرور به پایان رسید؛ لطفاً دوباره وارد شو.";
// A failure that is not the service's own refusal.
inline constexpr const char *otherFailure = "خطا در ارتباط با سرور";
} // namespace vorela::logintexts
