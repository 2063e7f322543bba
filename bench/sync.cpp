// Sync figures: merging an answer of 5,000 tasks and 5,000 other records (1,250 each of columns, notes, money
// records and books) into the store, against the floor of parsing the same answer text alone; and rebuilding the
// planner state over 10,000 stored tasks.
#include "data/api/api_client.h"
#include "data/api/encrypted_file_secret_store.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/models/task.h"
#include "data/repositories/planner_repository.h"
#include "state/shared/planner_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace vorela;

namespace {

// The offset keeps the number at six digits for i below 900,000, so ids of one kind have equal
// length: task 7 ends in 100007.
std::string id(const char *kind, int i) { return std::string(kind) + "-7c1e4b2a-" + std::to_string(100000 + i); }

// Depends on i alone, so repeated merges meet identical records. The remainder by 1250 matches the
// number of columns main asks for, which gives each column four of the 5,000 tasks.
Json taskMap(int i)
{
    Json progress = Json::object();
    for (int d = 0; d < 3; ++d)
        progress["2025-03-2" + std::to_string(d)] = Json{{"status", "done"}, {"checks", 2}, {"spentSeconds", 900}};
    return Json{{"id", id("task", i)},
                {"space", i % 3 ? "daily" : "study"},
                {"categoryId", id("column", i % 1250)},
                {"title", "مطالعه‌ی فصل " + std::to_string(i)},
                {"description", "یادداشت کوتاهی برای این کار"},
                {"date", "2025-03-15"},
                {"repeat", "weekly"},
                {"weekdays", Json::array({0, 2, 4})},
                {"repeatUntil", nullptr},
                {"startTime", "08:00"},
                {"endTime", "09:30"},
                {"checklistTotal", 2},
                {"progress", progress},
                {"reminderType", "alarm"},
                {"reminderOffsetMinutes", 10},
                {"notifyBeforeMinutes", 0},
                {"pinned", false},
                {"deletedAt", nullptr}};
}

// The result has six top-level keys, five lists and the server time. The checks in main count
// them, so a new key has to be reflected there.
Json answerOf(int tasks, int eachOther)
{
    Json answer = Json::object();
    Json list = Json::array();
    for (int i = 0; i < tasks; ++i)
        list.push_back(taskMap(i));
    answer["tasks"] = std::move(list);
    // Fixed stamps keep the answer independent of the day it is run.
    const std::string at = "2025-03-21T08:30:00.000Z";
    Json columns = Json::array(), notes = Json::array(), money = Json::array(), books = Json::array();
    for (int i = 0; i < eachOther; ++i) {
        columns.push_back({{"id", id("column", i)}, {"space", "daily"}, {"title", "ستون " + std::to_string(i)},
                           {"icon", "sun"}, {"sortOrder", i}, {"startTime", "08:00"}, {"endTime", "12:00"},
                           {"deletedAt", nullptr}});
        notes.push_back({{"id", id("note", i)}, {"kind", "note"}, {"date", "2025-03-21"},
                         {"text", "یادداشت شماره " + std::to_string(i)}, {"writtenAt", at}, {"deletedAt", nullptr}});
        money.push_back({{"id", id("money", i)}, {"kind", "withdraw"}, {"amount", 125000 + i}, {"note", "خرید"},
                         {"date", "2025-03-21"}, {"writtenAt", at}, {"deletedAt", nullptr}});
        // The remainder keeps the current page below the total: book 1249 is at page 289.
        books.push_back({{"id", id("book", i)}, {"title", "کتاب " + std::to_string(i)}, {"author", "نویسنده"},
                         {"totalPages", 320}, {"currentPage", i % 320}, {"writtenAt", at}, {"deletedAt", nullptr}});
    }
    // Moved, since the lists are large and not needed here again.
    answer["categories"] = std::move(columns);
    answer["notes"] = std::move(notes);
    answer["transactions"] = std::move(money);
    answer["books"] = std::move(books);
    answer["serverTime"] = "2025-03-21T08:30:01.000Z";
    return answer;
}

// One store with its repository; the client never sends anything here.
struct Installation
{
    // Members are constructed in the order they are declared, each from ones above it, so that
    // order must stay. The store is opened in the body, before a caller can merge. The folder has
    // to outlive the object.
    explicit Installation(const QString &folder) : store(folder), secrets(folder + QStringLiteral("/tokens.bin"))
    {
        store.init();
    }
    LocalStore store;
    EncryptedFileSecretStore secrets;
    TokenStorage tokens{secrets};
    ApiClient client{tokens};
    PlannerRepository repository{client, store};
};

// Wall-clock time, and the CPU time of this thread, which a machine busy with other work disturbs less.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpuStart = 0;
    // Seconds of CPU used by the calling thread; time spent waiting, or work done on other
    // threads, is not in it.
    static double cpuNow()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    // May be called again to restart both clocks; main reuses one watch for all its lines.
    void start()
    {
        cpuStart = cpuNow();
        wall.start();
    }
    struct Lap
    {
        double wall, cpu;
    };
    // Reads the clocks without stopping them. Braces evaluate left to right, so wall time is read
    // first and its interval lies inside the CPU one.
    Lap lap() const { return {wall.nsecsElapsed() / 1e9, cpuNow() - cpuStart}; }
};

// The smallest result in seconds. A run can reject itself by returning 1e9, which is also what
// comes back when no run does better.
double bestOf(int rounds, const std::function<double()> &run)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, run());
    return best;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; main ensures
// that with at least one round. For 4, 1, 2, 3 it gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

// build/bench/sync [rounds] [fresh|again]
// Rounds default to 7; the figures are medians. With "fresh" or "again" only that merge runs, round after round,
// for a profiler.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number counts as 0 and is raised to 1, so a mode given as the first
    // argument is not seen as one: it has to come second.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string only = argc > 2 ? argv[2] : "";
    const std::string text = answerOf(5000, 1250).dump();
    QElapsedTimer t;
    Stopwatch watch;

    // Each round gets a new folder and store. For "again" the first merge is left out of the
    // timing, so the timed one finds every record already there.
    if (only == "fresh" || only == "again") {
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir dir;
            Installation fresh(dir.path());
            if (only == "again")
                fresh.repository.mergeAnswer(Json::parse(text));
            watch.start();
            fresh.repository.mergeAnswer(Json::parse(text));
            std::printf("merge %s %.1f ms\n", only.c_str(), watch.lap().wall * 1e3);
        }
        return 0;
    }

    // Each round takes every line in turn, so that a machine busy with other work slows them alike.
    enum Line { Parse, ParseAndFree, ParseAndRead, MergeFresh, MergeAgain, MergeReopened, Lines };
    // Lines stays last because its value is the number of lines. The three merge lines must stay
    // adjacent and in order, as the final loop numbers their names from MergeFresh.
    std::array<std::vector<Stopwatch::Lap>, Lines> laps;
    for (int round = 0; round < rounds; ++round) {
        {
            watch.start();
            const Json answer = Json::parse(text);
            // Read while the answer is still alive, so freeing it is not part of the floor.
            const Stopwatch::Lap lap = watch.lap();
            if (answer.size() != 6)
                return 1;
            laps[Parse].push_back(lap);
        }
        // The merge lines free their parsed answer inside the timing; this floor does as well.
        {
            watch.start();
            size_t size = 0;
            {
                // The inner block destroys the answer before the lap is read; its size is carried
                // out for the check.
                const Json answer = Json::parse(text);
                size = answer.size();
            }
            laps[ParseAndFree].push_back(watch.lap());
            if (size != 6)
                return 1;
        }
        {
            watch.start();
            const Json answer = Json::parse(text);
            size_t read = 0;
            // Converts each task to its type and back. The summed sizes give the work a result
            // that is used. Freeing the answer falls outside this lap.
            for (const Json &map : answer["tasks"])
                read += Task::fromJson(map).toJson().size();
            laps[ParseAndRead].push_back(watch.lap());
            if (!read)
                return 1;
        }
        // Into an empty store (a first sync), then again into the same store (the whole answer once more, as
        // after a change of signature), and once more after the store was closed and opened again, so that its
        // records are compared as they were read from the file.
        QTemporaryDir dir;
        {
            // This scope closes the store before the same folder is opened again below.
            Installation fresh(dir.path());
            watch.start();
            fresh.repository.mergeAnswer(Json::parse(text));
            laps[MergeFresh].push_back(watch.lap());
            watch.start();
            fresh.repository.mergeAnswer(Json::parse(text));
            laps[MergeAgain].push_back(watch.lap());
            // Merging twice must replace records by id, not add to them: still 5,000 tasks, not
            // 10,000.
            if (fresh.store.boxFor(RecordBox::Tasks).size() != 5000
                || fresh.store.boxFor(RecordBox::Books).size() != 1250)
                return 1;
        }
        Installation reopened(dir.path());
        // Taken before the merge. An equal answer should write no task, so a different length
        // afterwards ends the run with 1.
        const qint64 size = reopened.store.boxFor(RecordBox::Tasks).fileSize();
        watch.start();
        reopened.repository.mergeAnswer(Json::parse(text));
        laps[MergeReopened].push_back(watch.lap());
        if (reopened.store.boxFor(RecordBox::Tasks).fileSize() != size)
            return 1;
    }
    std::array<double, Lines> wall{}, cpu{};
    // Wall and CPU medians are found separately, so the two figures of a line may come from
    // different rounds.
    for (int line = 0; line < Lines; ++line) {
        std::vector<double> w, c;
        for (const Stopwatch::Lap &lap : laps[line]) {
            w.push_back(lap.wall);
            c.push_back(lap.cpu);
        }
        wall[line] = median(w);
        cpu[line] = median(c);
    }
    const double parse = wall[Parse], parseAndFree = wall[ParseAndFree], parseAndRead = wall[ParseAndRead];
    const double mergeFresh = wall[MergeFresh], mergeAgain = wall[MergeAgain];

    // The planner state over 10,000 tasks: once right after the store opens (records still encoded), then warm.
    double reloadCold = 0, reloadWarm = 0;
    size_t live = 0;
    {
        QTemporaryDir dir;
        {
            // Written and closed in its own scope, so the load below starts from a newly opened
            // store.
            LocalStore store(dir.path());
            store.init();
            for (int i = 0; i < 10000; ++i)
                store.saveRecord(RecordBox::Tasks, QString::fromStdString(id("task", i)), taskMap(i), false);
        }
        LocalStore store(dir.path());
        store.init();
        EncryptedFileSecretStore secrets(dir.filePath("tokens.bin"));
        TokenStorage tokens(secrets);
        ApiClient client(tokens);
        PlannerRepository repository(client, store);
        t.start();
        // The temporary state is destroyed within this statement, so the first load's time
        // includes freeing it.
        live = PlannerState::load(repository, Space::daily).allTasks().size();
        reloadCold = t.nsecsElapsed() / 1e9;
        // Best of five, whatever number of rounds was asked for. A reload with a different task
        // count is rejected through 1e9. Here the state is still alive when the time is read.
        reloadWarm = bestOf(5, [&] {
            t.start();
            const PlannerState state = PlannerState::load(repository, Space::daily);
            return state.allTasks().size() == live ? t.nsecsElapsed() / 1e9 : 1e9;
        });
    }

    std::printf("sync answer: 5,000 tasks + 5,000 other records, %.1f MB of JSON (medians of %d rounds)\n",
                text.size() / 1e6, rounds);
    std::printf("  parse only (floor)                 %8.1f ms\n", parse * 1e3);
    std::printf("  parse and free the answer          %8.1f ms\n", parseAndFree * 1e3);
    std::printf("  parse + read/write the tasks       %8.1f ms\n", parseAndRead * 1e3);
    std::printf("  parse + merge into an empty store  %8.1f ms   %.2f x the floor, %.2f x parse and free\n",
                mergeFresh * 1e3, mergeFresh / parse, mergeFresh / parseAndFree);
    std::printf("  parse + merge over the same store  %8.1f ms   %.2f x the floor, %.2f x parse and free\n",
                mergeAgain * 1e3, mergeAgain / parse, mergeAgain / parseAndFree);
    std::printf("  ... over it after it was reopened  %8.1f ms   %.2f x the floor, %.2f x parse and free\n",
                wall[MergeReopened] * 1e3, wall[MergeReopened] / parse, wall[MergeReopened] / parseAndFree);
    std::printf("the same rounds in CPU time of the thread (medians)\n");
    std::printf("  parse only (floor)                 %8.1f ms\n", cpu[Parse] * 1e3);
    std::printf("  parse and free the answer          %8.1f ms\n", cpu[ParseAndFree] * 1e3);
    std::printf("  parse + read/write the tasks       %8.1f ms   %.2f x the floor\n", cpu[ParseAndRead] * 1e3,
                cpu[ParseAndRead] / cpu[Parse]);
    const char *names[] = {"into an empty store ", "over the same store ", "over it reopened    "};
    // CPU times are divided by the CPU floors, not the wall ones, so the ratios compare like with
    // like.
    for (int line = MergeFresh; line <= MergeReopened; ++line)
        std::printf("  parse + merge %s %8.1f ms   %.2f x the floor, %.2f x parse and free\n",
                    names[line - MergeFresh], cpu[line] * 1e3, cpu[line] / cpu[Parse], cpu[line] / cpu[ParseAndFree]);
    std::printf("planner state of %zu tasks\n", live);
    std::printf("  first load after opening           %8.1f ms\n", reloadCold * 1e3);
    std::printf("  reload                             %8.1f ms\n", reloadWarm * 1e3);
    return 0;
}
