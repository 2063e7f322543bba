#include "data/repositories/record_forms.h"

#include "data/local/box.h"

#include <QDate>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace vorela::recordforms {

namespace {

// The entries of one map, taken in order: each step expects the next key by name.
class Entries
{
public:
    explicit Entries(const Json &map) : m_map(map), m_ok(map.is_object()), m_at(m_ok ? map.begin() : Json::const_iterator())
    {
    }

    // The value under the next key when that key is `name`; nullptr otherwise (and every later step fails too).
    const Json *next(std::string_view name)
    {
        if (!m_ok || m_at == m_map.end() || m_at.key() != name) {
            m_ok = false;
            return nullptr;
        }
        const Json *value = &m_at.value();
        ++m_at;
        return value;
    }
    // The next key is `name`, or the map has no more keys.
    bool nextIs(std::string_view name) const { return m_ok && m_at != m_map.end() && m_at.key() == name; }
    // Every key was taken, and every step found what it expected.
    bool done() const { return m_ok && m_at == m_map.end(); }

private:
    const Json &m_map;
    bool m_ok;
    Json::const_iterator m_at;
};

// A text the reader's QString takes over unchanged: strict UTF-8, as the store keeps it (a byte order mark
// anywhere in it included).
bool plainText(std::string_view s)
{
    return boxformat::isStorableText(s);
}

// A map key the reader takes over unchanged: one that does not start with a byte order mark too (keys are read
// by the plain conversion, which drops it).
bool plainKey(std::string_view s)
{
    return !s.starts_with("\xEF\xBB\xBF") && plainText(s);
}

bool text(const Json *v) { return v && v->is_string() && plainText(v->get_ref<const std::string &>()); }
bool textOrNull(const Json *v) { return v && (v->is_null() || text(v)); }

bool boolean(const Json *v) { return v && v->is_boolean(); }

bool oneOf(const Json *v, std::initializer_list<std::string_view> names)
{
    if (!v || !v->is_string())
        return false;
    const std::string &s = v->get_ref<const std::string &>();
    for (std::string_view name : names)
        if (s == name)
            return true;
    return false;
}

// An integer the reader keeps as it is: a JSON integer (either sign) within [min, max]. A float, even a whole
// one, is written back as an integer, so it is not the writer's form.
bool integerIn(const Json *v, std::int64_t min, std::int64_t max)
{
    if (!v)
        return false;
    if (v->is_number_unsigned())
        return v->get<std::uint64_t>() <= std::uint64_t(max);
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        return i >= min && i <= max;
    }
    return false;
}
bool int32(const Json *v) { return integerIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }
bool int64(const Json *v)
{
    return integerIn(v, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

// A date key the reader keeps whole: "YYYY-MM-DD" of a day that exists (it cuts longer texts to ten, and
// refuses what is not a day).
bool dateKey(const Json *v)
{
    if (!v || !v->is_string())
        return false;
    const std::string &s = v->get_ref<const std::string &>();
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    for (size_t i = 0, part = 0; i < s.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        if (s[i] < '0' || s[i] > '9')
            return false;
        parts[part] = parts[part] * 10 + (s[i] - '0');
    }
    return QDate(parts[0], parts[1], parts[2]).isValid(); // as isDateKey
}
bool dateKeyOrNull(const Json *v) { return v && (v->is_null() || dateKey(v)); }

// A date-time exactly as the writer puts an instant: "yyyy-MM-ddTHH:mm:ss.zzzZ", UTC, a real day and time of a
// year from 1000 to 9999 (no leap second, no 24:00).
bool instant(const Json *v)
{
    if (!v || !v->is_string())
        return false;
    const std::string &s = v->get_ref<const std::string &>();
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (s.size() != shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i])
            return false;
    }
    auto number = [&s](size_t at, size_t digits) {
        int n = 0;
        for (size_t i = 0; i < digits; ++i)
            n = n * 10 + (s[at + i] - '0');
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1000 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}
bool instantOrNull(const Json *v) { return v && (v->is_null() || instant(v)); }

bool intList(const Json *v)
{
    if (!v || !v->is_array())
        return false;
    for (const Json &e : *v)
        if (!int32(&e))
            return false;
    return true;
}

// One day of a task's progress. A running timer's start is read into local time and written back from it; that
// day is left to the reader and writer.
bool dayProgress(const Json &map)
{
    Entries in(map);
    if (!oneOf(in.next("status"), {"none", "in_progress", "done", "failed"}) || !int32(in.next("checks")))
        return false;
    if (in.nextIs("spentSeconds")) {
        const Json *spent = in.next("spentSeconds");
        if (!integerIn(spent, 1, std::numeric_limits<int>::max())) // the writer leaves out 0
            return false;
    }
    return in.done();
}

bool progress(const Json *v)
{
    if (!v || !v->is_object())
        return false;
    for (auto it = v->begin(); it != v->end(); ++it)
        if (!plainKey(it.key()) || !dayProgress(it.value()))
            return false;
    return true;
}

} // namespace

bool task(const Json &map)
{
    Entries in(map);
    return text(in.next("id")) && oneOf(in.next("space"), {"daily", "study"}) && textOrNull(in.next("categoryId"))
           && text(in.next("title")) && text(in.next("description")) && dateKey(in.next("date"))
           && oneOf(in.next("repeat"), {"none", "daily", "weekly"}) && intList(in.next("weekdays"))
           && dateKeyOrNull(in.next("repeatUntil")) && textOrNull(in.next("startTime"))
           && textOrNull(in.next("endTime")) && integerIn(in.next("checklistTotal"), 0, std::numeric_limits<int>::max()) && progress(in.next("progress"))
           && oneOf(in.next("reminderType"), {"none", "notification", "alarm"})
           && int32(in.next("reminderOffsetMinutes")) && int32(in.next("notifyBeforeMinutes"))
           && boolean(in.next("pinned")) && instantOrNull(in.next("deletedAt")) && in.done();
}

bool category(const Json &map)
{
    Entries in(map);
    return text(in.next("id")) && oneOf(in.next("space"), {"daily", "study"}) && text(in.next("title"))
           && textOrNull(in.next("icon")) && int32(in.next("sortOrder")) && textOrNull(in.next("startTime"))
           && textOrNull(in.next("endTime")) && instantOrNull(in.next("deletedAt")) && in.done();
}

bool note(const Json &map)
{
    Entries in(map);
    return text(in.next("id")) && oneOf(in.next("kind"), {"note", "mistake"}) && dateKey(in.next("date"))
           && text(in.next("text")) && instant(in.next("writtenAt")) && instantOrNull(in.next("deletedAt"))
           && in.done();
}

bool transaction(const Json &map)
{
    Entries in(map);
    return text(in.next("id")) && oneOf(in.next("kind"), {"deposit", "withdraw"}) && int64(in.next("amount"))
           && text(in.next("note")) && dateKey(in.next("date")) && instant(in.next("writtenAt"))
           && instantOrNull(in.next("deletedAt")) && in.done();
}

bool book(const Json &map)
{
    Entries in(map);
    return text(in.next("id")) && text(in.next("title")) && text(in.next("author")) && int32(in.next("totalPages"))
           && int32(in.next("currentPage")) && instant(in.next("writtenAt")) && instantOrNull(in.next("deletedAt"))
           && in.done();
}

} // namespace vorela::recordforms
