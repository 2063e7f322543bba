/*
 * Keeps the tab's Persian wording in one table of rows and expands it through whichever macro the
 * caller passes as X, so a name and its text are written once. Here the rows become C++ string
 * constants; settings_texts_qml.h runs the same table again to make a QML property from each row.
 * A new row therefore reaches both sides without further edits, and a renamed one must be followed
 * in C++ and QML users alike. Several rows are pieces of a sentence rather than whole ones, so
 * their leading and trailing spaces are part of the result.
 */
#pragma once

// Every word of the settings tab and the pages it opens: the account, theme, reminder-health, azan,
// personalisation, privacy and support cards, the sessions and account-deletion pages and the media picker.
// C++ reads them as vorela::settingstexts::<name>; QML as SettingsTexts.<name>.

// X(name, text)
#define VORELA_SETTINGS_TEXTS(X)                                                                               \
    /* Account card */                                                                                         \
    X(accountTitle, "حساب کاربری")                                                                             \
    X(noName, "بدون نام")                                                                                      \
    X(avatarSubtitle, "تصویر و مشخصات")                                                                        \
    X(profileRow, "مشخصات")                                                                                    \
    X(phoneRow, "موبایل")                                                                                      \
    X(memberSinceRow, "عضو Vorela از")                                                                         \
    X(previousVisitRow, "آخرین بازدید قبلی")                                                                   \
    X(firstVisit, "اولین بازدید 🌱")                                                                           \
    X(noProfile, "—")                                                                                          \
    X(ageSuffix, " سال")                                                                                       \
    X(listJoin, "، ")                                                                                          \
    /* Theme card */                                                                                           \
    X(themeTitle, "تم برنامه")                                                                                 \
    X(themeDark, "تیره")                                                                                       \
    X(themeLight, "روشن")                                                                                      \
    X(themeSystem, "خودکار")                                                                                   \
    X(themeSystemNote, "مثل حالت تیره/روشن گوشی عوض می‌شود.")                                                 \
    /* Azan card */                                                                                            \
    X(azanTitle, "اذان و اوقات شرعی")                                                                          \
    X(azanRow, "اذان‌گو")                                                                                      \
    X(azanOff, "خاموش")                                                                                        \
    X(azanCityJoin, " • ")                                                                                     \
    X(azanPrefix, "اذان ")                                                                                     \
    /* Personalisation card */                                                                                 \
    X(personalTitle, "شخصی‌سازی")                                                                              \
    X(alarmSoundRow, "آهنگ آلارم")                                                                             \
    X(backgroundRow, "پس‌زمینه")                                                                               \
    X(musicPlayerRow, "پخش‌کننده موسیقی")                                                                      \
    X(musicPlayerValue, "آهنگ‌های گوشی")                                                                       \
    X(backgroundMusicRow, "موسیقی زمینه")                                                                      \
    X(valueDefault, "پیش‌فرض")                                                                                 \
    X(valueOwnSound, "فایل خودم")                                                                              \
    X(valueOwnPicture, "عکس خودم")                                                                             \
    X(valueChosen, "انتخاب شده")                                                                               \
    X(valueOn, "روشن")                                                                                         \
    X(valueOff, "خاموش")                                                                                       \
    /* Privacy card, sign-out, version */                                                                      \
    X(privacyCardTitle, "حریم خصوصی و امنیت")                                                                  \
    X(privacyRow, "دستگاه‌های فعال، حذف حساب")                                                                 \
    X(signOut, "خروج از حساب")                                                                                 \
    X(versionPrefix, "Vorela — نسخه ")                                                                         \
    X(versionAlone, "Vorela")                                                                                  \
    X(birthdayTest, "🎂 پیش‌نمایش تبریک تولد: ۱۰ ثانیه دیگر")                                                  \
    /* Reminder health */                                                                                      \
    X(healthTitle, "سلامت آلارم‌ها و اعلان‌ها")                                                                \
    X(healthNote, "تا وقتی برنامه باز است، حتی با پنجره‌ی بسته یا کوچک‌شده، یادآورها کار می‌کنند. "            \
                  "با «خروج کامل» آلارمی زده نمی‌شود.")                                                        \
    X(testAlarm, "آلارم آزمایشی (۱۰ ثانیه دیگر)")                                                              \
    X(testNotification, "اعلان آزمایشی (۱۰ ثانیه دیگر)")                                                       \
    X(testAlarmSet, "۱۰ ثانیه دیگر آلارم به صدا درمی‌آید ⏰")                                                   \
    X(testNotificationSet, "۱۰ ثانیه دیگر یک اعلان می‌آید 🔔")                                                 \
    X(notificationsOff, "اعلان‌ها روی این میز کار نشان داده نمی‌شوند: سرویس اعلان‌های میز کار پاسخ نداد.")     \
    X(healthyMark, "همه چیز آماده است")                                                                        \
    X(unhealthyMark, "نیاز به بررسی")                                                                          \
    X(askPermission, "اجازه بده")                                                                              \
    /* Year quote and support */                                                                               \
    X(supportTitle, "پشتیبانی")                                                                                \
    X(supportNote, "سؤال، مشکل یا پیشنهادی داری؟ با ما در تماس باش 💚")                                        \
    X(supportCall, "تماس")                                                                                     \
    X(supportSms, "پیامک")                                                                                     \
    X(supportCopy, "کپی")                                                                                      \
    X(supportCopied, "شماره پشتیبانی کپی شد")                                                                  \
    X(openFailed, "روی این گوشی باز نشد؛ شماره را کپی کن.")                                                    \
    /* Privacy and sessions */                                                                                 \
    X(sessionsTitle, "دستگاه‌های فعال (نشست‌ها)")                                                              \
    X(sessionsNote, "هر گوشی که با حساب تو وارد شده اینجاست. اگر دستگاهی را نمی‌شناسی، آن را خارج کن.")        \
    X(closeOthers, "خروج همه دستگاه‌های دیگر")                                                                 \
    X(privacyTitle, "حریم خصوصی")                                                                              \
    X(factLogin, "ورود فقط با کد پیامکی به شماره خودت است و رمزی ذخیره نمی‌شود.")                              \
    X(factDevice, "برنامه‌ها و آلارم‌هایت روی گوشی ذخیره می‌شوند و برای پشتیبان‌گیری با سرور همگام می‌شوند.")  \
    X(factShare, "اطلاعات تو به هیچ شخص یا شرکت دیگری فروخته یا داده نمی‌شود.")                                \
    X(factDelete, "هر وقت بخواهی می‌توانی حسابت و همه اطلاعاتش را برای همیشه حذف کنی.")                        \
    X(privacyLink, "متن کامل سیاست حریم خصوصی")                                                                \
    X(deleteTitle, "حذف حساب کاربری")                                                                          \
    X(deleteNote, "حساب و همه اطلاعاتت (کارها، آلارم‌ها و گفتگوها) برای همیشه پاک می‌شود. "                    \
                  "برای اطمینان یک کد پیامکی برایت می‌فرستیم.")                                                \
    X(sessionVersion, "نسخه ")                                                                                 \
    X(sessionIp, "IP ")                                                                                        \
    X(sessionJoin, " • ")                                                                                      \
    X(sessionCurrent, "همین گوشی — فعال")                                                                      \
    X(sessionLastSeen, "آخرین فعالیت: ")                                                                       \
    X(sessionSignedIn, "ورود: ")                                                                               \
    X(sessionClose, "خروج")                                                                                    \
    X(cancel, "انصراف")                                                                                        \
    X(closeOneTitle, "خروج این دستگاه")                                                                        \
    X(closeOneOpen, "«")                                                                                       \
    X(closeOneClose, "» از حساب تو خارج شود؟")                                                                 \
    X(closeOneDetail, "آلارم‌ها و اطلاعات این حساب روی آن دستگاه پاک می‌شوند.")                                \
    X(closedOne, "دستگاه از حساب خارج شد")                                                                     \
    X(closeOthersQuestion, "همه دستگاه‌ها به جز همین گوشی از حساب تو خارج شوند؟")                              \
    X(closedSuffix, " دستگاه از حساب خارج شد")                                                                 \
    /* Account deletion */                                                                                     \
    X(irreversible, "این کار برگشت‌پذیر نیست")                                                                 \
    X(loseTasks, "همه کارها، برنامه‌ها و آلارم‌هایت پاک می‌شوند.")                                             \
    X(loseChats, "گفتگوهای دستیار هوشمند و تصویر پروفایلت پاک می‌شوند.")                                       \
    X(loseDevices, "روی همه دستگاه‌ها از حساب خارج می‌شوی.")                                                   \
    X(understood, "متوجه شدم؛ می‌خواهم حسابم برای همیشه حذف شود.")                                             \
    X(codeTitle, "تأیید با کد پیامکی")                                                                         \
    X(codeLineOpen, "کد تأیید به شماره ")                                                                      \
    X(codeLineClose, " فرستاده می‌شود.")                                                                       \
    X(sendCode, "ارسال کد تأیید")                                                                              \
    X(codeHintOpen, "کد ")                                                                                     \
    X(codeHintClose, " رقمی")                                                                                  \
    X(deleteForever, "حذف همیشگی حساب")                                                                        \
    X(resendCode, "کد نرسید؟ ارسال دوباره")                                                                    \
    X(codeSent, "کد تأیید به شماره‌ات پیامک شد")                                                               \
    X(codeIncomplete, " رقمی را کامل وارد کن")                                                                 \
    X(goodbye, "حساب کاربری تو حذف شد. امیدواریم دوباره ببینیمت 🌱")                                           \
    /* Media picker */                                                                                         \
    X(listFailed, "فهرست موارد دیگر دریافت نشد (اینترنت را بررسی کنید).")                                      \
    X(ownPictureCell, "عکس از گالری خودم")                                                                     \
    X(builtInSound, "آهنگ پیش‌فرض Vorela")                                                                     \
    X(chosen, "انتخاب شد ✓")                                                                                   \
    X(downloadFailed, "دانلود انجام نشد: ")                                                                    \
    X(connectionFailed, "خطا در ارتباط با سرور")                                                               \
    X(ownBackgroundSaved, "عکس خودت پس‌زمینه شد ✓")                                                            \
    X(ownSoundSaved, "آهنگ آلارم از فایل‌های خودت انتخاب شد ✓")                                                \
    X(previewRefused, "این نشانی پخش نمی‌شود.")                                                                \
    X(pickSoundTitle, "انتخاب فایل صوتی")                                                                      \
    X(pickPictureTitle, "انتخاب تصویر")                                                                        \
    X(soundFiles, "فایل‌های صوتی")                                                                             \
    X(pictureFiles, "تصویرها")                                                                                 \
    X(preview, "پیش‌نمایش")

namespace vorela::settingstexts {
// Turns X(cancel, "انصراف") into a constant named cancel that points to that text. The semicolon
// sits in this macro, so rows carry none, and a row whose text is split into two literals, such as
// healthNote, still arrives as one argument and is joined by the compiler. The name must be a
// valid, unused identifier: a second row with the same name is a redefinition error. Being inline,
// a constant is one shared object across the sources that include the header. The texts are plain
// char bytes, and the QML side decodes them as UTF-8, so the compiler must encode narrow literals
// that way.
#define VORELA_SETTINGS_TEXT_CONSTANT(name, text) inline constexpr const char *name = text;
VORELA_SETTINGS_TEXTS(VORELA_SETTINGS_TEXT_CONSTANT)
#undef VORELA_SETTINGS_TEXT_CONSTANT
} // namespace vorela::settingstexts
