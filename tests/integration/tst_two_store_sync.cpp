// Two installations of the app (two store folders, two sessions of one account) keep each other up to date through
// the development service.
#include "data/api/api_client.h"
#include "data/api/token_storage.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "state/journal/journal_controllers.h"
#include "state/shared/planner_controller.h"
#include "state/shared/planner_reminders.h"
#include "state/shared/space_controller.h"
#include "state/shared/sync_revision.h"
#include "state/task/task_editor.h"

#include "dev_service_process.h"
#include "future_wait.h"
#include "memory_secret_store.h"
#include "planner_records.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
using vorela::test::DevServiceProcess;
using vorela::test::MemorySecretStore;
using vorela::test::resultOf;

namespace {

const QDate kDay(2025, 3, 21);

class NoReminders final : public PlannerReminders
{
public:
    QFuture<void> reschedule(const std::vector<Task> &, const QHash<QString, QString> &) override
    {
        return QtFuture::makeReadyFuture();
    }
    void showStopwatch(const Task &, std::chrono::seconds, const QDateTime &) override {}
    void hideStopwatch(const QString &) override {}
};

// One installation: its own store folder, tokens and services.
struct Device
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    MemorySecretStore secrets;
    TokenStorage tokens{secrets};
    std::unique_ptr<ApiClient> client;
    quint64 generation = 0;
    std::unique_ptr<PlannerRepository> repository;
    std::unique_ptr<SpaceController> spaces;
    SyncRevision revision;
    NoReminders reminders;
    std::unique_ptr<PlannerController> planner;
    std::unique_ptr<NotesController> notes;
    std::unique_ptr<MoneyController> money;
    std::unique_ptr<BooksController> books;

    Device(const QString &origin, const QString &phone)
    {
        store.init();
        ApiClient::Options options = ApiClient::defaultOptions();
        options.baseUrl = QUrl(origin);
        client = std::make_unique<ApiClient>(tokens, options);
        test::signInToDevService(*client, tokens, phone);
        repository = std::make_unique<PlannerRepository>(*client, store, [this] { return generation; });
        spaces = std::make_unique<SpaceController>(store);
        PlannerController::Options plannerOptions;
        plannerOptions.makeTimer = [](const QString &purpose) { return std::make_unique<ManualOneShotTimer>(purpose); };
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, plannerOptions);
        const JournalController::Links links{*repository, store, *planner, revision, SystemClock::instance()};
        notes = std::make_unique<NotesController>(links);
        money = std::make_unique<MoneyController>(links);
        books = std::make_unique<BooksController>(links);
    }

    void sync() { resultOf(planner->sync()); }
    const Task &task(const QString &id) const { return *planner->state().taskById(id); }
};

} // namespace

class TestTwoStoreSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_service.start(), qPrintable(m_service.error())); }
    void everyKindTravelsBothWays();
    void concurrentEditsConverge();
    void lastSendBeforeSignOut();
    void journalsThroughTheirControllers();
    void editorWritesOnlyWhatItsUserChanged();

private:
    QString nextPhone() { return QStringLiteral("0935%1").arg(++m_accounts, 7, 10, QLatin1Char('0')); }
    DevServiceProcess m_service;
    int m_accounts = 0;
};

void TestTwoStoreSync::everyKindTravelsBothWays()
{
    const QString phone = nextPhone();
    Device home(m_service.origin(), phone);
    Device office(m_service.origin(), phone);

    home.planner->saveCategory(makeColumn("morning", "صبح", "05:00", "12:00"));
    Task task = makeTask("run", "دویدن", "06:30");
    task.categoryId = "morning";
    task.checklistTotal = 2;
    home.planner->saveTask(task);
    home.planner->saveTask(makeTask("exam", "امتحان", "10:00", Space::study));
    home.repository->saveNote(makeNote("n1", "یادداشت امروز"));
    home.repository->saveTransaction(makeMoney("m1", 150000));
    home.repository->saveBook(makeBook("b1", "کتاب", 300));
    home.sync();
    QVERIFY(!home.repository->hasUnsentChanges());

    office.sync();
    QCOMPARE(office.revision.value(), 1);
    QCOMPARE(office.task("run").categoryId, std::optional<QString>("morning"));
    QCOMPARE(office.planner->state().columns().size(), size_t(1));
    office.spaces->select(Space::study);
    QCOMPARE(office.planner->state().tasksOn(kDay).front().id, QString("exam"));
    QCOMPARE(office.repository->notes().size(), size_t(1));
    QCOMPARE(office.repository->transactions().front().amount, qint64(150000));
    QCOMPARE(office.repository->books().front().totalPages, 300);
    QVERIFY(!office.repository->hasUnsentChanges());

    // Changes made at the office: a day finished, a note deleted, the column deleted (its task taken out of it).
    office.planner->toggleCheck("run", kDay, 1);
    office.repository->deleteNote(office.repository->notes().front());
    office.planner->deleteCategory("morning");
    office.sync();

    // Meanwhile at home, unsent: the book's page.
    Book book = home.repository->books().front();
    home.repository->saveBook(book.copyWith({.currentPage = 42}));
    home.sync();
    QCOMPARE(home.task("run").progressOn(kDay).status, TaskStatus::done);
    QCOMPARE(home.task("run").progressOn(kDay).checks, 2);
    QCOMPARE(home.task("run").categoryId, std::nullopt);
    QVERIFY(home.planner->state().columns().empty());
    QVERIFY(home.repository->notes().empty());
    QVERIFY(home.store.record(RecordBox::Notes, "n1")); // kept as a deletion
    QCOMPARE(home.repository->books().front().currentPage, 42);

    office.sync();
    QCOMPARE(office.repository->books().front().currentPage, 42);
    for (const Device *device : {&home, &office}) {
        QVERIFY(!device->repository->hasUnsentChanges());
        QCOMPARE(device->store.get(storekeys::syncedSpaces), Json(PlannerRepository::syncSignature().toStdString()));
    }
}

// Both edit one task offline; whoever syncs last wins at the service, and the other takes that version.
void TestTwoStoreSync::concurrentEditsConverge()
{
    const QString phone = nextPhone();
    Device home(m_service.origin(), phone);
    Device office(m_service.origin(), phone);
    home.planner->saveTask(makeTask("t", "اول"));
    home.sync();
    office.sync();

    home.planner->saveTask(makeTask("t", "خانه"));
    office.planner->saveTask(makeTask("t", "دفتر"));
    home.sync();
    QCOMPARE(home.task("t").title, QString("خانه"));
    office.sync(); // its own unsent edit is kept, then sent
    QCOMPARE(office.task("t").title, QString("دفتر"));
    home.sync();
    QCOMPARE(home.task("t").title, QString("دفتر"));
}

// What the session does on sign-out: stop the planner, send what is unsent, then forget the local data; an answer
// still out when the store is cleared writes nothing.
void TestTwoStoreSync::lastSendBeforeSignOut()
{
    const QString phone = nextPhone();
    Device home(m_service.origin(), phone);
    Device office(m_service.origin(), phone);
    home.planner->saveTask(makeTask("late", "آخرین کار"));
    home.planner->beginSignOut();
    resultOf(home.repository->sendUnsent());
    QVERIFY(!home.repository->hasUnsentChanges());
    QCOMPARE(home.repository->unsentRecords().at("tasks"), Json::array());

    office.planner->saveTask(makeTask("other", "از دفتر"));
    office.sync();
    const QFuture<void> out = home.repository->sync();
    ++home.generation;
    home.store.clearAll();
    QVERIFY(test::failureOf<StaleSyncError>(out));
    QVERIFY(home.repository->tasks().empty());
    QVERIFY(home.store.get(storekeys::lastSync).is_null());

    office.sync();
    QCOMPARE(office.task("late").title, QString("آخرین کار"));
}

QTEST_GUILESS_MAIN(TestTwoStoreSync)

// The journal controllers of two installations: what one adds, changes and deletes, the other sees after its
// next sync, with nothing left unsent.
void TestTwoStoreSync::journalsThroughTheirControllers()
{
    using Outcome = JournalController::Outcome;
    const QString phone = nextPhone();
    Device home(m_service.origin(), phone);
    Device office(m_service.origin(), phone);

    QCOMPARE(home.notes->add("2025-03-21", NoteKind::mistake, "دیر رسیدم"), Outcome::Saved);
    QCOMPARE(home.money->add({MoneyKind::withdraw, 250000, "کتاب", "2025-03-21"}), Outcome::Saved);
    QCOMPARE(home.books->add({"ملت عشق", "شافاک", 512, 10}), Outcome::Saved);
    home.sync();
    QVERIFY(home.notes->state().unsent.isEmpty());

    office.sync();
    QCOMPARE(office.notes->state().on("2025-03-21", NoteKind::mistake).front().text, QString("دیر رسیدم"));
    QCOMPARE(office.money->state().balance(), -250000);
    const QString bookId = office.books->state().books.front().id;
    QCOMPARE(bookId, home.books->state().books.front().id);

    // The office reads on and deletes the transaction; home changes the note meanwhile.
    QCOMPARE(office.books->setPage(bookId, 512), Outcome::Saved);
    QCOMPARE(office.money->remove(office.money->state().transactions.front().id), Outcome::Saved);
    office.sync();
    const QString noteId = home.notes->state().notes.front().id;
    QCOMPARE(home.notes->edit(noteId, "دیر رسیدم؛ فردا زودتر"), Outcome::Saved);
    home.sync();
    QCOMPARE(home.books->state().finished().front().id, bookId);
    QVERIFY(home.money->state().transactions.empty());
    QCOMPARE(home.money->state().balance(), 0);

    office.sync();
    QCOMPARE(office.notes->state().notes.front().text, QString("دیر رسیدم؛ فردا زودتر"));
    for (const Device *device : {&home, &office}) {
        QVERIFY(!device->repository->hasUnsentChanges());
        QVERIFY(device->notes->state().unsent.isEmpty() && device->money->state().unsent.isEmpty()
                && device->books->state().unsent.isEmpty());
    }
}


// One device's task editor is open while the other device moves the task's start time and changes its checklist:
// saving a new title and a checklist size of its own keeps the other device's start time, and the field changed
// on both sides ends as the editor's user set it.
void TestTwoStoreSync::editorWritesOnlyWhatItsUserChanged()
{
    const QString phone = nextPhone();
    Device home(m_service.origin(), phone);
    Device office(m_service.origin(), phone);
    Task task = makeTask("t", "عنوان", "06:30");
    task.checklistTotal = 1;
    task.reminderType = ReminderType::notification;
    home.planner->saveTask(task);
    home.sync();
    office.sync();

    TaskEditorController editor;
    editor.setPlanner(home.planner.get());
    editor.setClock(&SystemClock::instance());
    QVERIFY(editor.openTask("t"));

    QVERIFY(office.planner->updateTask("t", [](const Task &current) {
        return current.copyWith({.startTime = QStringLiteral("08:00"), .checklistTotal = 3,
                                 .reminderType = ReminderType::alarm});
    }));
    office.sync();
    home.sync();
    QCOMPARE(home.task("t").startTime, std::optional<QString>("08:00"));

    editor.setChecklistTotal(2);
    QCOMPARE(editor.save(QStringLiteral("عنوان تازه"), editor.description()), int(TaskEditorController::Saved));
    home.sync();
    office.sync();
    for (const Device *device : {&home, &office}) {
        const Task &ended = device->task("t");
        QCOMPARE(ended.title, QStringLiteral("عنوان تازه"));
        QCOMPARE(ended.startTime, std::optional<QString>("08:00"));
        QCOMPARE(ended.reminderType, ReminderType::alarm);
        QCOMPARE(ended.checklistTotal, 2);
    }
}

#include "tst_two_store_sync.moc"
