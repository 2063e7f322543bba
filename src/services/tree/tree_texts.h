#pragma once

// The tree's user-visible texts: the growth stages, lowest first. Words keep their zero-width non-joiners.

namespace vorela::treetexts {

struct StageText
{
    double minPercent;
    const char *name;
    const char *emoji;
    const char *message;
};

inline constexpr StageText stages[] = {
    {0, "دانه", "🌰", "هر درخت بزرگی از یک دانه شروع شده. اولین کار را تیک بزن!"},
    {10, "جوانه", "🌱", "جوانه زدی! همین قدم‌های کوچک ریشه‌ات را محکم می‌کند."},
    {30, "نهال", "🌿", "نهالت دارد قد می‌کشد؛ با همین آهنگ ادامه بده."},
    {50, "درخت سرسبز", "🌳", "درختت سرسبز شد! نیمی از راه را با موفقیت آمده‌ای."},
    {70, "شکوفه‌باران", "🌸", "شکوفه‌ها باز شدند! تو در اوج تمرکز و نظم هستی."},
    {90, "گیلاس‌چین", "🍒", "درختت به بار نشست! این نتیجه‌ی تلاش و پشتکار توست."},
};

} // namespace vorela::treetexts
