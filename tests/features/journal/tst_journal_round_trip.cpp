// The three journal tabs in the whole application (offscreen) against the development service, as a user
// meets them: notes, mistakes, money records and books added, changed and deleted through the real sheets and
// dialogs; the debounced sync sends them; signing out empties the device; signing in again through the login
// screen brings back exactly what was left (through the shell's first sync), shown on the three tabs.

#include "app/main_shell_controller.h"
#include "app/shell_steps.h"
#include "app_window_rig.h"
#include "core/display_text.h"
#include "data/api/api_client.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "dev_service_process.h"
#include "future_wait.h"
#include "state/journal/journal_controllers.h"
#include "state/shared/planner_controller.h"
#include "state/shared/session_controller.h"
#include "screen_rig.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;

namespace {

// The application root over a fresh registry, its gates following the session and the shell opening with the
// steps the start-up gives it (the first sync among them), shown at 1000 by 860. `prepare` runs on the store
// before anything reads it.
struct Interface : testing::AppWindowRig
{
    explicit Interface(const std::function<void(Interface &)> &prepare) : AppWindowRig(false)
    {
        prepare(*this);
        Services *services = rig.services.get();
        MainShellController::setStepsFactory([services] { return shellOpenSteps(*services); });
        load();
        if (window) {
            window->resize(1000, 860);
            window->show();
        }
    }
    ~Interface()
    {
        engine.reset();
        MainShellController::setStepsFactory({});
    }
    Services &services() const { return *rig.services; }
    QQuickItem *find(const QString &name) const { return findShown(name).value(0); }
    // Every sheet and dialog of the window: each is a child object of the item that declares it.
    QList<QObject *> popups() const
    {
        QList<QObject *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QObject *child : item->children())
                if (child->inherits("QQuickPopup"))
                    out << child;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }
    // Whether no sheet or dialog is sliding in or out (one leaving still takes every click).
    bool still() const
    {
        const QList<QObject *> all = popups();
        return std::none_of(all.begin(), all.end(), [](QObject *popup) {
            return popup->property("visible") != popup->property("opened");
        });
    }
    // Confirms the named dialog once it is open.
    void confirm(const QString &dialog) const
    {
        QObject *found = nullptr;
        QTRY_VERIFY2([&] {
            for (QObject *popup : popups())
                if (popup->objectName() == dialog && popup->property("opened").toBool())
                    found = popup;
            return found != nullptr;
        }(), qPrintable(dialog));
        const QList<QQuickItem *> buttons =
            testing::collectShown(found->property("contentItem").value<QQuickItem *>(), QStringLiteral("confirmAccept"));
        QVERIFY(!buttons.isEmpty());
        QVERIFY(QMetaObject::invokeMethod(buttons.first(), "clicked"));
    }
    // Presses the named button (or sends the named card its tap) once it is shown and enabled and no popup
    // moves.
    void click(const QString &name, const char *signal = "clicked") const
    {
        QTRY_VERIFY(still());
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = find(name)) && item->isEnabled(), qPrintable(name));
        QVERIFY(QMetaObject::invokeMethod(item, signal));
    }
    // A mouse click in the middle of the named item (a tab, whose selection follows a real press).
    void tap(const QString &name) const
    {
        QTRY_VERIFY(still());
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = find(name)), qPrintable(name));
        window->grabWindow(); // lays out the frame
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Replaces the text of the named field as typed on a keyboard, one character at a time.
    void type(const QString &name, const QString &text) const
    {
        QTRY_VERIFY(still());
        QQuickItem *field = nullptr;
        QTRY_VERIFY2((field = find(name)), qPrintable(name));
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        AppWindowRig::type(text);
    }
    void openTab(const char *key) const
    {
        QMetaObject::invokeMethod(find(QStringLiteral("mainShell")), "openTab", Q_ARG(QVariant, QString::fromLatin1(key)));
    }
    // Whether an item of that name shows the given text (a card's or row's own text element).
    bool shows(const QString &name, const char *child, const QString &text) const
    {
        QQuickItem *item = find(name);
        if (!item)
            return false;
        if (!child)
            return item->property("text").toString() == text;
        auto *part = item->findChild<QQuickItem *>(QString::fromLatin1(child));
        // A note's text is shown as a line of its own, in the reading direction.
        const QString shown = qstrcmp(child, "noteText") == 0 ? displayLine(text) : text;
        return part && part->property("text").toString() == shown;
    }
};

const QString kPhone = QStringLiteral("09123334455");

} // namespace

class TestJournalRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.error()));
        qputenv("VORELA_API_BASE_URL", m_service.origin().toUtf8());
    }

    void entriesComeBackAfterSigningInAgain()
    {
        Interface ui([](Interface &ui) {
            Services &services = ui.services();
            test::signInToDevService(services.api(), services.tokens(), kPhone);
            test::resultOf(services.api().patch(QStringLiteral("/me"), Json{{"name", "مینا"}, {"age", 31}}));
            ui.rig.store->set(QStringLiteral("welcome_done"), true);
        });
        QVERIFY(ui.window);
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QTRY_VERIFY(ui.find("mainShell"));

        // Notes: two added, the first changed, the second deleted; a mistake on its own tab.
        ui.openTab("notes");
        ui.click("newNoteButton");
        ui.type("noteField", QStringLiteral("امروز زود بیدار شدم"));
        ui.click("saveNote");
        QTRY_COMPARE(ui.services().notes().state().notes.size(), size_t(1));
        const QString kept = ui.services().notes().state().notes.front().id;
        ui.click("note_" + kept, "editRequested");
        ui.type("noteField", QStringLiteral("امروز زود بیدار شدم و پیاده‌روی کردم"));
        ui.click("saveNote");
        QTRY_COMPARE(ui.services().notes().state().notes.front().text, QStringLiteral("امروز زود بیدار شدم و پیاده‌روی کردم"));
        ui.click("newNoteButton");
        ui.type("noteField", QStringLiteral("این یکی پاک می‌شود"));
        ui.click("saveNote");
        QTRY_COMPARE(ui.services().notes().state().notes.size(), size_t(2));
        QString dropped;
        for (const Note &note : ui.services().notes().state().notes)
            if (note.id != kept)
                dropped = note.id;
        ui.click("note_" + dropped, "deleteRequested");
        ui.confirm("deleteNoteDialog");
        QTRY_COMPARE(ui.services().notes().state().notes.size(), size_t(1));
        ui.tap("mistakeTab");
        QTRY_COMPARE(ui.find("newNoteButton")->property("label").toString(), QStringLiteral("ثبت اشتباه"));
        ui.click("newNoteButton");
        ui.type("noteField", QStringLiteral("جواب پیام را دیر دادم"));
        ui.click("saveNote");
        QTRY_COMPARE(ui.services().notes().state().notes.size(), size_t(2));
        const QString day = ui.services().notes().state().notes.front().date;
        QCOMPARE(ui.services().notes().state().on(day, NoteKind::mistake).size(), size_t(1));

        // Money: a deposit changed to a larger amount, a withdrawal kept, another withdrawal deleted.
        ui.openTab("money");
        ui.click("depositButton");
        ui.type("amountField", QStringLiteral("۵۰۰۰۰۰"));
        ui.type("moneyNoteField", QStringLiteral("حقوق"));
        ui.click("saveTransaction");
        QTRY_COMPARE(ui.services().money().state().transactions.size(), size_t(1));
        const QString salary = ui.services().money().state().transactions.front().id;
        ui.click("transaction_" + salary, "tapped");
        ui.type("amountField", QStringLiteral("750000"));
        ui.click("saveTransaction");
        QTRY_COMPARE(ui.services().money().state().balance(), 750000);
        ui.click("withdrawButton");
        ui.type("amountField", QStringLiteral("120000"));
        ui.click("saveTransaction");
        QTRY_COMPARE(ui.services().money().state().transactions.size(), size_t(2));
        ui.click("withdrawButton");
        ui.type("amountField", QStringLiteral("999"));
        ui.click("saveTransaction");
        QTRY_COMPARE(ui.services().money().state().transactions.size(), size_t(3));
        QString mistaken;
        for (const MoneyTransaction &record : ui.services().money().state().transactions)
            if (record.amount == 999)
                mistaken = record.id;
        ui.click("transaction_" + mistaken, "tapped");
        ui.click("deleteTransaction");
        ui.confirm("deleteTransactionDialog");
        QTRY_COMPARE(ui.services().money().state().transactions.size(), size_t(2));
        QCOMPARE(ui.services().money().state().balance(), 630000);

        // Books: one read to page 120 through the page sheet, one deleted from its menu.
        ui.openTab("books");
        ui.click("newBookButton");
        ui.type("bookTitleField", QStringLiteral("ملت عشق"));
        ui.type("authorField", QStringLiteral("الیف شافاک"));
        ui.type("totalPagesField", QStringLiteral("۵۱۲"));
        ui.click("saveBook");
        QTRY_COMPARE(ui.services().books().state().books.size(), size_t(1));
        const QString novel = ui.services().books().state().books.front().id;
        ui.click("book_" + novel, "tapped");
        ui.type("pageField", QStringLiteral("120"));
        ui.click("savePage");
        QTRY_COMPARE(ui.services().books().state().books.front().currentPage, 120);
        ui.click("newBookButton");
        ui.type("bookTitleField", QStringLiteral("کتاب اشتباهی"));
        ui.type("totalPagesField", QStringLiteral("100"));
        ui.click("saveBook");
        QTRY_COMPARE(ui.services().books().state().books.size(), size_t(2));
        QString wrongBook;
        for (const Book &book : ui.services().books().state().books)
            if (book.id != novel)
                wrongBook = book.id;
        QTRY_VERIFY(ui.find("book_" + wrongBook)); // the list shows the new card once its model has the row
        QVERIFY(QMetaObject::invokeMethod(ui.find("book_" + wrongBook), "chosen", Q_ARG(QString, QStringLiteral("delete"))));
        ui.confirm("deleteBookDialog");
        QTRY_COMPARE(ui.services().books().state().books.size(), size_t(1));

        // The debounced sync sends everything.
        QTRY_VERIFY_WITH_TIMEOUT(!ui.services().plannerRepository().hasUnsentChanges(), 15000);

        // Signing out empties the device.
        ui.openTab("settings");
        ui.click("signOutButton");
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("loginScreen"), 10000);
        QVERIFY(ui.rig.store->allNotes().empty());
        QVERIFY(ui.rig.store->allTransactions().empty());
        QVERIFY(ui.rig.store->allBooks().empty());

        // Signing in again through the login screen.
        QTRY_VERIFY(ui.find("phoneField") && ui.find("phoneField")->hasActiveFocus());
        ui.type("phoneField", kPhone);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(ui.find("codeField") && ui.find("codeField")->hasActiveFocus());
        ui.type("codeField", QString::fromLatin1(test::DevServiceProcess::code));
        QTRY_VERIFY_WITH_TIMEOUT(ui.find("welcomeScreen") || ui.find("mainShell"), 10000);
        if (ui.find("welcomeScreen"))
            ui.click("startPlanningButton");
        QTRY_VERIFY(ui.find("mainShell"));

        // What was left comes back from the service, and each tab shows it.
        QTRY_COMPARE_WITH_TIMEOUT(ui.services().notes().state().notes.size(), size_t(2), 10000);
        QTRY_COMPARE(ui.services().money().state().transactions.size(), size_t(2));
        QTRY_COMPARE(ui.services().books().state().books.size(), size_t(1));
        QVERIFY(!ui.services().store().note(dropped) || ui.services().store().note(dropped)->isDeleted());
        ui.openTab("notes");
        QTRY_VERIFY(ui.shows("note_" + kept, "noteText", QStringLiteral("امروز زود بیدار شدم و پیاده‌روی کردم")));
        QVERIFY(!ui.find("note_" + dropped));
        QCOMPARE(ui.services().notes().state().on(day, NoteKind::mistake).size(), size_t(1));
        ui.tap("mistakeTab");
        QVERIFY(ui.shows("note_" + ui.services().notes().state().on(day, NoteKind::mistake).front().id, "noteText",
                         QStringLiteral("جواب پیام را دیر دادم")));
        ui.openTab("money");
        QTRY_VERIFY(ui.find("transaction_" + salary));
        QVERIFY(!ui.find("transaction_" + mistaken));
        QTRY_COMPARE(ui.find("balanceText")->property("amount").toString(), QStringLiteral("۶۳۰٬۰۰۰"));
        ui.openTab("books");
        QTRY_VERIFY(ui.shows("book_" + novel, "bookPages", QStringLiteral("صفحه ۱۲۰ از ۵۱۲ — ۳۹۲ صفحه مانده")));
        QVERIFY(!ui.find("book_" + wrongBook));
    }

private:
    test::DevServiceProcess m_service;
};

QTEST_MAIN(TestJournalRoundTrip)
#include "tst_journal_round_trip.moc"
