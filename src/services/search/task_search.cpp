#include "services/search/task_search.h"

#include "core/utils/dates.h"
#include "services/search/search_texts.h"

#include <QHash>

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
        m_index.reserve(kWindowDays);
        for (int i = 0; i < kWindowDays; ++i) {
            const QDate day = today.addDays(i - kSearchLookBackDays);
            m_days[size_t(i)] = day;
            m_weekdays[size_t(i)] = iranWeekday(day);
            m_keys.push_back(dateKey(day));
            m_index.insert(m_keys.back(), i);
        }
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
            if (const auto found = m_index.constFind(task.date); found != m_index.cend() && *found >= lo && *found <= hi)
                on[size_t(*found)] = true;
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
        // Only stored days can be done: look them up instead of every past day.
        for (const auto &[key, progress] : task.progress) {
            if (progress.status != TaskStatus::done)
                continue;
            const auto found = m_index.constFind(key);
            if (found != m_index.cend() && *found < kSearchLookBackDays && on[size_t(*found)])
                ++out.doneCount;
        }
        return out;
    }

private:
    std::array<QDate, kWindowDays> m_days;
    std::array<int, kWindowDays> m_weekdays{};
    std::vector<QString> m_keys;
    QHash<QString, int> m_index;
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
    using namespace search_texts;
    switch (status) {
    case TaskStatus::none:
        return statusNone;
    case TaskStatus::inProgress:
        return statusInProgress;
    case TaskStatus::done:
        return statusDone;
    case TaskStatus::failed:
        return statusFailed;
    }
    return statusNone;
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
