#pragma once

// The profile form's words: headings, fields, checks and the education levels.
namespace vorela::profiletexts {
inline constexpr const char *editTitle = "مشخصات من";
inline constexpr const char *continueButton = "ادامه";
inline constexpr const char *saveButton = "ذخیره";
inline constexpr const char *welcome = "خوش آمدی!";
inline constexpr const char *intro = "کمی خودت را معرفی کن تا برنامه و دستیار هوشمند برایت شخصی شوند.";
inline constexpr const char *avatarCaption = "تصویر پروفایل (اختیاری)";
inline constexpr const char *nameLabel = "نام *";
inline constexpr const char *nameHint = "مثلاً: سارا";
inline constexpr const char *ageHeading = "سن *";
inline constexpr const char *birthDateHeading = "تاریخ تولد *";
// The starred labels as a screen reader says them.
inline constexpr const char *nameSpoken = "نام، الزامی";
inline constexpr const char *ageSpoken = "سن، الزامی";
inline constexpr const char *birthDateSpoken = "تاریخ تولد، الزامی";
inline constexpr const char *birthDateChoice = "تاریخ تولد";
inline constexpr const char *ageChoice = "فقط سن";
inline constexpr const char *ageLabel = "سن (سال)";
inline constexpr const char *birthDateHint = "روز، ماه و سال تولد";
inline constexpr const char *birthDateNote = "اگر نمی‌خواهی تاریخ تولدت را بگویی، «فقط سن» را بزن.";
inline constexpr const char *educationHeading = "مقطع تحصیلی (اختیاری)";
inline constexpr const char *dayLabel = "روز";
inline constexpr const char *monthLabel = "ماه";
inline constexpr const char *yearLabel = "سال";

// Checks, shown under their fields (digits already Persian).
inline constexpr const char *nameTooShort = "نام باید حداقل ۲ حرف باشد";
inline constexpr const char *nameTooLong = "نام حداکثر ۱۰۰ حرف است";
inline constexpr const char *ageNotNumber = "سنت را به عدد بنویس";
inline constexpr const char *ageOutOfRange = "سن باید بین ۵ تا ۱۲۰ باشد";
inline constexpr const char *birthDateMissing = "تاریخ تولدت را کامل انتخاب کن، یا گزینه «فقط سن» را بزن";

// The education levels in the order of the list; the first (no key) is the choice not to say.
struct EducationLevel
{
    const char *key; // nullptr: none
    const char *label;
};
inline constexpr EducationLevel educationLevels[] = {
    {nullptr, "نمی‌خواهم بگویم"},  {"elementary", "ابتدایی"}, {"middle", "متوسطه اول"},
    {"high", "متوسطه دوم"},        {"diploma", "دیپلم"},      {"associate", "کاردانی"},
    {"bachelor", "کارشناسی"},      {"master", "کارشناسی ارشد"}, {"phd", "دکتری"},
};
} // namespace vorela::profiletexts
