#pragma once

// What the progress tab puts in front of the user: the range header and dialog, the tree card, the tiles, the
// chart and row cards, and the AI report card.

#include <QString>

namespace vorela::progress_screen_texts {

// Range header.
inline const QString previous = QStringLiteral("قبلی");
inline const QString next = QStringLiteral("بعدی");
inline const QString backToNow = QStringLiteral("برگشت به اکنون");
// "هفته " + day month + " تا " + day month; "سال " + year.
inline const QString weekOpen = QStringLiteral("هفته ");
inline const QString rangeJoiner = QStringLiteral(" تا ");
inline const QString yearOpen = QStringLiteral("سال ");

// Range dialog.
inline const QString dialogTitle = QStringLiteral("بازه دلخواه");
inline const QString fromLabel = QStringLiteral("از تاریخ");
inline const QString toLabel = QStringLiteral("تا تاریخ");
inline const QString pickDate = QStringLiteral("انتخاب تاریخ");
inline const QString fromAfterTo = QStringLiteral("«از» باید قبل از «تا» باشد");
inline const QString cancel = QStringLiteral("انصراف");
inline const QString show = QStringLiteral("نمایش");

// Tree card.
inline const QString spaceOpen = QStringLiteral("برنامه ");
inline const QString progressCaption = QStringLiteral("پیشرفت این بازه");
inline const QString emptyCaption = QStringLiteral("در این بازه کاری برنامه\u200cریزی نشده");
inline const QString cheer90 = QStringLiteral("فوق\u200cالعاده! تقریباً همه\u200cی برنامه\u200cات را انجام دادی 🎉");
inline const QString cheer70 = QStringLiteral("خیلی خوب پیش رفتی؛ کمی دیگر تا اوج 💪");
inline const QString cheer50 = QStringLiteral("بیش از نیمی از برنامه انجام شد؛ ادامه بده 🌿");
inline const QString cheer25 = QStringLiteral("شروع خوبی است؛ قدم\u200cهای بعدی را بردار 🌱");
inline const QString cheerSome = QStringLiteral("هر تیک یک قدم است؛ همین حالا یکی دیگر بزن ✨");
inline const QString cheerNone = QStringLiteral("هنوز کاری تیک نخورده؛ با اولین کار، درختت جوانه می\u200cزند 🌰");
// P(points) + "٪ دیگر تا «" + next stage + "»"
inline const QString nextStageMiddle = QStringLiteral("٪ دیگر تا «");
inline const QString nextStageClose = QStringLiteral("»");

// Stat tiles.
inline const QString tileDone = QStringLiteral("انجام شد");
inline const QString tileInProgress = QStringLiteral("در جریان");
inline const QString tileNotDone = QStringLiteral("انجام نشده");
inline const QString tileActiveDays = QStringLiteral("روز فعال");

// Cards.
inline const QString insightsTitle = QStringLiteral("تحلیل");
inline const QString dayTasksTitle = QStringLiteral("کارهای این روز");
inline const QString monthlyChart = QStringLiteral("پیشرفت ماه به ماه");
inline const QString dailyChart = QStringLiteral("پیشرفت روز به روز");
inline const QString byColumnTitle = QStringLiteral("بر اساس ساعت\u200cهای روز");
inline const QString byWeekdayTitle = QStringLiteral("بر اساس روزهای هفته");
// P(done) + " از " + P(count) + " کار انجام شد"
inline const QString ofMiddle = QStringLiteral(" از ");
inline const QString doneSuffix = QStringLiteral(" کار انجام شد");

// Bar tooltips: title + one of these; or title + "\n" + P(percent) + "٪ — " + P(done) + " از " + ...
inline const QString futureBucket = QStringLiteral("\nهنوز نرسیده");
inline const QString emptyBucket = QStringLiteral("\nکاری برنامه\u200cریزی نشده");
inline const QString percentDash = QStringLiteral("٪ — ");

// AI report card. Title: "گزارش هوشمند " + "این بازه", or + "این " + the period's unit.
inline const QString reportTitleOpen = QStringLiteral("گزارش هوشمند ");
inline const QString reportThisRange = QStringLiteral("این بازه");
inline const QString reportThis = QStringLiteral("این ");
inline const QString reportIntro = QStringLiteral(
    "دستیار هوشمند کارهایی که انجام دادی و ندادی را تحلیل می\u200cکند، جمع\u200cبندی می\u200cکند و برای قدم بعدی "
    "کنارت است 💚");
inline const QString reportWriting = QStringLiteral("در حال نوشتن…");
inline const QString reportThinking = QStringLiteral("دستیار دارد کارهایت را بررسی می\u200cکند…");
inline const QString reportRenew = QStringLiteral("گزارش تازه");
inline const QString reportAsk = QStringLiteral("دریافت تحلیل و جمع\u200cبندی");
inline const QString reportUnavailable = QStringLiteral("دستیار هوشمند الان برای حساب تو در دسترس نیست.");
inline const QString reportFailed = QStringLiteral("گزارش آماده نشد، دوباره امتحان کن");
inline const QString reportTooLong = QStringLiteral("گزارش بیش از اندازه بلند بود و نیمه\u200cکاره ماند.");

} // namespace vorela::progress_screen_texts
