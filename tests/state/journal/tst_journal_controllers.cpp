// The journal controllers over a real store and repository, with a pinned clock and hand-fired timers (no sync
// is sent): adding, editing and deleting, the sync debounce, records changed or deleted while a sheet was
// open, a refused write, a planner sync, and the account change; then the notes and money screens' models
// around a clock change and a midnight.
#include "core/messages.h"
#include "core/utils/dates.h"
#include "services/day_watcher.h"
#include "state/journal/journal_controllers.h"
#include "state/journal/journal_texts.h"
#include "state/money/money_model.h"
#include "state/notes/notes_model.h"
#include "state/shared/services.h"

#include "broken_box.h"
#include "offline_planner.h"
#include "planner_records.h"
#include "services_rig.h"

#include <QtTest>

using namespace vorela;
using namespace vorela::testing;
using Outcome = JournalController::Outcome;

namespace {

// The milliseconds are not zero on purpose of the exact comparisons below: writtenAt must come
// back as precisely this instant.
const QDateTime kNow(QDate(2025, 3, 21), QTime(9, 15, 30, 250));

// The planner with its timers kept, and the three journals over its store.
struct Rig : OfflinePlanner
{
    // Plain pointers to timers that the planner's side owns; they may be used just as long as it
    // keeps those timers.
    std::vector<ManualOneShotTimer *> timers;
    // As members of the derived struct, the journals are destroyed before the store and repository
    // of the base that they work on.
    std::unique_ptr<NotesController> notes;
    std::unique_ptr<MoneyController> money;
    std::unique_ptr<BooksController> books;
    // Messages is one object for the whole process, so the spy belongs to the rig and counts from
    // the rig's construction on.
    QSignalSpy messages{&Messages::instance(), &Messages::messageRequested};

    explicit Rig(const QDateTime &now = kNow) : OfflinePlanner(now)
    {
        PlannerController::Options options;
        options.clock = &clock;
        // Keeps a pointer to the timer before ownership passes to the caller, so that a test can
        // look at it later. The lambda captures this, which ties it to the rig's address.
        options.makeTimer = [this](const QString &purpose) {
            auto timer = std::make_unique<ManualOneShotTimer>(purpose);
            timers.push_back(timer.get());
            return timer;
        };
        // The planner has to exist before the links below, which dereference it. All three
        // journals get the same links and so share one planner and its debounce.
        planner = std::make_unique<PlannerController>(*repository, *spaces, revision, reminders, options);
        const JournalController::Links links{*repository, store, *planner, revision, clock};
        notes = std::make_unique<NotesController>(links);
        money = std::make_unique<MoneyController>(links);
        books = std::make_unique<BooksController>(links);
    }

    // Finds the timer by its purpose, since the planner may ask for several. Without a match
    // qFatal() ends the program, so callers never get an invalid reference.
    ManualOneShotTimer &debounce() const
    {
        for (ManualOneShotTimer *timer : timers) {
            if (timer->purpose() == QLatin1String("debounce"))
                return *timer;
        }
        qFatal("no debounce timer");
    }
    // Ids of the records still marked as unsent under the given key.
    QStringList dirty(const char *key) const { return store.dirtyIds(QString::fromLatin1(key)); }
    // Gives the text of the newest message, which is the signal's first argument, or an empty
    // string when there was none.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
};

} // namespace

class TestJournalControllers : public QObject
{
    Q_OBJECT
private slots:
    // Follows one note from adding to deletion. Between the steps the unsent mark is cleared, as
    // if a sync had sent the note, so that each mark seen later comes from the step just made.
    void notesAddEditDelete()
    {
        Rig rig;
        QSignalSpy changed(rig.notes.get(), &NotesController::stateChanged);
        // The text is trimmed before it is stored, including the line break at its end.
        QCOMPARE(rig.notes->add("2025-03-20", NoteKind::mistake, QStringLiteral("  دیر خوابیدم \n")), Outcome::Saved);
        QCOMPARE(changed.count(), 1);
        // Taken as a copy, because the later calls replace the list that it comes from.
        const Note added = rig.notes->state().notes.front();
        QCOMPARE(added.text, QStringLiteral("دیر خوابیدم"));
        QCOMPARE(added.date, QStringLiteral("2025-03-20")); // the shown day's key, not today's
        QCOMPARE(added.kind, NoteKind::mistake);
        QCOMPARE(added.writtenAt, kNow);
        // The id is a random UUID made on this device, so a note needs no answer from the service
        // to get one.
        QCOMPARE(QUuid::fromString(added.id).version(), QUuid::Random);
        QVERIFY(rig.notes->state().isUnsent(added));

        // Blank text and the same text store nothing and start no sync.
        rig.store.clearDirty(storekeys::dirtyNotes, {added.id});
        const int starts = rig.debounce().starts();
        QCOMPARE(rig.notes->add("2025-03-20", NoteKind::note, QStringLiteral(" \t ")), Outcome::Unchanged);
        // Compared after trimming: the added spaces alone do not count as a change.
        QCOMPARE(rig.notes->edit(added.id, QStringLiteral(" دیر خوابیدم ")), Outcome::Unchanged);
        QCOMPARE(rig.debounce().starts(), starts);
        QVERIFY(rig.dirty(storekeys::dirtyNotes).isEmpty());
        QCOMPARE(rig.notes->edit(added.id, QStringLiteral("زود بخوابم")), Outcome::Saved);
        QCOMPARE(rig.store.note(added.id)->text, QStringLiteral("زود بخوابم"));
        QCOMPARE(rig.store.note(added.id)->writtenAt, kNow);

        // A deletion leaves the list at once and stays unsent until the next sync.
        rig.store.clearDirty(storekeys::dirtyNotes, {added.id});
        QCOMPARE(rig.notes->remove(added.id), Outcome::Saved);
        QVERIFY(rig.notes->state().notes.empty());
        // The unsent set still names the note although the list no longer has it, so it cannot be
        // worked out from the visible rows.
        QCOMPARE(rig.notes->state().unsent, QSet<QString>({added.id}));
        // The record stays in the store with a deletion mark, which leaves something for the next
        // sync to send.
        QVERIFY(rig.store.note(added.id)->isDeleted());
        QVERIFY(rig.messages.isEmpty());
    }

    // Runs the same steps for the other two journals, where the rules differ: a money edit always
    // counts as saved, and a book's page is kept between 0 and its page count.
    void moneyAndBooksAddEditDelete()
    {
        Rig rig;
        QCOMPARE(rig.money->add({MoneyKind::withdraw, 250, QStringLiteral(" نان "), "2025-03-21"}), Outcome::Saved);
        QCOMPARE(rig.money->add({MoneyKind::deposit, 100, QString(), "2025-03-20"}), Outcome::Saved);
        // Withdrawals count as negative: 100 - 250 = -150.
        QCOMPARE(rig.money->state().balance(), -150);
        // The newest date comes first, so the front is the entry of 21 March although it was added
        // before the other.
        const MoneyTransaction bread = rig.money->state().transactions.front();
        QCOMPARE(bread.note, QStringLiteral("نان"));
        // An edit stores even without a change (the record is marked unsent again).
        rig.store.clearDirty(storekeys::dirtyMoney, {bread.id});
        // No field is set in this change, so each keeps its stored value, as the comparison with
        // the earlier copy below shows.
        QCOMPARE(rig.money->edit(bread.id, {}), Outcome::Saved);
        QVERIFY(rig.dirty(storekeys::dirtyMoney).contains(bread.id));
        QCOMPARE(*rig.store.transaction(bread.id), bread);
        QCOMPARE(rig.money->edit(bread.id, {.kind = MoneyKind::deposit,
                                            .amount = 300,
                                            .note = QStringLiteral(" پس گرفتم "),
                                            .date = QStringLiteral("2025-03-19")}),
                 Outcome::Saved);
        const MoneyTransaction edited = *rig.store.transaction(bread.id);
        QCOMPARE(edited.kind, MoneyKind::deposit);
        QCOMPARE(edited.amount, 300);
        QCOMPARE(edited.date, QStringLiteral("2025-03-19"));
        QCOMPARE(edited.note, QStringLiteral("پس گرفتم"));
        QCOMPARE(edited.writtenAt, bread.writtenAt);
        QCOMPARE(rig.money->state().transactions.back().id, bread.id); // now the oldest date
        QCOMPARE(rig.money->remove(bread.id), Outcome::Saved);
        QCOMPARE(rig.money->state().transactions.size(), size_t(1));
        // One row is left, but two ids are unsent: the deposit that was never sent and the deleted
        // entry.
        QCOMPARE(rig.money->state().unsent.size(), 2);

        // The current page of 999 is cut to the book's 300 pages when it is added.
        QCOMPARE(rig.books->add({QStringLiteral(" ملت عشق "), QStringLiteral(" شافاک "), 300, 999}), Outcome::Saved);
        const Book book = rig.books->state().books.front();
        QCOMPARE(book.title, QStringLiteral("ملت عشق"));
        QCOMPARE(book.author, QStringLiteral("شافاک"));
        QCOMPARE(book.currentPage, 300);
        // The limit is applied before the outcome is chosen: 300 is already stored and gives
        // Unchanged, while -3 becomes 0, which differs and is saved.
        QCOMPARE(rig.books->setPage(book.id, 300), Outcome::Unchanged);
        QCOMPARE(rig.books->setPage(book.id, -3), Outcome::Saved);
        QCOMPARE(rig.store.book(book.id)->currentPage, 0);
        QCOMPARE(rig.books->setPage(book.id, 500), Outcome::Saved);
        QCOMPARE(rig.store.book(book.id)->currentPage, 300);
        // Both numbers change at once, and the page is held to the new count: 250 becomes 100, not
        // the 250 that the old count of 300 would allow. The author is not named here and stays as
        // it was.
        QCOMPARE(rig.books->save(book.id, {.totalPages = 100, .currentPage = 250}), Outcome::Saved);
        QCOMPARE(rig.store.book(book.id)->currentPage, 100);
        QCOMPARE(rig.store.book(book.id)->author, QStringLiteral("شافاک"));
        QCOMPARE(rig.books->remove(book.id), Outcome::Saved);
        QVERIFY(rig.books->state().books.empty());
        QVERIFY(rig.books->state().unsent.contains(book.id));
    }

    // The three journals share the planner's debounce, so a change in any of them puts off the
    // same sync.
    void burstOfChangesMakesOneDebouncedSync()
    {
        Rig rig;
        QCOMPARE(rig.notes->add("2025-03-21", NoteKind::note, QStringLiteral("یک")), Outcome::Saved);
        QCOMPARE(rig.money->add({MoneyKind::deposit, 5, QString(), "2025-03-21"}), Outcome::Saved);
        QCOMPARE(rig.books->add({QStringLiteral("کتاب"), QString(), 10, 0}), Outcome::Saved);
        // One timer, started again by each change: one sync, 2 s after the last.
        int debounces = 0;
        for (ManualOneShotTimer *timer : rig.timers)
            debounces += timer->purpose() == QLatin1String("debounce");
        QCOMPARE(debounces, 1);
        QCOMPARE(rig.debounce().starts(), 3);
        QVERIFY(rig.debounce().isActive());
        // No time passes here: the timer is fired by hand, so just its interval and running state
        // are checked.
        QCOMPARE(rig.debounce().interval(), std::chrono::milliseconds(2000));
    }

    void editsApplyToTheStoredRecord()
    {
        Rig rig;
        QCOMPARE(rig.books->add({QStringLiteral("کتاب"), QString(), 300, 10}), Outcome::Saved);
        const Book opened = rig.books->state().books.front(); // what the page sheet opened on
        // Meanwhile a sync brings a new title and page count from the other device.
        Book synced = opened.copyWith({.title = QStringLiteral("نام تازه"), .totalPages = 400});
        // The false stores the record without marking it unsent, as a sync's merge does. No
        // revision bump follows, so the journal is not told about the new version.
        rig.store.saveBook(synced, false);
        // 350 is chosen to lie between the two counts: held to the old 300 it would be cut to 300,
        // against the stored 400 it stays.
        QCOMPARE(rig.books->setPage(opened.id, 350), Outcome::Saved);
        const Book stored = *rig.store.book(opened.id);
        QCOMPARE(stored.title, QStringLiteral("نام تازه"));
        QCOMPARE(stored.totalPages, 400);
        QCOMPARE(stored.currentPage, 350); // clamped against the stored count, not the old 300
    }

    // Covers both ways for a record to vanish: notes and money keep a record with a deletion mark,
    // while the book is removed from its box. An edit must answer Gone in either case and must not
    // bring the record back.
    void recordDeletedWhileItsSheetWasOpen()
    {
        Rig rig;
        rig.notes->add("2025-03-21", NoteKind::note, QStringLiteral("متن"));
        rig.money->add({MoneyKind::deposit, 5, QString(), "2025-03-21"});
        rig.books->add({QStringLiteral("کتاب"), QString(), 10, 0});
        const Note note = rig.notes->state().notes.front();
        const MoneyTransaction record = rig.money->state().transactions.front();
        const Book book = rig.books->state().books.front();
        // Deleted elsewhere (arrived with a sync) while the sheets were open.
        Note deletedNote = note;
        deletedNote.deletedAt = kNow;
        rig.store.saveNote(deletedNote, false);
        MoneyTransaction deletedRecord = record;
        deletedRecord.deletedAt = kNow;
        rig.store.saveTransaction(deletedRecord, false);
        rig.store.boxFor(RecordBox::Books).remove({book.id}); // or gone altogether
        // Adding the records marked them unsent. The marks are removed here, so the check for
        // empty lists further down sees marks left by the refused edits alone.
        for (const char *key : {storekeys::dirtyNotes, storekeys::dirtyMoney, storekeys::dirtyBooks})
            rig.store.clearDirty(QString::fromLatin1(key), rig.dirty(key));
        const int starts = rig.debounce().starts();

        QCOMPARE(rig.notes->edit(note.id, QStringLiteral("تغییر")), Outcome::Gone);
        QCOMPARE(rig.money->edit(record.id, {.amount = 9}), Outcome::Gone);
        QCOMPARE(rig.books->setPage(book.id, 3), Outcome::Gone);
        QCOMPARE(rig.books->save(book.id, {.title = QStringLiteral("x")}), Outcome::Gone);
        // One message for each of the four edits above; the adds before them gave none.
        QCOMPARE(rig.messages.count(), 4);
        QCOMPARE(rig.lastMessage(), VORELA_JT(goneMeanwhile));
        // Nothing came back and nothing waits to be sent.
        QVERIFY(rig.store.note(note.id)->isDeleted());
        QCOMPARE(rig.store.note(note.id)->text, QStringLiteral("متن"));
        QVERIFY(rig.store.transaction(record.id)->isDeleted());
        QVERIFY(!rig.store.book(book.id));
        for (const char *key : {storekeys::dirtyNotes, storekeys::dirtyMoney, storekeys::dirtyBooks})
            QVERIFY(rig.dirty(key).isEmpty());
        QCOMPARE(rig.debounce().starts(), starts);
        // Deleting what is already deleted is what was asked for: no message.
        QCOMPARE(rig.notes->remove(note.id), Outcome::Gone);
        QCOMPARE(rig.messages.count(), 4);
    }

    // When the store refuses a write, the outcome is Failed, the user gets a message, and neither
    // the state nor the debounce moves.
    void refusedWriteKeepsTheStateAndSaysSo()
    {
        Rig rig;
        rig.notes->add("2025-03-21", NoteKind::note, QStringLiteral("قبلی"));
        const NotesState before = rig.notes->state();
        const int starts = rig.debounce().starts();
        rig.messages.clear();
        // Writes are broken after the first note is in, since the edit and the removal below need
        // a stored record to fail on.
        QVERIFY(breakWritesOf(rig.store, RecordBox::Notes));
        QSignalSpy changed(rig.notes.get(), &NotesController::stateChanged);

        QCOMPARE(rig.notes->add("2025-03-21", NoteKind::note, QStringLiteral("تازه")), Outcome::Failed);
        QCOMPARE(rig.notes->edit(before.notes.front().id, QStringLiteral("تغییر")), Outcome::Failed);
        QCOMPARE(rig.notes->remove(before.notes.front().id), Outcome::Failed);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.notes->state().notes, before.notes);
        QCOMPARE(rig.debounce().starts(), starts);
        // One message for each of the three failed calls.
        QCOMPARE(rig.messages.count(), 3);
        QVERIFY(!rig.lastMessage().isEmpty());
        QCOMPARE(rig.store.note(before.notes.front().id)->text, QStringLiteral("قبلی"));

        // The screens keep their sheet open: the models answer false.
        NotesModel notes(rig.clock);
        notes.setController(rig.notes.get());
        // A failed write answers false, whereas the edit of an unknown note below answers true.
        // The answer therefore means that the sheet may close, not that something was saved.
        QVERIFY(!notes.add(0, QStringLiteral("تازه")));
        QVERIFY(notes.edit(QStringLiteral("no-such-note"), QString(), QStringLiteral("x"))); // gone: the sheet closes
    }

    // A journal does not watch the store itself; the shared revision is what makes it read its
    // records again.
    void plannerSyncReloads()
    {
        Rig rig;
        QSignalSpy changed(rig.money.get(), &MoneyController::stateChanged);
        // A record the service sent, stored by the sync's merge (not marked), then the revision bump.
        rig.store.saveTransaction(makeMoney("from-service", 700), false);
        // The record is already stored here, but the list stays empty until the bump.
        QVERIFY(rig.money->state().transactions.empty());
        rig.revision.bump();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rig.money->state().transactions.front().id, QStringLiteral("from-service"));
        QVERIFY(rig.money->state().unsent.isEmpty());
    }

    // Journals belong to one account. After a reset the same accessor hands out a new controller
    // that starts from the cleared store.
    void accountChangeMakesNewJournals()
    {
        test::ServicesRig rig;
        Services &services = *rig.services;
        QSignalSpy reset(&services, &Services::accountStateReset);
        NotesController *first = &services.notes();
        QCOMPARE(first->add("2025-03-21", NoteKind::note, QStringLiteral("مال حساب الف")), Outcome::Saved);
        // The id is copied now, because the controller behind first is dropped with the account
        // state and must not be used after that.
        const QString oldId = first->state().notes.front().id;
        QCOMPARE(services.books().add({QStringLiteral("کتاب الف"), QString(), 10, 0}), Outcome::Saved);

        // Signing out clears the store and drops the account's controllers; the next account gets new ones.
        rig.store->clearAll();
        services.discardAccountState();
        QCOMPARE(reset.count(), 1);
        NotesController &second = services.notes();
        QVERIFY(second.state().notes.empty());
        QVERIFY(services.books().state().books.empty());
        // An edit from a sheet of the old account writes nothing into the new one's store.
        QCOMPARE(second.edit(oldId, QStringLiteral("تغییر")), Outcome::Gone);
        QVERIFY(!rig.store->note(oldId));
        QVERIFY(rig.store->dirtyIds(storekeys::dirtyNotes).isEmpty());
        // The property and the accessor must lead to the same new controller; otherwise bindings
        // would go on with a different object than the code.
        QCOMPARE(services.property("notes").value<NotesController *>(), &second);
    }

    // The times are local, so a row meets its clock change just when the test runs in that time
    // zone; elsewhere it is an ordinary day.
    void notesDaySteps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QTime>("at");
        // Around Berlin's clock changes (a 23- and a 25-hour day) and late in the evening of each.
        QTest::newRow("spring forward") << QDate(2025, 3, 30) << QTime(23, 30);
        // A step of 24 hours would fail here: on a 25-hour day, 00:30 plus 24 hours is 23:30 of
        // the same date.
        QTest::newRow("fall back") << QDate(2025, 10, 26) << QTime(0, 30);
        QTest::newRow("fall back, late") << QDate(2025, 10, 26) << QTime(23, 59);
        // In Tehran the clocks went from 00:00 to 01:00 on this date, so the local midnight asked
        // for does not exist there.
        QTest::newRow("Tehran's old spring change") << QDate(2022, 3, 22) << QTime(0, 0);
    }
    // Steps one day forward and two back, so both neighbours of the starting day are visited. Days
    // are compared as dates, which must move by exactly one whatever the length of the day.
    void notesDaySteps()
    {
        QFETCH(QDate, from);
        QFETCH(QTime, at);
        ManualClock clock(QDateTime(from, at));
        NotesModel model(clock);
        QCOMPARE(model.shownDay(), from);
        QCOMPARE(model.title(), VORELA_JT(today));
        model.nextDay();
        QCOMPARE(model.shownDay(), from.addDays(1));
        QVERIFY(!model.isToday());
        model.previousDay();
        model.previousDay();
        QCOMPARE(model.shownDay(), from.addDays(-1));
        QCOMPARE(model.shownDayKey(), dateKey(from.addDays(-1)));
        // Away from today the title is the weekday's name instead of the word for today.
        QCOMPARE(model.title(), iranWeekdayName(iranWeekday(from.addDays(-1))));
        model.goToday();
        QCOMPARE(model.shownDay(), from);
        QVERIFY(model.isToday());
    }

    void todayLabelsFollowMidnight()
    {
        // Thirty seconds before midnight, so the 60 seconds added later end at 00:00:30 on the
        // next day.
        Rig rig(QDateTime(QDate(2025, 3, 21), QTime(23, 59, 30)));
        DayWatcher watcher(rig.clock);
        // Installed before either model is built, as both are expected to follow it from then on.
        DayWatcher::setInstance(&watcher);
        NotesModel notes(rig.clock);
        notes.setController(rig.notes.get());
        MoneyModel money(rig.clock);
        money.setController(rig.money.get());
        // Without an entry the money list would have no heading to read in row 0.
        rig.money->add({MoneyKind::deposit, 5, QString(), "2025-03-21"});
        const auto headingOf = [&](int row) { return money.data(money.index(row), MoneyModel::HeadingRole).toString(); };
        QCOMPARE(notes.title(), VORELA_JT(today));
        QVERIFY(headingOf(0).startsWith(VORELA_JT(todayHeadingPrefix)));
        QCOMPARE(money.todayKey(), QStringLiteral("2025-03-21"));

        // The spies start after the setup, so what they count comes from the change of day alone.
        QSignalSpy notesView(&notes, &NotesModel::viewChanged);
        QSignalSpy moneyView(&money, &MoneyModel::viewChanged);
        rig.clock.advanceSeconds(60);
        // Moving the clock tells nobody; this call makes the watcher notice the new date and pass
        // it on.
        watcher.check();
        DayWatcher::setInstance(nullptr);
        // At least one signal is required; the exact number is left open.
        QVERIFY(notesView.count() >= 1);
        QVERIFY(moneyView.count() >= 1);
        // The shown day stays; it is no longer today.
        QCOMPARE(notes.shownDay(), QDate(2025, 3, 21));
        QVERIFY(!notes.isToday());
        QCOMPARE(notes.title(), iranWeekdayName(iranWeekday(QDate(2025, 3, 21))));
        // The heading drops its prefix and shows the bare date, though the entry itself was not
        // touched.
        QCOMPARE(headingOf(0), jalaliFull(QDate(2025, 3, 21)));
        QCOMPARE(money.todayKey(), QStringLiteral("2025-03-22"));
    }

    void moneyRowsUnderTheirDates()
    {
        Rig rig;
        rig.money->add({MoneyKind::withdraw, 250, QString(), "2025-03-21"});
        // Both entries have the same date, so a later writing time is what puts the second one on
        // top.
        rig.clock.advanceSeconds(60);
        rig.money->add({MoneyKind::deposit, 100, QStringLiteral("حقوق"), "2025-03-21"});
        MoneyTransaction odd = makeMoney("odd", -40);
        // February has no day 30, so this string has the form of a date without being one.
        odd.date = QStringLiteral("2025-02-30");
        rig.store.saveTransaction(odd, false);
        rig.revision.bump();
        MoneyModel model(rig.clock);
        model.setController(rig.money.get());
        const auto cell = [&](int row, int role) { return model.data(model.index(row), role); };
        // A stored transaction whose date is no real day does not read: it is left out, not shown.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(cell(0, MoneyModel::KindRole).toString(), QStringLiteral("heading"));
        QCOMPARE(cell(0, MoneyModel::HeadingRole).toString(), VORELA_JT(todayHeadingPrefix) + jalaliFull(QDate(2025, 3, 21)));
        // One date, one heading; the later written first.
        QCOMPARE(cell(1, MoneyModel::TitleRole).toString(), QStringLiteral("حقوق"));
        QCOMPARE(cell(1, MoneyModel::AmountTextRole).toString(), QStringLiteral("+۱۰۰"));
        // Without a note the kind is both the text and the line under it.
        QCOMPARE(cell(2, MoneyModel::TitleRole).toString(), QStringLiteral("برداشت"));
        QCOMPARE(cell(2, MoneyModel::KindLabelRole).toString(), QStringLiteral("برداشت"));
        // The minus is the mathematical sign, not the hyphen from the keyboard, so a text typed
        // with a hyphen would not match.
        QCOMPARE(cell(2, MoneyModel::AmountTextRole).toString(), QStringLiteral("−۲۵۰"));
        // 100 - 250 = -150: the record that was left out has no part in the balance.
        QCOMPARE(model.balanceText(), QStringLiteral("−۱۵۰"));
        QVERIFY(model.isNegative());
        // The two entries added through the controller are unsent; the odd record was stored
        // without a mark.
        QCOMPARE(model.unsentCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestJournalControllers)
#include "tst_journal_controllers.moc"
