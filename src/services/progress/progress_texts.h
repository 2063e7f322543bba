#pragma once

// What the progress statistics put in front of the user, and the Persian pieces of the AI report summary: period
// names, the insight remarks and the percent sign. Remarks are put together from these pieces with Persian digits
// (see insights.cpp); the summary keeps Latin digits.

#include <QString>

namespace vorela::progress_texts {

// The percent sign shown after a number.
inline const QString percentSign = QStringLiteral("٪");

// Period chips.
inline const QString dayLabel = QStringLiteral("روزانه");
inline const QString weekLabel = QStringLiteral("هفتگی");
inline const QString monthLabel = QStringLiteral("ماهانه");
inline const QString yearLabel = QStringLiteral("سالانه");
inline const QString customLabel = QStringLiteral("دلخواه");

// The unit word of each period, used in remarks and titles.
inline const QString dayUnit = QStringLiteral("روز");
inline const QString weekUnit = QStringLiteral("هفته");
inline const QString monthUnit = QStringLiteral("ماه");
inline const QString yearUnit = QStringLiteral("سال");
inline const QString customUnit = QStringLiteral("بازه");

// Remark 1, against the previous range. The phrase is the unit followed by previousSuffix ("هفته قبل").
inline const QString previousSuffix = QStringLiteral(" قبل");
// "تقریباً هم‌اندازه‌ی " + phrase + " (" + P(previous) + "٪" + ") پیش رفتی؛ ثابت‌قدم بمان."
inline const QString levelOpen = QStringLiteral("تقریباً هم\u200Cاندازه\u200Cی ");
inline const QString levelClose = QStringLiteral(") پیش رفتی؛ ثابت\u200Cقدم بمان.");
// P(delta) + "٪" + " بهتر از " + phrase + "! (" + phrase + ": " + P(previous) + "٪" + ") 👏"
inline const QString betterThan = QStringLiteral(" بهتر از ");
inline const QString betterClose = QStringLiteral(") 👏");
// P(-delta) + "٪" + " کمتر از " + phrase + "؛ اشکالی ندارد، از همین امروز جبران کن 💪"
inline const QString worseThan = QStringLiteral(" کمتر از ");
inline const QString worseClose = QStringLiteral("؛ اشکالی ندارد، از همین امروز جبران کن 💪");

// Remark 2: P(streak) + " روز پشت سر هم بالای " + P(80) + "٪" + " انجام دادی 🔥"
inline const QString streakMiddle = QStringLiteral(" روز پشت سر هم بالای ");
inline const QString streakClose = QStringLiteral(" انجام دادی 🔥");

// Remark 3: "قوی‌ترین روزت " + best + "‌هاست (" + P(best%) + "٪" + ") و " + weakest + "‌ها بیشتر جا می‌مانی ("
//           + P(weakest%) + "٪" + ")."
inline const QString weekdayOpen = QStringLiteral("قوی\u200Cترین روزت ");
inline const QString weekdayBestPlural = QStringLiteral("\u200Cهاست (");
inline const QString weekdayAnd = QStringLiteral(") و ");
inline const QString weekdayWeakPlural = QStringLiteral("\u200Cها بیشتر جا می\u200Cمانی (");
inline const QString weekdayClose = QStringLiteral(").");

// Remark 4: "بهترین بازده‌ات در «" + column + "» است (" + P(percent) + "٪" + ")."
inline const QString columnOpen = QStringLiteral("بهترین بازده\u200Cات در «");
inline const QString columnMiddle = QStringLiteral("» است (");
inline const QString columnClose = QStringLiteral(").");

// Remark 5: "«" + title + "» را هر بار انجام دادی؛ عالی است 🌟" and
//           "«" + title + "» بیشتر از بقیه جا ماند (" + P(percent) + "٪" + ")؛ شاید زمان بهتری برایش پیدا کنی."
inline const QString quoteOpen = QStringLiteral("«");
inline const QString steadyClose = QStringLiteral("» را هر بار انجام دادی؛ عالی است 🌟");
inline const QString laggingMiddle = QStringLiteral("» بیشتر از بقیه جا ماند (");
inline const QString laggingClose = QStringLiteral(")؛ شاید زمان بهتری برایش پیدا کنی.");

// Remark 6: P(count) + " کار بدون وضعیت مانده؛ با تیک زدنشان درختت رشد می‌کند 🌱"
inline const QString unmarkedClose = QStringLiteral(" کار بدون وضعیت مانده؛ با تیک زدنشان درختت رشد می\u200Cکند 🌱");

// A column without a title is named by its hours: start + " تا " + end, in Persian digits.
inline const QString columnHoursJoiner = QStringLiteral(" تا ");

// The summary's weekday and column texts: name + " (" + percent in Latin digits + "٪)".
inline const QString summaryPercentOpen = QStringLiteral(" (");
inline const QString summaryPercentClose = QStringLiteral("٪)");

} // namespace vorela::progress_texts
