/*
 * Keeps the journal screens' Persian wording in one macro list of name and text pairs, from which
 * the C++ constants are generated. The list takes another macro as its parameter X and applies it
 * to the entries, so it has to be defined before the expansion below it. C++ code then fetches a
 * text as a QString through VORELA_JT. Several entries are pieces of a sentence, joined in code
 * around a number or a title, so their edge spaces and quote marks matter: savePagePrefix ends in
 * a space because pageSaveText puts the page digits straight after it.
 */
#pragma once

// Every word the notes, money and books screens and their sheets put on screen. C++ reads them as
// vorela::journaltexts::<name>; QML as JournalTexts.<name>.

// X(name, text)
#define VORELA_JOURNAL_TEXTS(X)                                                                                \
    /* Shared */                                                                                               \
    X(cancel, "انصراف")                                                                                        \
    X(deleteAction, "حذف")                                                                                     \
    X(editAction, "ویرایش")                                                                                    \
    X(optionsTooltip, "گزینه\u200cها")                                                                         \
    X(save, "ذخیره")                                                                                           \
    X(today, "امروز")                                                                                          \
    X(goneMeanwhile, "این مورد در این فاصله حذف شده بود؛ تغییر ذخیره نشد")                                     \
    X(unsentTooltip, "روی گوشی ذخیره شده؛ با وصل شدن اینترنت ارسال می\u200cشود")                               \
    /* Notes screen */                                                                                         \
    X(newNote, "یادداشت جدید")                                                                                 \
    X(newMistake, "ثبت اشتباه")                                                                                \
    X(editNote, "ویرایش یادداشت")                                                                              \
    X(editMistake, "ویرایش اشتباه")                                                                            \
    X(noteHint, "چه چیزی امروز برایت مهم بود؟ یک فکر، یک اتفاق، یک حس…")                                       \
    X(mistakeHint, "چه اشتباهی کردی و دفعه\u200cی بعد چه کار می\u200cکنی؟")                                    \
    X(notesBannerSuffix, " مورد روی گوشی ذخیره شده و با وصل شدن اینترنت خودکار ارسال می\u200cشود.")            \
    X(noNotesLine, "برای این روز یادداشتی ننوشتی.")                                                            \
    X(noNotesHint, "هر چیزی که می\u200cخواهی یادت بماند را اینجا بنویس ✍️")                                   \
    X(noMistakesLine, "برای این روز اشتباهی ثبت نشده 🌱")                                                      \
    X(noMistakesHint, "نوشتن اشتباه\u200cها کمک می\u200cکند دفعه\u200cی بعد بهتر عمل کنی.")                    \
    X(deleteNoteQuestion, "این یادداشت حذف شود؟")                                                              \
    X(deleteMistakeQuestion, "این مورد حذف شود؟")                                                              \
    /* Money screen */                                                                                         \
    X(depositKind, "واریز")                                                                                    \
    X(withdrawKind, "برداشت")                                                                                  \
    X(balance, "موجودی")                                                                                       \
    X(toman, "تومان")                                                                                          \
    X(depositTotal, "جمع واریزها")                                                                             \
    X(withdrawTotal, "جمع برداشت\u200cها")                                                                     \
    X(moneyUnsentSuffix, " تراکنش روی گوشی ذخیره شده و با وصل شدن اینترنت ارسال می\u200cشود.")                 \
    X(todayHeadingPrefix, "امروز — ")                                                                          \
    X(noMoneyLine, "هنوز تراکنشی ثبت نکرده\u200cای.")                                                          \
    X(noMoneyHint, "برای شروع، موجودی فعلی\u200cات را با «واریز» ثبت کن؛ بعد هر خرج را «برداشت» بزن 💰")       \
    X(newTransaction, "تراکنش جدید")                                                                           \
    X(editTransaction, "ویرایش تراکنش")                                                                        \
    X(amountLabel, "مبلغ")                                                                                     \
    X(amountHint, "مثلاً ۵۰۰۰۰۰")                                                                              \
    X(moneyNoteLabel, "توضیح (اختیاری)")                                                                       \
    X(depositNoteHint, "مثلاً: حقوق مهر")                                                                      \
    X(withdrawNoteHint, "مثلاً: خرید کتاب")                                                                    \
    X(dateLabel, "تاریخ")                                                                                      \
    X(dateHint, "انتخاب تاریخ")                                                                                \
    X(recordPrefix, "ثبت ")                                                                                    \
    X(deleteTransactionQuestion, "این تراکنش حذف شود؟")                                                        \
    /* Books screen */                                                                                         \
    X(newBook, "کتاب جدید")                                                                                    \
    X(editBook, "ویرایش کتاب")                                                                                 \
    X(readingPrefix, "در حال خواندن (")                                                                        \
    X(finishedPrefix, "تمام\u200cشده\u200cها (")                                                               \
    X(finishedSuffix, ") 🏆")                                                                                  \
    X(readAgain, "دوباره خواندن از اول")                                                                       \
    X(noBooksLine, "هنوز کتابی اضافه نکرده\u200cای.")                                                          \
    X(noBooksHint, "کتابی که می\u200cخوانی را با «کتاب جدید» اضافه کن و هر بار بنویس به کدام صفحه رسیدی 📚")   \
    X(bookTitleLabel, "نام کتاب")                                                                              \
    X(bookTitleHint, "مثلاً: ملت عشق")                                                                         \
    X(authorLabel, "نویسنده (اختیاری)")                                                                        \
    X(currentPageLabel, "الان صفحه")                                                                           \
    X(currentPageHint, "۰")                                                                                    \
    X(totalPagesLabel, "از کل صفحه\u200cها")                                                                   \
    X(totalPagesHint, "مثلاً ۳۰۰")                                                                             \
    X(addBook, "افزودن کتاب")                                                                                  \
    X(titleMissing, "نام کتاب را بنویس")                                                                       \
    X(totalMissing, "تعداد صفحه\u200cهای کتاب را بنویس")                                                       \
    X(totalTooLarge, "تعداد صفحه\u200cها خیلی زیاد است")                                                       \
    X(currentAboveTotal, "صفحه فعلی از کل صفحه\u200cها بیشتر است")                                             \
    X(pageQuestion, "» — الان صفحه چندمی؟")                                                                    \
    X(pageOf, "از ")                                                                                           \
    X(savePagePrefix, "ذخیره صفحه ")                                                                           \
    X(finishedIt, "تمامش کردم 🎉")                                                                             \
    X(stepBack, "−۱")                                                                                          \
    X(stepOne, "+۱")                                                                                           \
    X(stepTen, "+۱۰")                                                                                          \
    X(pagePrefix, "صفحه ")                                                                                     \
    X(pageMiddle, " از ")                                                                                      \
    X(pageDash, " — ")                                                                                         \
    X(pagesLeft, " صفحه مانده")                                                                                \
    X(finishedLinePrefix, "تمام شد — ")                                                                        \
    X(finishedLineSuffix, " صفحه 🎉")                                                                          \
    X(bravoPrefix, "🎉 آفرین! «")                                                                              \
    X(bravoSuffix, "» را تمام کردی")                                                                           \
    X(quoteOpen, "«")                                                                                          \
    X(deleteBookSuffix, "» حذف شود؟")

namespace vorela::journaltexts {
// Turns one entry into one constant, with the semicolon included. inline gives the program a
// single shared constant however many source files include the header, and the literal behind the
// pointer lives as long as the program. The name is pasted in as an identifier, so it must be
// unique in the list and must not be a C++ keyword: an entry called delete would not compile. The
// text must be a quoted literal; a comma inside the quotes does not split the macro's arguments.
#define VORELA_JOURNAL_TEXT_CONSTANT(name, text) inline constexpr const char *name = text;
VORELA_JOURNAL_TEXTS(VORELA_JOURNAL_TEXT_CONSTANT)
#undef VORELA_JOURNAL_TEXT_CONSTANT
} // namespace vorela::journaltexts

// Takes the bare name of an entry, so a misspelt one fails to compile. The full path from the
// global namespace lets it work inside any namespace and past members of the same name: within
// JournalSheets::pageQuestion, VORELA_JT(pageQuestion) still means the text, not the method. The
// bytes are decoded as UTF-8 into a new QString at each use, which relies on the literals being
// compiled as UTF-8. This header includes nothing itself, so a file using the macro must already
// have QString declared.
#define VORELA_JT(name) QString::fromUtf8(::vorela::journaltexts::name)
