/*
 * Answers a chat message by matching it against a fixed set of Persian sentence forms and
 * returning a list of steps to send in order. assistantReply() tries the forms in sequence and the
 * first match decides: slash commands on the raw message, then deleting, moving, listing today and
 * planning on normalised text. Tasks and the current moment are passed in and only read; a change
 * is returned as a step holding the whole task record. Days travel as yyyy-mm-dd text and times of
 * day as minutes since midnight, with weekdays counted from Saturday as 0.
 */
#include "assistant_replies.h"

#include "service_parts.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace devservice {

namespace {

// Persian words as the forms below compare them: without zero-width non-joiners (see normalise()).
const char *const kWeekdays[] = {"شنبه", "یکشنبه", "دوشنبه", "سهشنبه", "چهارشنبه", "پنجشنبه", "جمعه"};
// The spellings shown in replies. The order must match kWeekdays, since one index, Saturday 0 to
// Friday 6, is used for both.
const char *const kWeekdayNames[] = {"شنبه", "یکشنبه", "دوشنبه", "سه\u200Cشنبه", "چهارشنبه", "پنجشنبه", "جمعه"};

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every step and the
// loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Latin digits, no zero-width non-joiners or question marks, Persian yeh and kaf, single spaces.
std::string normalise(std::string text)
{
    static const char *const persian[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    static const char *const arabic[] = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
    // These digits take several bytes each in UTF-8, so they are replaced as strings, not as
    // single chars.
    for (int digit = 0; digit < 10; ++digit) {
        text = replaceAll(text, persian[digit], std::string(1, char('0' + digit)));
        text = replaceAll(text, arabic[digit], std::string(1, char('0' + digit)));
    }
    // The non-joiner turns into a space instead of vanishing, so a word typed with it compares
    // equal to the same word typed with a space.
    text = replaceAll(text, "\u200C", " ");
    text = replaceAll(text, "ي", "ی");
    text = replaceAll(text, "ك", "ک");
    text = replaceAll(text, "؟", " ");
    text = replaceAll(text, "?", " ");
    text = replaceAll(text, "!", " ");
    // The colon is deliberately absent from these replacements: the time forms need it to read
    // "7:30".
    text = replaceAll(text, ".", " ");
    text = replaceAll(text, "،", " ");
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space) {
            // A space is added only after a non-space character, which drops leading spaces and
            // shrinks runs to one; the loop below trims the end.
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// "سه شنبه" (after the non-joiner became a space) and the like read as one word again.
std::string joinWeekdays(std::string text)
{
    // Without this, split() would yield a separate "شنبه" for "سه شنبه", and the planner would
    // take Tuesday for Saturday.
    for (const char *prefix : {"یک", "دو", "سه", "چهار", "پنج"})
        text = replaceAll(text, std::string(prefix) + " شنبه", std::string(prefix) + "شنبه");
    return text;
}

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// For display only; the stored times keep Latin digits. Going byte by byte works because the bytes
// of a multi-byte UTF-8 character never fall between '0' and '9'.
std::string persianDigits(const std::string &text)
{
    static const char *const persian[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
    std::string out;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            out += persian[c - '0'];
        else
            out.push_back(c);
    }
    return out;
}

std::string clockText(int minutes)
{
    // Keeps the result within one day: 1500 minutes becomes "23:59", not "25:00".
    minutes = std::clamp(minutes, 0, 23 * 60 + 59);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// "07:30" gives 450. Empty text or text without both numbers gives no value, which callers treat
// as a task without a time.
std::optional<int> minutesOf(const std::string &clock)
{
    int hours = 0;
    int minutes = 0;
    if (std::sscanf(clock.c_str(), "%d:%d", &hours, &minutes) != 2)
        return std::nullopt;
    return hours * 60 + minutes;
}

// Noon keeps the date arithmetic away from midnight, where a daylight-saving shift could land on
// the neighbouring day; -1 lets mktime work out whether that time applies. The fields follow C's
// counting, so 2025-03-21 is stored as 125, 2 and 21.
std::tm noonOf(const std::string &key)
{
    std::tm parts{};
    std::sscanf(key.c_str(), "%d-%d-%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday);
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return parts;
}

std::string addDays(const std::string &key, int days)
{
    std::tm parts = noonOf(key);
    // The day may run past the month's end because mktime carries it over: 2025-01-31 plus 1 is
    // day 32 of January, which becomes 2025-02-01.
    parts.tm_mday += days;
    std::mktime(&parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

int weekdayOf(const std::string &key)
{
    std::tm parts = noonOf(key);
    // Called for its side effect: noonOf() leaves tm_wday at 0, and mktime fills in the real
    // weekday.
    std::mktime(&parts);
    return (parts.tm_wday + 1) % 7; // Sunday 0 in C, Saturday 0 here
}

// UTC time. The milliseconds are a fixed .000 because time() counts whole seconds.
std::string isoNow()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string newTaskId()
{
    return "t_" + randomHex(8);
}

// A plain task that neither repeats nor has a time or reminder. The planning code then overwrites
// only what the message states.
Json newTask(const std::string &space, const std::string &title, const std::string &date)
{
    return {{"id", newTaskId()}, {"space", space}, {"categoryId", nullptr}, {"title", title}, {"description", ""},
            {"date", date}, {"repeat", "none"}, {"weekdays", Json::array()}, {"repeatUntil", nullptr},
            {"startTime", nullptr}, {"endTime", nullptr}, {"checklistTotal", 1}, {"progress", Json::object()},
            {"reminderType", "none"}, {"reminderOffsetMinutes", 0}, {"notifyBeforeMinutes", 0}, {"pinned", false},
            {"deletedAt", nullptr}};
}

// A missing key, null and a value of another type all read as an empty string, so callers need no
// type checks.
std::string field(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The weekday must belong to the given day. Dates compare correctly as text because year, month
// and day are zero-padded and in that order.
bool occursOn(const Json &record, const std::string &day, int weekday)
{
    const std::string date = field(record, "date");
    if (date.size() < 10 || date > day)
        return false;
    const std::string until = field(record, "repeatUntil");
    // The last day counts: a task repeating until 2025-01-10 still occurs on that date.
    if (!until.empty() && until < day)
        return false;
    const std::string repeat = field(record, "repeat");
    if (repeat == "daily")
        return true;
    if (repeat == "weekly") {
        const Json weekdays = record.value("weekdays", Json::array());
        // A weekly task without listed weekdays repeats on the weekday of its first date: one
        // starting on Monday 2025-01-06 occurs on weekday 2.
        if (!weekdays.is_array() || weekdays.empty())
            return weekdayOf(date) == weekday;
        return std::any_of(weekdays.begin(), weekdays.end(),
                           [&](const Json &value) { return value.is_number_integer() && value.get<int>() == weekday; });
    }
    // Any other repeat value, "none" included, means the single date.
    return date == day;
}

// The live task records, the request's space first.
std::vector<Json> liveTasks(const Json &tasks, const std::string &space)
{
    std::vector<Json> first;
    std::vector<Json> rest;
    if (!tasks.is_object())
        return first;
    for (const auto &[id, entry] : tasks.items()) {
        // Entries without a record object are passed over, so one malformed entry does not spoil
        // the whole answer.
        if (!entry.is_object() || !entry.contains("record") || !entry["record"].is_object())
            continue;
        const Json &record = entry["record"];
        if (record.contains("deletedAt") && !record["deletedAt"].is_null())
            continue;
        (field(record, "space") == space ? first : rest).push_back(record);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Both titles are normalised, so digits, punctuation and non-joiners may differ. With duplicate
// titles the first one wins, and liveTasks() puts the request's space in front.
std::optional<Json> findByTitle(const Json &tasks, const std::string &space, const std::string &title)
{
    const std::string wanted = normalise(title);
    for (const Json &record : liveTasks(tasks, space)) {
        if (normalise(field(record, "title")) == wanted)
            return record;
    }
    return std::nullopt;
}

ReplyStep textStep(std::string text)
{
    ReplyStep step;
    step.text = std::move(text);
    return step;
}

ReplyStep changeStep(const std::string &action, Json task)
{
    ReplyStep step;
    step.kind = ReplyStep::Kind::change;
    step.action = action;
    step.task = std::move(task);
    return step;
}

// Hours as people say them: "۷ صبح" 07, "۵ عصر" 17, "۱۰ شب" 22, "۱۲ ظهر" 12; a bare 1 to 6 is afternoon.
int hourOf(int hour, const std::string &part)
{
    // The remainder turns 12 in the morning into 0 and leaves 7 as 7.
    if (part == "صبح")
        return hour % 12;
    // Noon reaches into the early afternoon: 1 becomes 13, while 11 and 12 stay as they are.
    if (part == "ظهر")
        return hour < 6 ? hour + 12 : hour;
    // An hour already on the 24-hour clock is kept, so 17 does not become 29.
    if (part == "عصر" || part == "شب")
        return hour < 12 ? hour + 12 : hour;
    return hour >= 1 && hour <= 6 ? hour + 12 : hour;
}

std::string spaceLabel(const std::string &space)
{
    return space == "study" ? "درسی" : "روزانه";
}

// Titles for the words people use; anything else keeps the words left after the time and day.
std::string titleFor(const std::string &text, const std::vector<std::string> &words)
{
    // Searched as parts of the text, so "بیدارم" also finds "بیدار". The order is the priority: a
    // message naming both a book and sport gets the book title.
    static const std::vector<std::pair<std::string, std::string>> known{
        {"بیدار", "بیدار شدن"}, {"کتاب", "کتاب خواندن"}, {"ورزش", "ورزش"}, {"ریاضی", "ریاضی"},
        {"دینی", "دینی"},       {"کلاس زبان", "کلاس زبان"}, {"ظرف", "ظرف شستن"}, {"فیزیک", "مرور فیزیک"},
    };
    for (const auto &[word, title] : known) {
        if (text.find(word) != std::string::npos)
            return title;
    }
    // These are compared with whole words in their normalised spelling, so a new entry must be a
    // single word without a non-joiner.
    static const std::vector<std::string> dropped{
        "فردا", "پس", "امروز", "هر", "روز", "ساعت", "صبح", "ظهر", "عصر", "شب", "و", "از", "تا", "پیش", "یک", "دو",
        "سه", "باید", "بخونم", "بخوانم", "خوندم", "خواندم", "کردم", "دارم", "کن", "بذار", "بگذار", "توی", "در",
        "برنامه", "درسیم", "روزانه", "درسی", "برام", "برایم", "رو", "را", "منو", "کنم", "بکنم", "برم", "رفتم",
    };
    std::string title;
    for (const std::string &word : words) {
        const bool number = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == ':';
        });
        const bool weekday = std::find(std::begin(kWeekdays), std::end(kWeekdays), word) != std::end(kWeekdays);
        if (number || weekday || std::find(dropped.begin(), dropped.end(), word) != dropped.end())
            continue;
        // For "فردا ساعت 7 خرید" the day, the word for hour and the number are dropped, and "خرید"
        // is left as the title.
        title += (title.empty() ? "" : " ") + word;
    }
    return title.empty() ? "کار تازه" : title;
}

std::vector<ReplyStep> listToday(const std::string &space, const Json &tasks, const Moment &now)
{
    std::vector<std::pair<int, std::string>> lines;
    for (const Json &record : liveTasks(tasks, space)) {
        // liveTasks() also returns tasks of other spaces after the requested ones, so the space is
        // tested again here.
        if (field(record, "space") != space || !occursOn(record, now.today, now.todayWeekday))
            continue;
        const std::string start = field(record, "startTime");
        const auto minutes = minutesOf(start);
        std::string line = "• " + field(record, "title");
        if (minutes)
            line += " (ساعت " + persianDigits(start) + ")";
        // A task without a time sorts as minute 1440, one past 23:59, and so comes after the timed
        // ones.
        lines.emplace_back(minutes.value_or(24 * 60), line);
    }
    // A stable sort keeps tasks with equal times, and those without one, in their stored order.
    std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (lines.empty())
        return {textStep("امروز در برنامه " + spaceLabel(space) + " چیزی ثبت نشده است. بگو تا برایت بگذارم 🌱")};
    std::string text = "امروز در برنامه " + spaceLabel(space) + " این\u200Cها را داری:";
    for (const auto &[minutes, line] : lines)
        text += "\n" + line;
    return {textStep(text)};
}

} // namespace

// Uses the local clock, unlike isoNow(). Date, weekday and minutes come from a single reading, so
// midnight passing during the call cannot make them disagree.
Moment localMoment()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    Moment moment;
    moment.today = text;
    moment.tomorrow = addDays(moment.today, 1);
    moment.todayWeekday = (parts.tm_wday + 1) % 7;
    moment.minutes = parts.tm_hour * 60 + parts.tm_min;
    return moment;
}

// Joins without separators, so each text step must bring its own spaces. Steps of other kinds add
// nothing.
std::string replyText(const std::vector<ReplyStep> &steps)
{
    std::string out;
    for (const ReplyStep &step : steps) {
        if (step.kind == ReplyStep::Kind::text)
            out += step.text;
    }
    return out;
}

std::vector<ReplyStep> assistantReply(const std::string &message, const std::string &requestSpace, const Json &tasks,
                                      const Moment &now)
{
    // The forms for trying the app's handling of broken streams.
    if (message == "/bad-event") {
        ReplyStep broken;
        broken.kind = ReplyStep::Kind::malformed;
        return {textStep("این پاسخ یک رویداد خراب دارد: "), broken};
    }
    if (message == "/bad-task") {
        ReplyStep broken;
        broken.kind = ReplyStep::Kind::malformed;
        // Valid JSON in a complete event, but the id is a number and the title an array where
        // newTask() uses strings.
        broken.text = "data: {\"action\":\"created\",\"task\":{\"id\":7,\"title\":[]}}\n\n";
        return {textStep("این پاسخ کاری دارد که خوانده نمی\u200Cشود: "), broken};
    }
    if (message == "/error") {
        ReplyStep error;
        error.kind = ReplyStep::Kind::error;
        error.text = "دستیار الان نمی\u200Cتواند پاسخ بدهد؛ کمی بعد دوباره امتحان کن.";
        return {textStep("یک لحظه... "), error};
    }
    if (message == "/cut") {
        ReplyStep cut;
        cut.kind = ReplyStep::Kind::cut;
        // Stops inside a JSON string, without the closing quote, the brace or the blank line that
        // ends an event.
        cut.text = "data: {\"delta\":\"نیمه";
        return {textStep("این پاسخ وسط یک خط قطع می\u200Cشود: "), cut};
    }
    // The prefix is 6 characters long, so "/task " with nothing after it falls through to the
    // forms below. The title is taken from the raw message and keeps its punctuation and digits.
    if (message.rfind("/task ", 0) == 0 && message.size() > 6) {
        const std::string title = message.substr(6);
        return {changeStep("created", newTask(requestSpace, title, now.today)), textStep("کار تازه ساخته شد: " + title)};
    }

    // The order matters: joinWeekdays() looks for exactly one space, which normalise() guarantees.
    // The match results below point into this string, so it must outlive them.
    const std::string text = joinWeekdays(normalise(message));
    const std::vector<std::string> words = split(text);
    std::smatch match;

    // "<title> را حذف کن"
    static const std::regex deleteForm(R"(^(.+) را حذف کن$)");
    if (std::regex_match(text, match, deleteForm)) {
        const std::string title = match[1];
        const auto found = findByTitle(tasks, requestSpace, title);
        if (!found)
            return {textStep("کاری با عنوان «" + title + "» پیدا نکردم.")};
        // Deleting marks a copy of the record with a time instead of removing it; liveTasks()
        // skips records marked this way.
        Json deleted = *found;
        deleted["deletedAt"] = isoNow();
        return {textStep("باشه، "), changeStep("deleted", deleted),
                textStep("«" + field(*found, "title") + "» را حذف کردم.")};
    }

    // "<title> را به ساعت <H[:MM]> [صبح|ظهر|عصر|شب] ببر"
    static const std::regex moveForm(R"(^(.+) را به ساعت ([0-9]{1,2})(?::([0-9]{2}))?(?: (صبح|ظهر|عصر|شب))? ببر$)");
    if (std::regex_match(text, match, moveForm)) {
        const std::string title = match[1];
        const auto found = findByTitle(tasks, requestSpace, title);
        if (!found)
            return {textStep("کاری با عنوان «" + title + "» پیدا نکردم.")};
        // "6 عصر" gives 18 * 60 = 1080, so "18:00". A missing part of the day arrives as an empty
        // string, which selects hourOf()'s rule for bare hours.
        const int start = hourOf(std::stoi(match[2]), match[4]) * 60 + (match[3].matched ? std::stoi(match[3]) : 0);
        Json moved = *found;
        const auto oldStart = minutesOf(field(*found, "startTime"));
        const auto oldEnd = minutesOf(field(*found, "endTime"));
        moved["startTime"] = clockText(start);
        // Keeps the duration: 17:00 to 18:30 moved to 20:00 ends at 21:30. If either time is
        // missing, endTime stays as it was.
        if (oldStart && oldEnd)
            moved["endTime"] = clockText(start + (*oldEnd - *oldStart));
        return {textStep("باشه، "), changeStep("updated", moved),
                textStep("«" + field(*found, "title") + "» را به ساعت " + persianDigits(clockText(start)) + " بردم.")};
    }

    // The space after "چه" stops words such as "چهار" from counting as a question.
    if (text.find("امروز") != std::string::npos && text.find("چه ") != std::string::npos
        && (text.find("کار") != std::string::npos || text.find("درس") != std::string::npos))
        return listToday(requestSpace, tasks, now);

    // Planning: a time, a day, a range or something already done.
    std::string space = requestSpace;
    if (text.find("درسیم") != std::string::npos || text.find("برنامه درسی") != std::string::npos)
        space = "study";
    else if (text.find("برنامه روزانه") != std::string::npos)
        space = "daily";

    std::optional<int> start;
    std::optional<int> end;
    static const std::regex atTime(R"(ساعت ([0-9]{1,2})(?::([0-9]{2}))?(?: (صبح|ظهر|عصر|شب))?)");
    static const std::regex range(R"(از ([0-9]{1,2})(?::([0-9]{2}))? تا ([0-9]{1,2})(?::([0-9]{2}))?)");
    static const std::regex ago(R"((یک|دو|سه|چهار|[0-9]{1,2}) ساعت پیش)");
    const bool past = text.find("پیش") != std::string::npos || text.find("خوندم") != std::string::npos
        || text.find("خواندم") != std::string::npos || text.find("کردم") != std::string::npos;
    // The range form goes first because it alone sets an end: "از 16 تا 17:30" gives 960 and 1050.
    if (std::regex_search(text, match, range)) {
        start = std::stoi(match[1]) * 60 + (match[2].matched ? std::stoi(match[2]) : 0);
        end = std::stoi(match[3]) * 60 + (match[4].matched ? std::stoi(match[4]) : 0);
    } else if (std::regex_search(text, match, ago)) {
        static const std::map<std::string, int> counts{{"یک", 1}, {"دو", 2}, {"سه", 3}, {"چهار", 4}};
        const auto named = counts.find(match[1]);
        // The pattern admits only the four number words or digits, so whatever is not in the map
        // can be converted by stoi.
        const int hours = named != counts.end() ? named->second : std::stoi(match[1]);
        // Stops at midnight: two hours before 01:00 would be -60 and becomes 0, so the task stays
        // on today's date.
        start = std::max(0, now.minutes - hours * 60);
    } else if (std::regex_search(text, match, atTime)) {
        start = hourOf(std::stoi(match[1]), match[3]) * 60 + (match[2].matched ? std::stoi(match[2]) : 0);
    }

    std::string date = now.today;
    std::string repeat = "none";
    std::vector<int> weekdays;
    std::string when = "امروز";
    // Compared as a whole word because "ظهر" ends in the same letters as "هر"; a plain search
    // would turn every noon into a repeat.
    const bool every = std::find(words.begin(), words.end(), "هر") != words.end();
    if (every && text.find("هر روز") != std::string::npos) {
        repeat = "daily";
        when = "هر روز";
    } else {
        // Days are collected from Saturday onwards, whatever their order in the message.
        for (int weekday = 0; weekday < 7; ++weekday) {
            if (std::find(words.begin(), words.end(), kWeekdays[weekday]) != words.end())
                weekdays.push_back(weekday);
        }
        if (every && !weekdays.empty()) {
            // The date stays today even if today is not a listed day; occursOn() then picks the
            // matching weekdays.
            repeat = "weekly";
            when = "هر";
            for (std::size_t i = 0; i < weekdays.size(); ++i)
                when += std::string(i == 0 ? " " : " و ") + kWeekdayNames[weekdays[i]];
        } else if (text.find("پس فردا") != std::string::npos) {
            // Tested before "فردا", which is contained in "پس فردا" and would otherwise win with
            // the wrong day.
            date = addDays(now.today, 2);
            when = "پس\u200Cفردا";
        } else if (text.find("فردا") != std::string::npos) {
            date = now.tomorrow;
            when = "فردا";
        } else if (!weekdays.empty() && !past) {
            // Finds the next such day, today included: from a Monday, Saturday is 5 days ahead.
            // Only the first collected weekday counts, and the list is cleared because the task
            // does not repeat.
            int ahead = 0;
            while (ahead < 7 && weekdayOf(addDays(now.today, ahead)) != weekdays.front())
                ++ahead;
            date = addDays(now.today, ahead);
            when = kWeekdayNames[weekdays.front()];
            weekdays.clear();
        } else {
            weekdays.clear();
        }
    }
    // A message that names only today is not enough for a plan and gets the help text; it takes a
    // time, a repeat, another date or a past form.
    const bool planned = start || repeat != "none" || date != now.today || past;
    if (!planned) {
        return {textStep("من دستیار آزمایشی سرویس توسعه هستم و فقط چند جمله را می\u200Cفهمم؛ مثلاً «فردا ساعت ۷ صبح "
                         "بیدارم کن»، «امروز چه کارهایی دارم؟»، «ورزش را به ساعت ۶ عصر ببر» یا «ورزش را حذف کن». "
                         "پیام شما رسید: «" + message + "»")};
    }

    const std::string title = titleFor(text, words);
    Json task = newTask(space, title, date);
    task["repeat"] = repeat;
    task["weekdays"] = weekdays;
    if (start)
        task["startTime"] = clockText(*start);
    if (end)
        task["endTime"] = clockText(*end);
    std::string reply;
    if (past) {
        // Progress is keyed by day. One check completes the task because newTask() sets
        // checklistTotal to 1.
        task["progress"] = {{now.today, {{"status", "done"}, {"checks", 1}}}};
        reply = "«" + title + "» را برای امروز ثبت و تیک زدم ✅";
    } else {
        const bool wake = text.find("بیدارم") != std::string::npos;
        // Without a start time there is nothing to remind of, so the type stays "none" from
        // newTask(), even for a wake-up request.
        if (start)
            task["reminderType"] = wake ? "alarm" : "notification";
        reply = "«" + title + "» را برای " + when + (start ? " ساعت " + persianDigits(clockText(*start)) : "")
            + " در برنامه " + spaceLabel(space) + " ثبت کردم";
        if (start)
            reply += wake ? " و آلارمش را گذاشتم ⏰" : " و یادآوری\u200Cاش را گذاشتم 🔔";
        reply += ".";
    }
    // The change sits between two texts that replyText() joins into one running sentence, so the
    // opening words end with a space.
    return {textStep(past ? "آفرین! " : "باشه، "), changeStep("created", task), textStep(reply)};
}

} // namespace devservice
