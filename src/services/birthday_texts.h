#pragma once

// What the birthday alarm, its greeting notification and the birthday page say.

#include <QString>
#include <QStringList>

namespace vorela::birthday_texts {

// "🎂 تولدت مبارک" + (" " + name) + "!"
inline const QString titleStart = QStringLiteral("🎂 تولدت مبارک");
inline const QString titleEnd = QStringLiteral("!");
// The cake and its space, taken off the title on the page.
inline const QString cakePrefix = QStringLiteral("🎂 ");
// age + " سالگی‌ات مبارک! " + wish
inline const QString bodyAge = QStringLiteral(" سالگی\u200cات مبارک! ");
// age + " سالگی‌ات مبارک 🎉", the page's age line
inline const QString pageAge = QStringLiteral(" سالگی\u200cات مبارک 🎉");

// Chosen by the age reached, age mod 5.
inline const QStringList wishes{
    QStringLiteral("امروز روز توست! یک سال تازه از قصه\u200cی زیبای زندگی\u200cات شروع شد؛ بهترین فصل\u200cها هنوز "
                   "پیش رو هستند. 🌟"),
    QStringLiteral("هر قدمی که پارسال برداشتی تو را به رویاهایت نزدیک\u200cتر کرد. امسال، سالِ درخشیدن توست! ✨"),
    QStringLiteral("به خودت افتخار کن؛ تو هر روز داری بهترین نسخه\u200cی خودت می\u200cشوی. سال نو زندگی\u200cات پر "
                   "از موفقیت 🎉"),
    QStringLiteral("مثل درخت گیلاس، با هر روز تلاش شکوفه دادی؛ امسال وقت میوه دادن است! 🍒"),
    QStringLiteral("آرزو می\u200cکنم امسال پر از لحظه\u200cهای شاد، هدف\u200cهای محقق\u200cشده و آرامش باشد. تو "
                   "لایقش هستی 💚"),
};

inline const QString signOff = QStringLiteral("از طرف همه\u200cی ما در Vorela 💚");
inline const QString thanks = QStringLiteral("ممنونم!");
inline const QString testScheduled = QStringLiteral("🎂 پیش\u200cنمایش تبریک تولد: ۱۰ ثانیه دیگر");

} // namespace vorela::birthday_texts
