/*
 * Holds the Persian interface texts as one macro list and turns each entry into a compile-time
 * constant. The list takes another macro, X, as its argument and applies it to each pair of name
 * and text, so a text is written once however many forms are made from it. It stays defined after
 * the header, and an including file can expand it again with an X of its own. Some entries are
 * halves of a sentence, such as addedPrefix and addedSuffix: the opening quotation mark stands in
 * one and the closing mark in the other, so both have to be changed together.
 */
#pragma once

// Every word the music screens put on screen: the music tab and its library tabs, the song group page, now
// playing with its sheets, the mini player, song rows and song actions. C++ reads them as
// vorela::musicscreentexts::<name>; QML as MusicTexts.<name>.

// X(name, text)
#define VORELA_MUSIC_TEXTS(X)                                                                                  \
    /* Music tab */                                                                                            \
    X(screenTitle, "موسیقی من")                                                                                \
    X(tabSongs, "آهنگ‌ها")                                                                                     \
    X(tabLiked, "علاقه‌مندی‌ها ❤")                                                                            \
    X(tabPlaylists, "پلی‌لیست‌ها")                                                                            \
    X(tabMostPlayed, "پرپخش‌ها")                                                                               \
    X(tabRecent, "اخیراً")                                                                                     \
    X(tabAlbums, "آلبوم‌ها")                                                                                   \
    X(tabArtists, "خواننده‌ها")                                                                                \
    X(tabFolders, "پوشه‌ها")                                                                                   \
    X(likedEmpty, "هنوز آهنگی را لایک نکرده‌ای.\nروی ❤ کنار هر آهنگ بزن تا اینجا جمع شوند.")                \
    X(mostPlayedEmpty, "آهنگ‌هایی که بیشتر گوش می‌دهی اینجا رتبه‌بندی می‌شوند.")                             \
    X(recentEmpty, "آهنگ‌هایی که اخیراً گوش داده‌ای اینجا می‌آیند.")                                           \
    X(searchHint, "جستجوی آهنگ، خواننده، آلبوم")                                                               \
    X(searchTip, "جستجو")                                                                                      \
    X(closeSearchTip, "بستن جستجو")                                                                            \
    X(changeFolderTip, "تغییر پوشه آهنگ‌ها")                                                                   \
    X(folderDialogTitle, "پوشه آهنگ‌هایت را انتخاب کن")                                                        \
    X(unsupported, "پخش‌کننده موسیقی در اپ موبایل و نسخه ویندوز است. موسیقی زمینه را از تنظیمات روشن کن.")     \
    X(scanFailed, "فهرست آهنگ‌ها خوانده نشد.")                                                                 \
    X(emptyFolder, "آهنگی در این پوشه پیدا نشد.\nپوشه دیگری انتخاب کن.")                                      \
    X(accessTitle, "پوشه آهنگ‌هایت")                                                                           \
    X(accessText, "پوشه‌ای را که آهنگ‌هایت در آن است انتخاب کن. آهنگ‌ها فقط روی همین کامپیوتر پخش می‌شوند و جایی فرستاده نمی‌شوند.") \
    X(pickFolder, "انتخاب پوشه")                                                                               \
    X(retry, "دوباره بگرد")                                                                                    \
    X(scanning, "پوشه آهنگ‌ها خوانده می‌شود…")                                                                 \
    X(stopScan, "توقف")                                                                                        \
    X(scanStoppedKeptFolder, "خواندن پوشه تازه متوقف شد؛ آهنگ‌های پوشه قبلی مانده‌اند و همان پوشه انتخاب‌شده است.") \
    X(scanCut, "پوشه بزرگ‌تر یا کندتر از آن بود که کامل خوانده شود؛ آهنگ‌هایی که پیدا شد آمده‌اند.")        \
    X(pullToRefresh, "برای تازه کردن رها کن")                                                                  \
    X(searchPrompt, "نام آهنگ، خواننده یا آلبوم را بنویس.")                                                    \
    X(nothingFound, "چیزی پیدا نشد.")                                                                          \
    X(sortTip, "مرتب‌سازی")                                                                                    \
    X(sortTitle, "نام آهنگ")                                                                                   \
    X(sortArtist, "خواننده")                                                                                   \
    X(sortNewest, "جدیدترین")                                                                                  \
    X(sortLongest, "طولانی‌ترین")                                                                              \
    X(back, "بازگشت")                                                                                          \
    /* Library tabs and the song group page */                                                                 \
    X(shuffle, "تصادفی")                                                                                       \
    X(playAll, "پخش همه")                                                                                      \
    X(newPlaylist, "پلی‌لیست جدید")                                                                           \
    X(playlistsHint, "برای هر حال‌وهوا یک پلی‌لیست بساز: ورزش، درس، آرامش …\nاز منوی «⋮» هر آهنگ هم می‌شود آن را به پلی‌لیست اضافه کرد.") \
    X(kindAlbum, "آلبوم")                                                                                      \
    X(kindArtist, "خواننده")                                                                                   \
    X(kindFolder, "پوشه")                                                                                      \
    X(kindPlaylist, "پلی‌لیست")                                                                               \
    X(play, "پخش")                                                                                             \
    X(groupEmpty, "آهنگی پیدا نشد.")                                                                           \
    X(playlistEmpty, "این پلی‌لیست خالی است.\nاز منوی «⋮» هر آهنگ، «افزودن به پلی‌لیست» را بزن.")            \
    X(rename, "تغییر نام")                                                                                     \
    X(deletePlaylist, "حذف پلی‌لیست")                                                                         \
    X(deleteQuestionPrefix, "«")                                                                               \
    X(deleteQuestionSuffix, "» حذف شود؟ آهنگ‌ها از گوشی پاک نمی‌شوند.")                                       \
    X(cancel, "انصراف")                                                                                        \
    X(remove, "حذف")                                                                                           \
    X(save, "ذخیره")                                                                                           \
    X(renameTitle, "تغییر نام پلی‌لیست")                                                                      \
    X(nameHint, "مثلاً: ورزش صبحگاهی")                                                                         \
    /* Song rows and song actions */                                                                           \
    X(unknownArtist, "خواننده ناشناس")                                                                         \
    X(noAlbum, "بدون آلبوم")                                                                                   \
    X(bullet, "  •  ")                                                                                         \
    X(playsSuffix, " بار")                                                                                     \
    X(likeTip, "افزودن به علاقه‌مندی‌ها")                                                                     \
    X(unlikeTip, "حذف از علاقه‌مندی‌ها")                                                                      \
    X(optionsTip, "گزینه‌ها")                                                                                  \
    X(playNext, "پخش بعدی")                                                                                    \
    X(addToQueue, "افزودن به صف پخش")                                                                          \
    X(addToPlaylist, "افزودن به پلی‌لیست")                                                                    \
    X(removeFromPlaylist, "حذف از این پلی‌لیست")                                                              \
    X(albumPrefix, "آلبوم: ")                                                                                  \
    X(artistPrefix, "خواننده: ")                                                                               \
    X(playsNext, "بعد از این آهنگ پخش می‌شود")                                                                 \
    X(queued, "به آخر صف اضافه شد")                                                                            \
    X(addedPrefix, "به «")                                                                                     \
    X(addedSuffix, "» اضافه شد")                                                                               \
    X(removedPrefix, "از «")                                                                                   \
    X(removedSuffix, "» حذف شد")                                                                               \
    /* Mini player, now playing and the player buttons */                                                      \
    X(playTip, "پخش")                                                                                          \
    X(pauseTip, "مکث")                                                                                         \
    X(nextTip, "بعدی")                                                                                         \
    X(previousTip, "قبلی")                                                                                     \
    X(closePlayerTip, "بستن پخش‌کننده")                                                                        \
    X(closeTip, "بستن")                                                                                        \
    X(nowPlaying, "در حال پخش")                                                                                \
    X(positionOf, " از ")                                                                                      \
    X(nothingPlaying, "آهنگی در حال پخش نیست")                                                                 \
    X(shuffleOn, "پخش تصادفی: روشن")                                                                           \
    X(shuffleOff, "پخش تصادفی: خاموش")                                                                         \
    X(repeatOff, "تکرار: خاموش")                                                                               \
    X(repeatAll, "تکرار: همه")                                                                                 \
    X(repeatOne, "تکرار: همین آهنگ")                                                                           \
    /* Player sheets */                                                                                        \
    X(sleepTimer, "تایمر خواب")                                                                                \
    X(sleepNote, "موسیقی آرام کم می‌شود و می‌ایستد 🌙")                                                        \
    X(endOfSong, "پایان همین آهنگ")                                                                            \
    X(timerOff, "خاموش کردن تایمر")                                                                            \
    X(playbackSpeed, "سرعت پخش")                                                                               \
    X(seekPosition, "جای پخش آهنگ")                                                                             \
    X(queueTitle, "صف پخش")                                                                                    \
    X(dragTip, "جابه‌جا کردن")                                                                                 \
    /* Figures */                                                                                              \
    X(songCountSuffix, " آهنگ")                                                                                \
    X(normalSpeed, "عادی")                                                                                     \
    X(speedSuffix, "×")                                                                                        \
    X(hours, " ساعت")                                                                                          \
    X(minutes, " دقیقه")                                                                                       \
    X(joinAnd, " و ")

namespace vorela::musicscreentexts {
// Makes one constant from one entry: X(back, ...) becomes a const char pointer named back. inline
// lets the header be included in many source files while the program keeps one definition of each.
// The name becomes an identifier, so it must be a valid one and stand in the list once; a second
// entry with the same name does not compile. The constants are plain char pointers, so QString
// operations need a conversion first, and the blanks at the start of suffixes such as
// songCountSuffix belong to the text, as they separate it from the figure before it.
#define VORELA_MUSIC_TEXT_CONSTANT(name, text) inline constexpr const char *name = text;
// Expands the whole list here, inside the namespace. No semicolon follows because each expansion
// brings its own. The list is a single logical line joined by backslashes, so every entry but the
// last needs one at its end, and an entry added after joinAnd needs one put on the joinAnd line.
// Notes inside the list must use the block form: lines are joined before comments are removed, so
// a line comment would swallow all the entries after it. The helper macro is undefined right
// afterwards to keep its name out of the files that include this header.
VORELA_MUSIC_TEXTS(VORELA_MUSIC_TEXT_CONSTANT)
#undef VORELA_MUSIC_TEXT_CONSTANT
} // namespace vorela::musicscreentexts
