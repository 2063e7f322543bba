// The sync merge stores a map that passes its kind's writer's-form test as it came, skipping the reader and the
// writer. Each test is held against the real reader and writer here: over the writer's own maps and every
// variant of them a few mutations away (a key dropped, renamed or moved, a value of another kind, a text the
// reader would change, a day or an instant that is no real one), whatever a test accepts must be stored as the
// very bytes that the map its reader and writer make of it is stored as.
#include "data/local/box.h"
#include "data/repositories/record_forms.h"

#include "planner_records.h"

#include <QtTest>

#include <limits>

using namespace vorela;
using namespace vorela::testing;

Q_DECLARE_METATYPE(vorela::Json)

namespace {

using FormTest = bool (*)(const Json &);
using Normalise = Json (*)(const Json &);

template<class Record>
Json readAndWrite(const Json &map)
{
    return Record::fromJson(map).toJson();
}

// A kind's writer's-form test and its reader and writer.
struct Kind
{
    FormTest accepts;
    Normalise readAndWrite;
};

Kind kindNamed(const QString &name)
{
    if (name == QLatin1String("task"))
        return {&recordforms::task, &readAndWrite<Task>};
    if (name == QLatin1String("column"))
        return {&recordforms::category, &readAndWrite<Category>};
    if (name == QLatin1String("note"))
        return {&recordforms::note, &readAndWrite<Note>};
    if (name == QLatin1String("money"))
        return {&recordforms::transaction, &readAndWrite<MoneyTransaction>};
    return {&recordforms::book, &readAndWrite<Book>};
}

std::string text(const char *utf8) { return std::string(utf8); }

// Values of every kind, and texts that sit on the edges of what the readers keep unchanged.
const std::vector<Json> &alternatives()
{
    static const std::vector<Json> values = [] {
        std::vector<Json> v{nullptr, true, false, 0, 1, -1, 7, 2147483647, -2147483647 - 1};
        v.push_back(Json(std::uint64_t(2147483648u)));
        v.push_back(Json(std::int64_t(-2147483649LL)));
        v.push_back(Json(std::int64_t(9223372036854775807LL)));
        v.push_back(Json(std::uint64_t(9223372036854775808ULL)));
        v.push_back(Json(std::uint64_t(18446744073709551615ULL)));
        for (double d : {1.0, 1.5, -0.0, 900.0})
            v.push_back(d);
        for (const char *s : {"", "x", "daily", "study", "Study", "none", "daily ", "weekly", "alarm", "notification",
                              "note", "mistake", "deposit", "withdraw", "in_progress", "done", "failed"})
            v.push_back(text(s));
        // Date keys: ten ASCII characters are kept whole; shorter ones are refused, longer ones cut.
        for (const char *s : {"2025-03-21", "2025-03-2", "2025-03-211", "abcdefghij", "2025-03-21T08:30:00.000Z"})
            v.push_back(text(s));
        v.push_back(text("۲۰۲۵-۰۳-۲۱")); // ten characters, not ASCII
        // Instants: only the writer's own shape of a real moment is its form.
        for (const char *s : {"2024-02-29T23:59:59.999Z", "2025-02-29T00:00:00.000Z", "2025-04-31T00:00:00.000Z",
                              "2025-13-01T00:00:00.000Z", "2025-03-21T24:00:00.000Z", "2025-03-21T08:60:00.000Z",
                              "2025-03-21T08:30:60.000Z", "0999-12-31T23:59:59.999Z", "1000-01-01T00:00:00.000Z",
                              "9999-12-31T23:59:59.999Z", "0000-01-01T00:00:00.000Z", "2025-03-21T08:30:00.000+00:00",
                              "2025-03-21T08:30:00Z", "2025-03-21T08:30:00.00Z", "2025-03-21T08:30:00.000z",
                              "2025-03-21 08:30:00.000Z", "2025-03-21T12:00:00.000+03:30", "2025-03-21"})
            v.push_back(text(s));
        // Texts the reader's QString changes or the store refuses.
        v.push_back(text("\xEF\xBB\xBF" "abc"));  // a leading byte order mark is a character of the text
        v.push_back(text("\xEF\xBB\xBF"));        // ... and the whole of it
        v.push_back(text("\xEF\xBB\xBF\xEF\xBB\xBF" "a")); // two of them
        v.push_back(text("a\xEF\xBB\xBF" "bc"));  // inside a text it stays
        v.push_back(text("\xff\xfe"));            // not UTF-8
        v.push_back(text("\xC0\x80"));            // an overlong form
        v.push_back(text("\xED\xA0\x80"));        // a surrogate
        v.push_back(std::string("a\0b", 3));
        v.push_back(text("مطالعه‌ی فصل ۳"));
        v.push_back(Json::array());
        v.push_back(Json::array({1, 2}));
        v.push_back(Json::array({1.0}));
        v.push_back(Json::array({"a"}));
        v.push_back(Json::array({true}));
        v.push_back(Json::array({nullptr}));
        v.push_back(Json::object());
        v.push_back(Json{{"a", 1}});
        return v;
    }();
    return values;
}

std::vector<std::string> keyAlternatives(const std::string &key)
{
    return {"", key + "x", "\xEF\xBB\xBF" + key, key + "\xff", text("۲۰۲۵-۰۳-۲۱"), "id", "status"};
}

Json withEntries(const std::vector<std::pair<std::string, Json>> &entries)
{
    Json map = Json::object();
    for (const auto &[key, value] : entries)
        map[key] = value;
    return map;
}

// Every variant of `value` up to `depth` levels down (not `value` itself).
void mutate(const Json &value, int depth, std::vector<Json> &out)
{
    for (const Json &alternative : alternatives())
        out.push_back(alternative);
    if (depth == 0)
        return;
    if (value.is_object()) {
        std::vector<std::pair<std::string, Json>> entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(it.key(), it.value());
        for (size_t i = 0; i < entries.size(); ++i) {
            auto dropped = entries;
            dropped.erase(dropped.begin() + std::ptrdiff_t(i));
            out.push_back(withEntries(dropped));

            std::vector<Json> inner;
            mutate(entries[i].second, depth - 1, inner);
            for (Json &each : inner) {
                auto changed = entries;
                changed[i].second = std::move(each);
                out.push_back(withEntries(changed));
            }
            for (const std::string &key : keyAlternatives(entries[i].first)) {
                if (value.contains(key))
                    continue;
                auto renamed = entries;
                renamed[i].first = key;
                out.push_back(withEntries(renamed));
            }
            if (i + 1 < entries.size()) {
                auto swapped = entries;
                std::swap(swapped[i], swapped[i + 1]);
                out.push_back(withEntries(swapped));
            }
        }
        auto extra = entries;
        extra.emplace_back("extra", 1);
        out.push_back(withEntries(extra));
        extra = entries;
        extra.insert(extra.begin(), {"extra", nullptr});
        out.push_back(withEntries(extra));
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            std::vector<Json> inner;
            mutate(value[i], depth - 1, inner);
            for (Json &each : inner) {
                Json changed = value;
                changed[i] = std::move(each);
                out.push_back(std::move(changed));
            }
            Json dropped = value;
            dropped.erase(dropped.begin() + std::ptrdiff_t(i));
            out.push_back(std::move(dropped));
        }
        for (const Json &alternative : alternatives()) {
            Json longer = value;
            longer.push_back(alternative);
            out.push_back(std::move(longer));
        }
    }
}

QByteArray frameOf(const Json &map) { return boxformat::encodeFrame(QStringLiteral("k"), &map); }

QString shown(const Json &map)
{
    return QString::fromStdString(map.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QDateTime at(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

Task fullTask()
{
    Task task = makeTask(QStringLiteral("task-1"), QStringLiteral("مطالعه‌ی فصل ۳"), QStringLiteral("08:00"),
                         Space::study);
    task.categoryId = QStringLiteral("column-1");
    task.description = QStringLiteral("یادداشت کوتاه");
    task.repeat = TaskRepeat::weekly;
    task.weekdays = {0, 2, 4};
    task.repeatUntil = QStringLiteral("2025-06-21");
    task.endTime = QStringLiteral("09:30");
    task.checklistTotal = 2;
    task.progress.set(QStringLiteral("2025-03-21"), DayProgress{TaskStatus::done, 2, 900, std::nullopt});
    task.progress.set(QStringLiteral("2025-03-22"), DayProgress{TaskStatus::inProgress, 1, 0, std::nullopt});
    task.reminderType = ReminderType::alarm;
    task.reminderOffsetMinutes = 10;
    task.notifyBeforeMinutes = 5;
    task.pinned = true;
    task.deletedAt = at(2025, 3, 21, 8, 30, 0, 123);
    return task;
}

} // namespace

class TestRecordForms : public QObject
{
    Q_OBJECT

private slots:
    void acceptsOnlyWhatTheWriterWrites_data();
    void acceptsOnlyWhatTheWriterWrites();
};

void TestRecordForms::acceptsOnlyWhatTheWriterWrites_data()
{
    QTest::addColumn<Json>("base");
    QTest::addColumn<bool>("baseAccepted");
    QTest::addColumn<QString>("kind");

    auto row = [](const char *name, const Json &base, bool accepted, const char *kind) {
        QTest::newRow(name) << base << accepted << QString::fromLatin1(kind);
    };
    row("task, every field", fullTask().toJson(), true, "task");
    row("task, fewest fields", makeTask(QStringLiteral("t")).toJson(), true, "task");
    Task running = makeTask(QStringLiteral("t"));
    running.progress.set(QStringLiteral("2025-03-21"),
                         DayProgress{TaskStatus::inProgress, 0, 30, at(2025, 3, 21, 8, 0, 0, 0).toLocalTime()});
    // A running timer's start goes through local time: left to the reader and writer.
    row("task with a running timer", running.toJson(), false, "task");

    Category fullColumn = makeColumn(QStringLiteral("c"), QStringLiteral("صبح"), QStringLiteral("08:00"),
                                     QStringLiteral("12:00"), Space::study);
    fullColumn.icon = QStringLiteral("sun");
    fullColumn.sortOrder = 480;
    fullColumn.deletedAt = at(2024, 2, 29, 23, 59, 59, 999);
    row("column, every field", fullColumn.toJson(), true, "column");
    row("column, fewest fields", makeColumn(QStringLiteral("c"), QStringLiteral("صبح")).toJson(), true,
        "column");

    Note mistake = makeNote(QStringLiteral("n"), QStringLiteral("اشتباه در مسئله‌ی ۲"));
    mistake.kind = NoteKind::mistake;
    mistake.deletedAt = at(2025, 3, 22, 0, 0, 0, 0);
    row("note, every field", mistake.toJson(), true, "note");
    row("note, fewest fields", makeNote(QStringLiteral("n"), QString()).toJson(), true, "note");

    MoneyTransaction withdraw = makeMoney(QStringLiteral("m"), -125000);
    withdraw.kind = MoneyKind::withdraw;
    withdraw.note = QStringLiteral("خرید");
    row("money record", withdraw.toJson(), true, "money");
    // Past the file's integers: refused by the store, as it came or as written.
    row("money record, amount past 2^63", makeMoney(QStringLiteral("m"), std::numeric_limits<qint64>::max()).toJson(),
        true, "money");

    Book read = makeBook(QStringLiteral("b"), QStringLiteral("کتاب"), 320);
    read.author = QStringLiteral("نویسنده");
    read.currentPage = 400; // past the end: the reader keeps it as read
    read.deletedAt = at(2025, 3, 21, 8, 30, 0, 0);
    row("book", read.toJson(), true, "book");
}

void TestRecordForms::acceptsOnlyWhatTheWriterWrites()
{
    QFETCH(Json, base);
    QFETCH(bool, baseAccepted);
    QFETCH(QString, kind);
    const auto [accepts, readAndWrite] = kindNamed(kind);

    QCOMPARE(accepts(base), baseAccepted);
    std::vector<Json> variants{base};
    mutate(base, 3, variants);
    size_t accepted = 0;
    for (const Json &variant : variants) {
        if (!accepts(variant))
            continue;
        ++accepted;
        Json written;
        try {
            written = readAndWrite(variant);
        } catch (const Error &e) {
            QFAIL(qPrintable(QStringLiteral("accepted, but its reader refuses it (%1): %2").arg(e.message(), shown(variant))));
        }
        // The same bytes, or refused alike (an amount past the file's integers): the merge then skips the
        // record either way.
        auto stored = [](const Json &map) -> QByteArray {
            try {
                return frameOf(map);
            } catch (const StoreError &e) {
                return "refused: " + e.message().toUtf8();
            }
        };
        const QByteArray asCame = stored(variant), asWritten = stored(written);
        if (asCame != asWritten)
            QFAIL(qPrintable(QStringLiteral("accepted, but stored as %1 where its writer's %2 is stored as %3")
                                 .arg(QString::fromUtf8(asCame.left(60).toHex()), shown(written),
                                      QString::fromUtf8(asWritten.left(60).toHex()))
                             + QStringLiteral(": ") + shown(variant)));
    }
    // Unsigned integers (as the parser reads every one from 0 up), texts and instants of other values pass too.
    QVERIFY2(accepted > (baseAccepted ? 10u : 0u), qPrintable(QString::number(accepted)));
    qInfo("%zu of %zu variants accepted", accepted, variants.size());
}

QTEST_GUILESS_MAIN(TestRecordForms)
#include "tst_record_forms.moc"
