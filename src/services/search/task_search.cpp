#include "services/search/task_search.h"

#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "data/models/models_texts.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace vorela {

namespace {

constexpr int kWindowDays = kSearchLookBackDays + 1 + kSearchLookAheadDays;

int daysInMonth(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (years from 1 on).
qint64 civilDay(int year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = year / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The day number of a key that is exactly "yyyy-MM-dd" of a real day with a year of at least `minYear`.
std::optional<qint64> dayNumber(QStringView key, int minYear)
{
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int k = starts[p]; k < starts[p] + lengths[p]; ++k) {
            const char16_t c = key[k].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    const int year = parts[0];
    const int month = parts[1];
    const int day = parts[2];
    if (year < minYear || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return civilDay(year, month, day);
}

// Saturday 0 .. Friday 6 of a day number (1970-01-01 was a Thursday).
int weekdayOf(qint64 day)
{
    return int(((day + 5) % 7 + 7) % 7);
}

// The days a search looks at, oldest first: today - 120 .. today + 90, each with its key and weekday. Keys are
// "yyyy-MM-dd", so within the window they rise with the day.
class Window
{
public:
    explicit Window(QDate today)
    {
        m_keys.reserve(kWindowDays);
        for (int i = 0; i < kWindowDays; ++i) {
            const QDate day = today.addDays(i - kSearchLookBackDays);
            m_days[size_t(i)] = day;
            m_weekdays[size_t(i)] = iranWeekday(day);
            m_keys.push_back(dateKey(day));
        }
        m_first = civilDay(m_days[0].year(), m_days[0].month(), m_days[0].day());
    }

    // What Task::occursOn answers for each window day, worked out once per task.
    TaskSearchResult result(const Task &task) const
    {
        TaskSearchResult out{task, std::nullopt, std::nullopt, 0, 0, {}};
        // Days before the task's date and after its repeat end never hold it.
        const int lo = int(std::lower_bound(m_keys.begin(), m_keys.end(), task.date) - m_keys.begin());
        int hi = kWindowDays - 1;
        if (task.repeatUntil)
            hi = int(std::upper_bound(m_keys.begin(), m_keys.end(), *task.repeatUntil) - m_keys.begin()) - 1;

        std::array<bool, kWindowDays> on{};
        switch (task.repeat) {
        case TaskRepeat::none:
            if (const int i = windowIndex(task.date); i >= lo && i <= hi)
                on[size_t(i)] = true;
            break;
        case TaskRepeat::daily:
            for (int i = lo; i <= hi; ++i)
                on[size_t(i)] = true;
            break;
        case TaskRepeat::weekly: {
            std::array<bool, 7> weekdays{};
            if (!task.weekdays.isEmpty()) {
                for (int w : task.weekdays) {
                    if (w >= 0 && w <= 6)
                        weekdays[size_t(w)] = true;
                }
            } else if (const auto first = parseDateKey(task.date)) {
                weekdays[size_t(iranWeekday(*first))] = true;
            }
            for (int i = lo; i <= hi; ++i)
                on[size_t(i)] = weekdays[size_t(m_weekdays[size_t(i)])];
            break;
        }
        }

        for (int i = kSearchLookBackDays; i < kWindowDays; ++i) {
            if (on[size_t(i)]) {
                out.next = m_days[size_t(i)];
                break;
            }
        }
        for (int i = kSearchLookBackDays - 1; i >= 0; --i) {
            if (!on[size_t(i)])
                continue;
            ++out.pastCount;
            if (!out.last)
                out.last = m_days[size_t(i)];
        }
        // Only stored days can be done: look at those instead of every past day.
        for (const auto &[key, progress] : task.progress) {
            if (progress.status != TaskStatus::done)
                continue;
            const int i = windowIndex(key);
            if (i >= 0 && i < kSearchLookBackDays && on[size_t(i)])
                ++out.doneCount;
        }
        return out;
    }

    // The window day whose key is exactly `key`, or -1. Read from the digits, without a table look-up: a
    // repeating task keeps months of days.
    int windowIndex(QStringView key) const
    {
        const std::optional<qint64> day = dayNumber(key, 0);
        if (!day)
            return -1;
        const qint64 i = *day - m_first;
        return i >= 0 && i < kWindowDays ? int(i) : -1;
    }

    qint64 first() const { return m_first; }
    QDate day(qint64 number) const { return m_days[size_t(number - m_first)]; }

    // The result of a task whose days were worked out beforehand (Days::exact): the same as result(), counted
    // from day numbers. `done` holds the task's done days, ascending.
    template<class Out> void countDays(const TaskSearchIndex::Days &days, TaskRepeat repeat, std::span<const qint64> done,
                                       Out &out) const
    {
        const qint64 today = m_first + kSearchLookBackDays;
        const qint64 lo = std::max(days.first, m_first);
        const qint64 hi = std::min(days.last, m_first + kWindowDays - 1);
        if (lo > hi)
            return;
        const qint64 pastHi = std::min(hi, today - 1);
        auto occurs = [&](qint64 d) {
            switch (repeat) {
            case TaskRepeat::none:
                return d == days.first;
            case TaskRepeat::daily:
                return true;
            case TaskRepeat::weekly:
                return (days.weekdays >> weekdayOf(d) & 1) != 0;
            }
            return false;
        };
        const qint64 from = std::max(lo, today);
        switch (repeat) {
        case TaskRepeat::none:
            if (days.first >= from && days.first <= hi)
                out.next = days.first;
            if (days.first >= lo && days.first <= pastHi)
                out.last = days.first;
            break;
        case TaskRepeat::daily:
            if (from <= hi)
                out.next = from;
            if (lo <= pastHi)
                out.last = pastHi;
            break;
        case TaskRepeat::weekly:
            // Any seven days in a row hold each weekday once.
            for (qint64 d = from; d <= hi && d < from + 7; ++d) {
                if (occurs(d)) {
                    out.next = d;
                    break;
                }
            }
            for (qint64 d = pastHi; d >= lo && d > pastHi - 7; --d) {
                if (occurs(d)) {
                    out.last = d;
                    break;
                }
            }
            break;
        }
        if (lo > pastHi)
            return;
        switch (repeat) {
        case TaskRepeat::none:
            out.pastCount = days.first >= lo && days.first <= pastHi ? 1 : 0;
            break;
        case TaskRepeat::daily:
            out.pastCount = int(pastHi - lo + 1);
            break;
        case TaskRepeat::weekly: {
            const qint64 length = pastHi - lo + 1;
            out.pastCount = int(length / 7) * std::popcount(unsigned(days.weekdays));
            for (qint64 d = lo + length / 7 * 7; d <= pastHi; ++d)
                out.pastCount += occurs(d) ? 1 : 0;
            break;
        }
        }
        const auto begin = std::lower_bound(done.begin(), done.end(), lo);
        const auto end = std::upper_bound(begin, done.end(), pastHi);
        if (repeat == TaskRepeat::daily) {
            out.doneCount = int(end - begin);
        } else {
            for (auto it = begin; it != end; ++it)
                out.doneCount += occurs(*it) ? 1 : 0;
        }
    }

private:
    std::array<QDate, kWindowDays> m_days;
    std::array<int, kWindowDays> m_weekdays{};
    std::vector<QString> m_keys;
    qint64 m_first = 0; // civilDay of the first window day
};

// A match before it is made a result: its days as day numbers and its place among the prepared tasks.
struct Hit
{
    std::optional<qint64> next;
    std::optional<qint64> last;
    int doneCount = 0;
    int pastCount = 0;
    quint32 index = 0;
    quint32 startRank = 0;
};

qint64 numberOf(QDate day)
{
    return day.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

bool comesFirst(const TaskSearchResult &a, const TaskSearchResult &b)
{
    if (a.next.has_value() != b.next.has_value())
        return a.next.has_value();
    if (a.next) {
        if (*a.next != *b.next)
            return *a.next < *b.next;
        if (a.task.startTime.has_value() != b.task.startTime.has_value())
            return a.task.startTime.has_value();
        return a.task.startTime && *a.task.startTime < *b.task.startTime;
    }
    if (a.last.has_value() != b.last.has_value())
        return a.last.has_value();
    return a.last && *a.last > *b.last;
}

QString normalizedInPlace(QString text);

QString taskText(const Task &task)
{
    return normalizedInPlace(task.title + QLatin1Char(' ') + task.description);
}

} // namespace

std::optional<TaskStatus> TaskSearchResult::lastStatus() const
{
    if (!last)
        return std::nullopt;
    return task.progressOn(*last).status;
}

namespace {

// The comparison's steps that take one character to one or none: Persian and Arabic-Indic digits to ASCII, the
// Arabic letter forms to the Persian ones, and -1 for the joiners, marks and tatweel it drops.
int foldedForSearch(char16_t u)
{
    if (u >= 0x06F0 && u <= 0x06F9) // Persian digits
        return u'0' + (u - 0x06F0);
    if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic digits
        return u'0' + (u - 0x0660);
    switch (u) {
    case 0x064A: // Arabic yeh
    case 0x0649: // alef maksura
        return 0x06CC;
    case 0x0643: // Arabic kaf
        return 0x06A9;
    case 0x0629: // teh marbuta
        return 0x0647;
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0622: // alef with madda
        return 0x0627;
    case 0x200C: // zero-width non-joiner
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x0640: // tatweel
        return -1;
    }
    return u;
}

// normalizeForSearch on a text of its own, in place: every step keeps or shortens it, so one buffer does.
QString normalizedInPlace(QString text)
{
    text = std::move(text).toLower();
    QChar *out = text.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (out[i].isSpace())
            continue;
        if (const int folded = foldedForSearch(out[i].unicode()); folded >= 0)
            out[kept++] = QChar(char16_t(folded));
    }
    text.truncate(kept);
    return text;
}

} // namespace

QString normalizeForSearch(QStringView text)
{
    return normalizedInPlace(text.toString());
}

namespace {

// Appends the compared form of `text` to `out` for a text of Latin letters and digits, ASCII white space and
// punctuation, Arabic script and the joiners and marks the comparison drops: each of those characters is its own
// lower case or has a one-character one, so they can be read one by one. False, with `out` as it was, for a text
// with any other character; it is then made whole by normalizedInPlace.
bool appendSimple(QStringView text, std::vector<char16_t> &out)
{
    const size_t mark = out.size();
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u == u' ' || (u >= 0x09 && u <= 0x0d))
                continue;
            if (u >= u'A' && u <= u'Z')
                u = char16_t(u + (u'a' - u'A'));
            out.push_back(u);
            continue;
        }
        if ((u >= 0x0600 && u <= 0x06FF) || u == 0x200C || u == 0x200E || u == 0x200F) {
            if (const int folded = foldedForSearch(u); folded >= 0)
                out.push_back(char16_t(folded));
            continue;
        }
        out.resize(mark);
        return false;
    }
    return true;
}

} // namespace

std::vector<TaskSearchResult> searchTasks(std::span<const Task> tasks, QStringView query, QDate today)
{
    const QString needle = normalizeForSearch(query);
    std::vector<TaskSearchResult> found;
    if (needle.isEmpty())
        return found;
    const Window window(today);
    for (const Task &task : tasks) {
        if (!task.isDeleted() && taskText(task).contains(needle))
            found.push_back(window.result(task));
    }
    // Ties keep the list order.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return comesFirst(found[a], found[b]); });
    std::vector<TaskSearchResult> out;
    out.reserve(found.size());
    for (size_t i : order)
        out.push_back(found[i]);
    return out;
}

TaskSearchIndex::Days TaskSearchIndex::prepareDays(const Task &task)
{
    Days days;
    const std::optional<qint64> first = dayNumber(task.date, 1);
    const std::optional<qint64> last = task.repeatUntil ? dayNumber(*task.repeatUntil, 1) : std::nullopt;
    // Anything else (a start that is not a real day, say) is read as stored, at each search.
    if (first && (!task.repeatUntil || last)) {
        days.exact = true;
        days.first = *first;
        days.last = last.value_or(std::numeric_limits<qint64>::max());
        if (task.repeat == TaskRepeat::weekly) {
            if (task.weekdays.isEmpty())
                days.weekdays = quint8(1u << weekdayOf(*first));
            for (int w : task.weekdays) {
                if (w >= 0 && w <= 6)
                    days.weekdays |= quint8(1u << w);
            }
        }
        days.doneBegin = quint32(m_doneDays.size());
        for (const auto &[key, progress] : task.progress) {
            if (progress.status != TaskStatus::done)
                continue;
            if (const std::optional<qint64> day = dayNumber(key, 0))
                m_doneDays.push_back(*day);
        }
        days.doneEnd = quint32(m_doneDays.size());
        std::sort(m_doneDays.begin() + days.doneBegin, m_doneDays.end());
    }
    days.repeat = task.repeat;
    return days;
}

namespace {

void dropDeleted(std::vector<Task> &tasks)
{
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const Task &task) { return task.isDeleted(); }),
                tasks.end());
}

} // namespace

TaskSearchIndex::TaskSearchIndex(std::vector<Task> tasks)
{
    // The given list becomes the index's own, without its deleted tasks (a planner's list has none).
    dropDeleted(tasks);
    m_tasks = std::make_shared<std::vector<Task>>(std::move(tasks));
    prepare();
}

void TaskSearchIndex::reset(const std::vector<Task> &tasks)
{
    m_text.clear();
    m_textSpans.clear();
    m_staleText = 0;
    m_days.clear();
    m_doneDays.clear();
    m_staleDoneDays = 0;
    m_startTimes.clear();
    m_byId.reset();
    m_textSpans.reserve(tasks.size());
    m_days.reserve(tasks.size());
    // Each task is copied and prepared in one step, while its texts are at hand: at 100,000 tasks they lie all
    // over tens of megabytes, and a pass of its own for the copy read each of them from memory twice.
    QHash<QString, quint32> distinct;
    if (m_tasks.use_count() == 1) {
        // A list no result shares is copied over in place: its memory is at hand already, where a new one would
        // be touched page by page.
        auto list = std::const_pointer_cast<std::vector<Task>>(m_tasks);
        size_t kept = 0;
        for (const Task &task : tasks) {
            if (task.isDeleted())
                continue;
            if (kept < list->size())
                (*list)[kept] = task;
            else
                list->push_back(task);
            prepareEntry((*list)[kept], distinct);
            ++kept;
        }
        list->erase(list->begin() + qsizetype(kept), list->end());
    } else {
        auto list = std::make_shared<std::vector<Task>>();
        list->reserve(tasks.size());
        for (const Task &task : tasks) {
            if (task.isDeleted())
                continue;
            list->push_back(task);
            prepareEntry(list->back(), distinct);
        }
        m_tasks = std::move(list);
    }
    rankStartTimes();
}

void TaskSearchIndex::prepare()
{
    const std::vector<Task> *live = m_tasks.get();
    m_textSpans.reserve(live->size());
    m_days.reserve(live->size());
    QHash<QString, quint32> distinct;
    for (const Task &task : *live)
        prepareEntry(task, distinct);
    rankStartTimes();
}

void TaskSearchIndex::prepareEntry(const Task &task, QHash<QString, quint32> &distinct)
{
    m_textSpans.push_back(appendText(task));
    Days days = prepareDays(task);
    // Start times are ranked once all are seen, so that sorting thousands of matches compares numbers. There
    // are few distinct ones (minutes of a day, as a rule): those are sorted, not the tasks. Until then a task
    // holds its time's place among them.
    if (const std::optional<QString> &time = task.startTime) {
        const auto it = distinct.constFind(*time);
        if (it != distinct.cend()) {
            days.startRank = *it;
        } else {
            days.startRank = quint32(m_startTimes.size()) + 1;
            distinct.insert(*time, days.startRank);
            m_startTimes.push_back(*time);
        }
    }
    m_days.push_back(days);
}

void TaskSearchIndex::rankStartTimes()
{
    std::vector<quint32> order(m_startTimes.size());
    for (quint32 k = 0; k < quint32(order.size()); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return m_startTimes[a] < m_startTimes[b]; });
    std::vector<quint32> rankOf(order.size() + 1, 0);
    std::vector<QString> sorted;
    sorted.reserve(order.size());
    for (quint32 k = 0; k < quint32(order.size()); ++k) {
        rankOf[order[k] + 1] = k + 1;
        sorted.push_back(m_startTimes[order[k]]);
    }
    m_startTimes = std::move(sorted);
    for (Days &days : m_days)
        days.startRank = rankOf[days.startRank];
}

TaskSearchIndex::TextSpan TaskSearchIndex::appendText(const Task &task)
{
    TextSpan span{quint32(m_text.size()), 0};
    // The title and description are compared as one text: the space between them is dropped like any other.
    if (!appendSimple(task.title, m_text) || !appendSimple(task.description, m_text)) {
        m_text.resize(span.begin);
        const QString text = taskText(task);
        m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
    }
    span.size = quint32(m_text.size() - span.begin);
    return span;
}

QStringView TaskSearchIndex::textOf(size_t i) const
{
    const TextSpan &span = m_textSpans[i];
    return QStringView(m_text.data() + span.begin, qsizetype(span.size));
}

void TaskSearchIndex::compactText()
{
    std::vector<char16_t> kept;
    kept.reserve(m_text.size() - size_t(m_staleText));
    for (TextSpan &span : m_textSpans) {
        const quint32 begin = quint32(kept.size());
        kept.insert(kept.end(), m_text.begin() + span.begin, m_text.begin() + span.begin + span.size);
        span.begin = begin;
    }
    m_text = std::move(kept);
    m_staleText = 0;
}

quint32 TaskSearchIndex::startRankOf(const std::optional<QString> &startTime)
{
    if (!startTime)
        return 0;
    const auto at = std::lower_bound(m_startTimes.begin(), m_startTimes.end(), *startTime);
    const auto rank = quint32(at - m_startTimes.begin()) + 1;
    if (at != m_startTimes.end() && *at == *startTime)
        return rank;
    // A time not seen before: the later times move one place up.
    m_startTimes.insert(at, *startTime);
    for (Days &days : m_days) {
        if (days.startRank >= rank)
            ++days.startRank;
    }
    return rank;
}

void TaskSearchIndex::compactDoneDays()
{
    std::vector<qint64> kept;
    kept.reserve(m_doneDays.size() - size_t(m_staleDoneDays));
    for (Days &days : m_days) {
        const quint32 begin = quint32(kept.size());
        kept.insert(kept.end(), m_doneDays.begin() + days.doneBegin, m_doneDays.begin() + days.doneEnd);
        days.doneBegin = begin;
        days.doneEnd = quint32(kept.size());
    }
    m_doneDays = std::move(kept);
    m_staleDoneDays = 0;
}

bool TaskSearchIndex::update(const std::vector<Task> &tasks, const QStringList &changedIds)
{
    if (!m_byId) {
        m_byId = true;
        for (size_t i = 1; i < m_tasks->size() && *m_byId; ++i)
            m_byId = (*m_tasks)[i - 1].id < (*m_tasks)[i].id;
    }
    if (!*m_byId)
        return false;
    const auto byId = [](const Task &task, const QString &id) { return task.id < id; };
    // Checked before anything changes: each named task where the new list has it, and the sizes that follow.
    struct Step
    {
        QString id;
        const Task *now = nullptr; // live in `tasks`; none when deleted or gone
    };
    std::vector<Step> steps;
    qsizetype size = qsizetype(m_tasks->size());
    QStringList seen;
    for (const QString &id : changedIds) {
        if (seen.contains(id))
            continue;
        seen << id;
        const auto inNew = std::lower_bound(tasks.begin(), tasks.end(), id, byId);
        const Task *now = inNew != tasks.end() && inNew->id == id && !inNew->isDeleted() ? &*inNew : nullptr;
        const auto inOld = std::lower_bound(m_tasks->begin(), m_tasks->end(), id, byId);
        const bool had = inOld != m_tasks->end() && inOld->id == id;
        size += (now ? 1 : 0) - (had ? 1 : 0);
        steps.push_back({id, now});
    }
    if (size != qsizetype(tasks.size()))
        return false; // not the list this index was made from with those tasks changed

    // Results made before keep the old list.
    std::shared_ptr<std::vector<Task>> list = m_tasks.use_count() == 1
        ? std::const_pointer_cast<std::vector<Task>>(m_tasks)
        : std::make_shared<std::vector<Task>>(*m_tasks);
    for (const Step &step : steps) {
        const auto at = std::lower_bound(list->begin(), list->end(), step.id, byId);
        const size_t i = size_t(at - list->begin());
        const bool had = at != list->end() && at->id == step.id;
        if (had) {
            m_staleDoneDays += m_days[i].doneEnd - m_days[i].doneBegin;
            m_staleText += m_textSpans[i].size;
            if (!step.now) {
                list->erase(at);
                m_textSpans.erase(m_textSpans.begin() + qsizetype(i));
                m_days.erase(m_days.begin() + qsizetype(i));
                continue;
            }
            (*list)[i] = *step.now;
            m_textSpans[i] = appendText(*step.now);
            m_days[i] = prepareDays(*step.now);
        } else if (step.now) {
            list->insert(at, *step.now);
            m_textSpans.insert(m_textSpans.begin() + qsizetype(i), appendText(*step.now));
            m_days.insert(m_days.begin() + qsizetype(i), prepareDays(*step.now));
        } else {
            continue;
        }
        const quint32 rank = startRankOf(step.now->startTime);
        m_days[i].startRank = rank;
    }
    m_tasks = std::move(list);
    if (m_staleDoneDays > qsizetype(m_doneDays.size()) / 2 + 1024)
        compactDoneDays();
    if (m_staleText > qsizetype(m_text.size()) / 2 + 16384)
        compactText();
    return true;
}

std::vector<TaskSearchResult> TaskSearchIndex::search(QStringView query, QDate today) const
{
    const QString needle = normalizeForSearch(query);
    std::vector<TaskSearchResult> out;
    if (needle.isEmpty())
        return out;
    const Window window(today);
    // Matches are counted and sorted as small records; only the results that come out copy their task.
    const std::vector<Task> &tasks = *m_tasks;
    std::vector<Hit> hits;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (!textOf(i).contains(needle))
            continue;
        Hit hit;
        hit.index = quint32(i);
        const Days &days = m_days[i];
        hit.startRank = days.startRank;
        if (days.exact) {
            window.countDays(days, days.repeat,
                             std::span<const qint64>(m_doneDays.data() + days.doneBegin, days.doneEnd - days.doneBegin),
                             hit);
        } else {
            const TaskSearchResult result = window.result(tasks[i]);
            if (result.next)
                hit.next = numberOf(*result.next);
            if (result.last)
                hit.last = numberOf(*result.last);
            hit.doneCount = result.doneCount;
            hit.pastCount = result.pastCount;
        }
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.next.has_value() != b.next.has_value())
            return a.next.has_value();
        if (a.next) {
            if (*a.next != *b.next)
                return *a.next < *b.next;
            if ((a.startRank != 0) != (b.startRank != 0))
                return a.startRank != 0;
            if (a.startRank != b.startRank)
                return a.startRank < b.startRank;
        } else {
            if (a.last.has_value() != b.last.has_value())
                return a.last.has_value();
            if (a.last && *a.last != *b.last)
                return *a.last > *b.last;
        }
        return a.index < b.index; // ties keep the list order
    });
    out.reserve(hits.size());
    for (const Hit &hit : hits) {
        out.push_back({tasks[hit.index], hit.next ? std::optional<QDate>(window.day(*hit.next)) : std::nullopt,
                       hit.last ? std::optional<QDate>(window.day(*hit.last)) : std::nullopt, hit.doneCount,
                       hit.pastCount, m_tasks});
    }
    return out;
}

QString searchDayName(QDate day, QDate today)
{
    using namespace search_texts;
    const QString name = iranWeekdayName(iranWeekday(day)) + QLatin1Char(' ') + jalaliDayMonth(day);
    switch (today.daysTo(day)) {
    case 0:
        return search_texts::today + QStringLiteral(" (") + name + QLatin1Char(')');
    case 1:
        return tomorrow + QStringLiteral(" (") + name + QLatin1Char(')');
    case -1:
        return yesterday + QStringLiteral(" (") + name + QLatin1Char(')');
    default:
        return name;
    }
}

QString taskStatusLabel(TaskStatus status)
{
    // The words the task tile uses for a day's status.
    switch (status) {
    case TaskStatus::none:
        return texts::taskStatusNoneLabel;
    case TaskStatus::inProgress:
        return texts::taskStatusInProgressLabel;
    case TaskStatus::done:
        return texts::taskStatusDoneLabel;
    case TaskStatus::failed:
        return texts::taskStatusFailedLabel;
    }
    return texts::taskStatusNoneLabel;
}

QString searchStatusText(const DayProgress &progress)
{
    QString text = taskStatusLabel(progress.status);
    if (progress.spentSeconds >= 1)
        text += QStringLiteral(" (") + durationText(std::chrono::seconds(progress.spentSeconds)) + QLatin1Char(')');
    return text;
}

QString repeatText(const Task &task)
{
    using namespace search_texts;
    switch (task.repeat) {
    case TaskRepeat::none:
        return {};
    case TaskRepeat::daily:
        return everyDay;
    case TaskRepeat::weekly: {
        QStringList names;
        for (int weekday : task.weekdays) {
            const QString name = iranWeekdayName(weekday);
            if (!name.isEmpty())
                names << name;
        }
        return names.isEmpty() ? weekly : names.join(weekdayJoin);
    }
    }
    return {};
}

} // namespace vorela
