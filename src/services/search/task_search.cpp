#include "services/search/task_search.h"

#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "data/models/models_texts.h"

#include <algorithm>
#include <array>

namespace vorela {

namespace {

constexpr int kWindowDays = kSearchLookBackDays + 1 + kSearchLookAheadDays;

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
        TaskSearchResult out{task, std::nullopt, std::nullopt, 0, 0};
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
        if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
            return -1;
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        for (int p = 0; p < 3; ++p) {
            for (int k = starts[p]; k < starts[p] + lengths[p]; ++k) {
                const char16_t c = key[k].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        }
        const int year = parts[0];
        const int month = parts[1];
        const int day = parts[2];
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            return -1;
        const qint64 i = civilDay(year, month, day) - m_first;
        return i >= 0 && i < kWindowDays ? int(i) : -1;
    }

    static int daysInMonth(int year, int month)
    {
        static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : lengths[month - 1];
    }

    // Days since 1970-01-01 of a proleptic Gregorian date (years from 1 on).
    static qint64 civilDay(int year, int month, int day)
    {
        year -= month <= 2;
        const qint64 era = year / 400;
        const qint64 yearOfEra = year - era * 400;
        const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

private:
    std::array<QDate, kWindowDays> m_days;
    std::array<int, kWindowDays> m_weekdays{};
    std::vector<QString> m_keys;
    qint64 m_first = 0; // civilDay of the first window day
};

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

QString taskText(const Task &task)
{
    return normalizeForSearch(QString(task.title + QLatin1Char(' ') + task.description));
}

} // namespace

std::optional<TaskStatus> TaskSearchResult::lastStatus() const
{
    if (!last)
        return std::nullopt;
    return task.progressOn(*last).status;
}

QString normalizeForSearch(QStringView text)
{
    const QString lowered = toLatinDigits(text).toLower();
    QString out;
    out.reserve(lowered.size());
    for (QChar c : lowered) {
        switch (c.unicode()) {
        case 0x064A: // Arabic yeh
        case 0x0649: // alef maksura
            out += QChar(0x06CC);
            break;
        case 0x0643: // Arabic kaf
            out += QChar(0x06A9);
            break;
        case 0x0629: // teh marbuta
            out += QChar(0x0647);
            break;
        case 0x0623: // alef with hamza above
        case 0x0625: // alef with hamza below
        case 0x0622: // alef with madda
            out += QChar(0x0627);
            break;
        case 0x200C: // zero-width non-joiner
        case 0x200E: // left-to-right mark
        case 0x200F: // right-to-left mark
        case 0x0640: // tatweel
            break;
        default:
            if (!c.isSpace())
                out += c;
        }
    }
    return out;
}

std::vector<TaskSearchResult> searchTasks(std::span<const Task> tasks, QStringView query, QDate today)
{
    const QString needle = normalizeForSearch(query);
    std::vector<TaskSearchResult> out;
    if (needle.isEmpty())
        return out;
    const Window window(today);
    for (const Task &task : tasks) {
        if (!task.isDeleted() && taskText(task).contains(needle))
            out.push_back(window.result(task));
    }
    std::sort(out.begin(), out.end(), comesFirst);
    return out;
}

TaskSearchIndex::TaskSearchIndex(std::vector<Task> tasks)
{
    m_tasks.reserve(tasks.size());
    for (Task &task : tasks) {
        if (!task.isDeleted())
            m_tasks.push_back(std::move(task));
    }
    m_texts.reserve(m_tasks.size());
    for (const Task &task : m_tasks)
        m_texts.push_back(taskText(task));
}

std::vector<TaskSearchResult> TaskSearchIndex::search(QStringView query, QDate today) const
{
    const QString needle = normalizeForSearch(query);
    std::vector<TaskSearchResult> out;
    if (needle.isEmpty())
        return out;
    const Window window(today);
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (m_texts[i].contains(needle))
            out.push_back(window.result(m_tasks[i]));
    }
    std::sort(out.begin(), out.end(), comesFirst);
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
