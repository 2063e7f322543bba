#pragma once

// What the azan pages put in front of the user: the ring page, the azan settings with today's table, the
// recording choice and the city picker.

#include <QString>

namespace vorela::azan_screen_texts {

// The ring page.
inline const QString horizonPrefix = QStringLiteral("به افق ");
inline const QString stop = QStringLiteral("قطع اذان");

// The settings page.
inline const QString settingsTitle = QStringLiteral("اذان و اوقات شرعی");
inline const QString playCard = QStringLiteral("پخش اذان");
inline const QString switchTitle = QStringLiteral("اذان به\u200cموقع پخش شود");
inline const QString switchHint = QStringLiteral("حتی وقتی برنامه بسته یا گوشی قفل است");
inline const QString cityRow = QStringLiteral("شهر");
inline const QString chooseCity = QStringLiteral("انتخاب کنید");
inline const QString soundRow = QStringLiteral("صدای اذان");
// Stands in the settings page's sound row when the stored recording has no title; the recording
// page uses the longer builtIn.
inline const QString builtInShort = QStringLiteral("تاوران");
inline const QString noCityTitle = QStringLiteral("شهرت را انتخاب کن");
inline const QString noCityHint =
    QStringLiteral("اوقات شرعی و زمان اذان به افق شهری که انتخاب می\u200cکنی محاسبه می\u200cشود.");
// AzanSettingsModel appends the city's name.
inline const QString tablePrefix = QStringLiteral("اوقات شرعی امروز به افق ");
inline const QString sunrise = QStringLiteral("طلوع آفتاب");
inline const QString sunset = QStringLiteral("غروب آفتاب");
inline const QString midnight = QStringLiteral("نیمه\u200cشب شرعی");
inline const QString tickNote = QStringLiteral("تیک هر اذان = آن اذان پخش شود");
inline const QString testButton = QStringLiteral("پخش آزمایشی اذان (۱۰ ثانیه دیگر)");
// The 10 seconds here and in testButton repeat the delay of AzanController::testAzan; change all
// of them together.
inline const QString testSet = QStringLiteral("گوشی را قفل کن؛ ۱۰ ثانیه دیگر اذان پخش می\u200cشود 🕌");
inline const QString methodNote = QStringLiteral("اوقات به روش رسمی مؤسسه ژئوفیزیک دانشگاه تهران و برای مختصات "
                                                 "دقیق هر شهر محاسبه می\u200cشود (بدون نیاز به اینترنت).");
// Shown for a change that was not stored and for a test azan that could not be set.
inline const QString failed = QStringLiteral("انجام نشد؛ دوباره امتحان کن.");

// The recording page.
inline const QString soundTitle = QStringLiteral("صدای اذان");
inline const QString preview = QStringLiteral("پخش نمونه");
inline const QString stopPreview = QStringLiteral("توقف نمونه");
inline const QString builtIn = QStringLiteral("تاوران (پیش\u200cفرض)");
inline const QString soundChosen = QStringLiteral("صدای اذان انتخاب شد ✓");
inline const QString ownChosen = QStringLiteral("صدای اذان از فایل\u200cهای خودت انتخاب شد ✓");
// A reason follows: the failure's own message, or connectionFailed when that message has no
// Arabic-script letter.
inline const QString downloadFailed = QStringLiteral("دانلود انجام نشد: ");
inline const QString connectionFailed = QStringLiteral("خطا در ارتباط با سرور");
inline const QString listFailed = QStringLiteral("فهرست صداهای دیگر دریافت نشد (اینترنت را بررسی کنید). صدای "
                                                 "پیش\u200cفرض همیشه در دسترس است.");

// The city picker.
inline const QString cityTitle = QStringLiteral("انتخاب شهر");
inline const QString searchHint = QStringLiteral("جستجوی شهر… (مثلاً مشهد)");
inline const QString noMatch = QStringLiteral("شهری پیدا نشد. اگر روستا یا شهرک هستید، نزدیک\u200cترین شهر را "
                                              "انتخاب کنید.");
inline const QString provincePrefix = QStringLiteral("استان ");
inline const QString tableFailed = QStringLiteral("فهرست شهرها باز نشد");

} // namespace vorela::azan_screen_texts
