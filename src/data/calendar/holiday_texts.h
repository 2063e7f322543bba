/*
 * Holds the display titles as inline constants, so the sources that include it share one object
 * per title. The estimate drops a repeated title on the same day by comparing text, which works
 * only while its tables take their wording from here. Changing a text changes what the user sees
 * in official and estimated years alike.
 */
#pragma once

// The titles of Iran's public holidays, one wording per occasion, shared by the official and the estimated
// tables. Several occasions on one day are joined with kJoin.

#include <QString>

namespace vorela::holiday_texts {

// The spaces belong to the separator. Some titles, such as kProphetBirthday, contain the same word
// between spaces, so a joined title cannot be split back into its occasions reliably.
inline const QString kJoin = QStringLiteral(" و ");

// Solar occasions.
inline const QString kNowruz = QStringLiteral("عید نوروز");
inline const QString kRepublicDay = QStringLiteral("روز جمهوری اسلامی");
inline const QString kNatureDay = QStringLiteral("روز طبیعت");
inline const QString kFounderDeath = QStringLiteral("رحلت حضرت امام خمینی");
inline const QString kKhordadUprising = QStringLiteral("قیام ۱۵ خرداد");
inline const QString kRevolutionVictory = QStringLiteral("پیروزی انقلاب اسلامی");
inline const QString kOilNationalisation = QStringLiteral("ملی شدن صنعت نفت");

// Lunar occasions.
inline const QString kTasua = QStringLiteral("تاسوعای حسینی");
inline const QString kAshura = QStringLiteral("عاشورای حسینی");
inline const QString kArbaeen = QStringLiteral("اربعین حسینی");
inline const QString kProphetDeath = QStringLiteral("رحلت رسول اکرم؛ شهادت امام حسن مجتبی علیه\u200Cالسلام");
inline const QString kRezaMartyrdom = QStringLiteral("شهادت امام رضا علیه\u200Cالسلام");
inline const QString kAskariMartyrdom = QStringLiteral("شهادت امام حسن عسکری علیه\u200Cالسلام");
inline const QString kProphetBirthday = QStringLiteral("میلاد رسول اکرم و امام جعفر صادق علیه\u200Cالسلام");
inline const QString kFatimaMartyrdom = QStringLiteral("شهادت حضرت فاطمه زهرا سلام الله علیها");
inline const QString kAliBirthday = QStringLiteral("ولادت امام علی علیه\u200Cالسلام و روز پدر");
inline const QString kMabath = QStringLiteral("مبعث رسول اکرم");
inline const QString kMahdiBirthday = QStringLiteral("ولادت حضرت قائم عجل الله تعالی فرجه و جشن نیمه شعبان");
inline const QString kAliMartyrdom = QStringLiteral("شهادت حضرت علی علیه\u200Cالسلام");
inline const QString kFitr = QStringLiteral("عید سعید فطر");
inline const QString kFitrHoliday = QStringLiteral("تعطیل به مناسبت عید فطر");
inline const QString kSadiqMartyrdom = QStringLiteral("شهادت امام جعفر صادق علیه\u200Cالسلام");
inline const QString kQurban = QStringLiteral("عید سعید قربان");
inline const QString kGhadir = QStringLiteral("عید غدیر خم");

} // namespace vorela::holiday_texts
