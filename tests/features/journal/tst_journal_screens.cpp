// The notes, money and books tabs in a right-to-left window over a real store: adding through each sheet,
// editing, deleting after the confirmation, the sheets' limits, the sign of a negative balance, and the lists
// keeping their place across a save and a sync. With
// VORELA_SCREENSHOT_DIR set it saves pictures of each tab with entries and of each sheet, dark and light.

#include "core/display_text.h"
#include "core/messages.h"
#include "core/theme/app_colors.h"
#include "core/theme/palette.h"
#include "core/utils/dates.h"
#include "data/repositories/planner_repository.h"
#include "state/books/books_model.h"
#include "state/journal/journal_controllers.h"
#include "state/journal/journal_texts.h"
#include "state/money/money_model.h"
#include "state/notes/notes_model.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"

#include "future_wait.h"
#include "line_order.h"
#include "json_support.h"
#include "screen_rig.h"

#include <QStyleHints>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Drives the notes, money and books screens one at a time, with no shell around them, from the
// control a user touches down to the stored record. A test may seed records through the
// controllers, the repository or the store, shows a screen on the rig, finds items by objectName,
// then sets properties, invokes signals or sends real key and mouse events. What comes out is read
// back from the controllers' state or the store, and from the texts on the screen. The rig in
// m_rig is the state the steps of a test share; init builds it and cleanup drops it, so one test
// leaves no records for the next. Sheets and dialogs animate, so a step that opens or closes one
// waits for its `opened` property before going on.
Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;
using vorela::testing::parseJson;

namespace {
// The day the rig's clock starts on. Several tests spell it out as "2025-10-15", and the previous
// day as "2025-10-14", so changing it here means changing those strings too.
const QDate kToday(2025, 10, 15);

// Emits the item's clicked signal directly, without a mouse event. The signal goes out even from a
// disabled or covered item, so whether a button can be pressed has to be checked separately
// through isEnabled. A null item is reported as a failure before it would be dereferenced.
void click(QQuickItem *item)
{
    QVERIFY2(item, "no such item");
    QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies rows for the slot of
// the same name, and init and cleanup run around each row as well, so rows cannot see each other's
// records.
class TestJournalScreens : public QObject
{
    Q_OBJECT
private slots:
    // The guard is installed before the rig exists, so it is in place when the first QML is
    // loaded. The clock starts at 10:20, later than the 8:00 that hand-made records carry as their
    // writing time.
    void init()
    {
        testing::installQmlWarningGuard();
        m_rig = std::make_unique<ScreenRig>(QDateTime(kToday, QTime(10, 20)));
    }
    // Qt Test calls this after a failed test too, so a window or an open sheet left behind by an
    // early return goes with the rig.
    void cleanup() { m_rig.reset(); }

    // One note goes through its whole life on one screen: refused while blank, cut at the limit,
    // saved, edited, kept on cancel and finally deleted. The steps build on each other, as the
    // card and the banner checked later come from the note saved first.
    void notesThroughTheEditor()
    {
        // The objectName "screen" is needed: later lookups, and the popup() helper, start from the
        // item of that name.
        QVERIFY(m_rig->show(R"(NotesScreen { objectName: "screen"; anchors.fill: parent })", 800, 800));
        NotesController &notes = m_rig->services().notes();
        QVERIFY(m_rig->find("noNotes")->isVisible());
        // With no entries the tab bears the bare kind; a count in brackets joins it once the shown
        // day has one.
        QCOMPARE(m_rig->find("noteTab")->property("label").toString(), noteKindLabel(NoteKind::note));

        click(m_rig->find("newNoteButton"));
        // The editor is a popup and not an item of the scene, so it is reached through the
        // screen's property. Its `opened` turns true only when the enter transition has ended,
        // hence the wait on the next line.
        QObject *editor = m_rig->find("screen")->property("editor").value<QObject *>();
        QTRY_VERIFY(editor->property("opened").toBool());
        QQuickItem *field = m_rig->find("noteField");
        QQuickItem *save = m_rig->find("saveNote");
        QCOMPARE(m_rig->find("noteCounter")->property("text").toString(), QStringLiteral("۰ / ۲۰۰۰"));
        // Three blanks have a length but no content, so Save must look at the trimmed text.
        field->setProperty("text", QStringLiteral("   "));
        QVERIFY(!save->isEnabled());
        // Pasted text: plain, cut at the limit.
        field->setProperty("text", QStringLiteral("<b>پررنگ</b>") + QString(100000, u'ی'));
        // The pasted text has 100012 characters: 12 for the tagged word and 100000 letters after
        // it. The field keeps the first 2000, and the counter agrees.
        QCOMPARE(field->property("length").toInt(), 2000);
        QCOMPARE(m_rig->find("noteCounter")->property("text").toString(), QStringLiteral("۲۰۰۰ / ۲۰۰۰"));
        field->setProperty("text", QStringLiteral("  امروز کتاب خواندم  "));
        QVERIFY(save->isEnabled());
        click(save);
        QTRY_VERIFY(!editor->property("opened").toBool());
        // No waiting here: by the time the editor has closed, the controller must already hold the
        // note.
        QCOMPARE(notes.state().notes.size(), size_t(1));
        // A copy, not a reference: the edit and the deletion below change the list, while the id
        // and the first text are still needed.
        const Note note = notes.state().notes.front();
        // The two blanks on either side of the typed text are gone from the stored one.
        QCOMPARE(note.text, QStringLiteral("امروز کتاب خواندم"));
        QCOMPARE(note.date, QStringLiteral("2025-10-15"));
        QQuickItem *card = nullptr;
        // The controller has the note at once, but the list makes the card later, so the lookup is
        // repeated until it finds one.
        QTRY_VERIFY((card = m_rig->find("note_" + note.id)));
        QCOMPARE(m_rig->find("noteTab")->property("label").toString(), noteKindLabel(NoteKind::note) + " (۱)");
        // Nothing has been synced since the note was added, so the screen must say that a change
        // is waiting.
        QVERIFY(m_rig->find("unsentBanner")->isVisible());

        // Editing opens the editor on the stored text.
        QVERIFY(QMetaObject::invokeMethod(card, "editRequested"));
        QTRY_VERIFY(editor->property("opened").toBool());
        // The same field was last set to the text with blanks around it. Finding the trimmed text
        // shows that it was filled again from the note and does not merely keep its old content.
        QCOMPARE(field->property("text").toString(), note.text);
        QCOMPARE(m_rig->find("noteEditorTitle")->property("text").toString(), VORELA_JT(editNote));
        // The zero-width non-joiner inside the word belongs to the spelling, so trimming and
        // saving must leave it alone; the comparison after the save covers that.
        field->setProperty("text", QStringLiteral("فردا هم می\u200cخوانم"));
        click(save);
        QTRY_VERIFY(!editor->property("opened").toBool());
        QCOMPARE(notes.state().notes.front().text, QStringLiteral("فردا هم می\u200cخوانم"));

        // The mistakes tab changes the floating button at once.
        m_rig->find("notesTabs")->setProperty("currentIndex", 1);
        QCOMPARE(m_rig->find("newNoteButton")->property("label").toString(), VORELA_JT(newMistake));
        QVERIFY(m_rig->find("noMistakes")->isVisible());
        // Back to the notes page, so that the deletion below starts from the page that holds the
        // card.
        m_rig->find("notesTabs")->setProperty("currentIndex", 0);

        // Deleting asks first; cancelling keeps the note.
        QObject *dialog = popup("deleteNoteDialog");
        // The card's signal stands in for its menu entry; the menu itself has a test of its own
        // further down.
        QVERIFY(QMetaObject::invokeMethod(m_rig->find("note_" + note.id), "deleteRequested"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), VORELA_JT(deleteNoteQuestion));
        click(m_rig->find("confirmCancel"));
        // The dialog has to be closed again before the second request, or the next wait for
        // `opened` could be met by the first opening.
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QCOMPARE(notes.state().notes.size(), size_t(1));
        QVERIFY(QMetaObject::invokeMethod(m_rig->find("note_" + note.id), "deleteRequested"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(m_rig->find("confirmAccept"));
        // Checked without waiting, since the controller drops the note while the accept signal is
        // being handled; the empty-list text on the next line may take a moment longer.
        QVERIFY(notes.state().notes.empty());
        QTRY_VERIFY(m_rig->find("noNotes")->isVisible());
        // The deletion still waits to be sent.
        QVERIFY(m_rig->find("unsentBanner")->isVisible());
        // Adding, editing and deleting the same note count as one waiting change. Only the first
        // character is compared, the Persian digit one, so the wording after it is free to change.
        QCOMPARE(m_rig->find("unsentText")->property("text").toString().left(1), QStringLiteral("۱"));
    }

    // The day in the header decides what is counted and where a new entry goes. The clock stays on
    // 15 October throughout, so a date of 14 October can come only from the shown day.
    void notesDayHeader()
    {
        QVERIFY(m_rig->show(R"(NotesScreen { objectName: "screen"; anchors.fill: parent })", 800, 800));
        auto *model = m_rig->find("screen")->property("model").value<NotesModel *>();
        QCOMPARE(m_rig->find("dayTitle")->property("text").toString(), VORELA_JT(today));
        // The button is made the first time another day shows.
        QQuickItem *back = m_rig->find("backToToday");
        QVERIFY(!back || !back->isVisible());
        click(m_rig->find("previousDay"));
        QCOMPARE(model->shownDay(), kToday.addDays(-1));
        QVERIFY(m_rig->find("backToToday")->isVisible());
        // An entry added now belongs to the shown day.
        QVERIFY(model->add(1, QStringLiteral("دیر رسیدم")));
        // The entry went in through the model as kind 1, a mistake, and carries the shown day and
        // not the clock's day.
        QCOMPARE(m_rig->services().notes().state().notes.front().date, QStringLiteral("2025-10-14"));
        QCOMPARE(m_rig->find("mistakeTab")->property("label").toString(), noteKindLabel(NoteKind::mistake) + " (۱)");
        click(m_rig->find("backToToday"));
        QCOMPARE(model->shownDay(), kToday);
        // Tab counts are for the shown day: the entry of 14 October is no longer counted once the
        // header is back on the 15th.
        QCOMPARE(m_rig->find("mistakeTab")->property("label").toString(), noteKindLabel(NoteKind::mistake));
    }

    // The selected kind is one value seen three ways: the tab bar, the pages and the floating button. Each way
    // of changing it (a tab, Ctrl+Tab, a mouse drag across the pages, either direction) keeps all three in
    // step, also after one of the others has changed it.
    void notesPagesFollowEveryWay()
    {
        QQuickWindow *window = m_rig->show(R"(NotesScreen { objectName: "screen"; anchors.fill: parent })", 800, 800);
        QVERIFY(window);
        // Ctrl+Tab below is a real key event, and key events need an active window, so the test
        // waits until the window is one.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A card must lie under the pointer for the drags, because one of the checks is that
        // dragging across it does not count as a tap.
        m_rig->services().notes().add("2025-10-15", NoteKind::note, QStringLiteral("یادداشت اول"));
        QQuickItem *tabs = m_rig->find("notesTabs");
        QQuickItem *pages = m_rig->find("notesPages");
        QQuickItem *fab = m_rig->find("newNoteButton");
        auto *model = m_rig->find("screen")->property("model").value<NotesModel *>();
        // Compares the tab bar, the pages, the model and the button's label with one kind, 0 for
        // notes and 1 for mistakes. Checking them together catches a change that reaches some of
        // them but not the rest.
        const auto shows = [&](int kind) {
            return tabs->property("currentIndex").toInt() == kind && pages->property("kindIndex").toInt() == kind
                && model->kindIndex() == kind
                && fab->property("label").toString() == (kind == 0 ? VORELA_JT(newNote) : VORELA_JT(newMistake));
        };
        // A real press in the middle of the tab, since setting currentIndex or emitting a signal
        // would go past the pointer handling this test is about.
        const auto clickTab = [&](const char *name) {
            QQuickItem *tab = m_rig->find(name);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
        };
        // The page of the kind stands still in the view (a list fills its page).
        const auto inView = [&](int kind) {
            // The list's left edge has to meet the left edge of the pages within one pixel, with
            // the view at rest. Without the `moving` check a page just sliding through that
            // position would pass.
            QQuickItem *list = m_rig->find(kind == 0 ? "noteList" : "mistakeList");
            auto *view = pages->property("contentItem").value<QQuickItem *>();
            return !view->property("moving").toBool()
                && std::abs(list->mapToScene(QPointF(0, 0)).x() - pages->mapToScene(QPointF(0, 0)).x()) < 1;
        };
        // A drag across more than half of the pages' width, over the first card (or where it would be).
        const auto drag = [&](int direction) {
            // The drag is centred on the pages: it starts 225 pixels to one side of the middle and
            // ends 225 to the other. With pages 800 wide, drag(1) runs from 175 to 625, which is
            // 450 pixels and so more than the half, 400.
            const QPointF start = pages->mapToScene(QPointF(pages->width() / 2 - direction * 225, 60));
            QPoint pos = start.toPoint();
            // Later than a double click after the previous gesture, which the view would not take as a drag.
            QTest::mousePress(window, Qt::LeftButton, {}, pos, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
            // Fifteen moves of 30 pixels, 10 ms apart, so the view gets a gradual movement and not
            // one jump from start to end.
            for (int i = 0; i < 15; ++i) {
                pos.rx() += direction * 30;
                QTest::mouseMove(window, pos, 10);
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, pos, 15);
        };
        QVERIFY(shows(0));
        // The first drag runs over this card, so the card must exist before the gestures begin.
        QTRY_VERIFY(m_rig->find("note_" + m_rig->services().notes().state().notes.front().id));
        QTRY_VERIFY(inView(0));

        clickTab("mistakeTab");
        // Both conditions sit in one wait: the index changes early and the page arrives later, so
        // either one alone could pass in the middle of the switch.
        QTRY_VERIFY(shows(1) && inView(1));
        // With two tabs, going forward from the second wraps round to the first.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(shows(0) && inView(0));
        // Right to left: the mistakes page lies to the left of the notes page, so a drag to the right shows it,
        // and a drag to the left on the notes page goes nowhere.
        drag(-1);
        // Waits until the page has settled back first, then checks that the refused drag has not
        // changed the kind anywhere.
        QTRY_VERIFY(inView(0));
        QVERIFY(shows(0));
        // That drag ran across the card: it is no tap, and opens no editor.
        QObject *editor = m_rig->find("screen")->property("editor").value<QObject *>();
        // That something does not happen cannot be waited for, so a short pause gives an unwanted
        // editor time to appear. Both properties are checked because `visible` is already true
        // while `opened` is still false during the enter transition.
        QTest::qWait(100);
        QVERIFY(!editor->property("opened").toBool() && !editor->property("visible").toBool());
        drag(1);
        QTRY_VERIFY(shows(1) && inView(1));
        QVERIFY(m_rig->find("noMistakes")->isVisible());
        // The same drag again from the mistakes page: there is no page beyond it, so it settles
        // back and the kind stays 1.
        drag(1);
        QTRY_VERIFY(inView(1));
        QVERIFY(shows(1));
        // The tab bar still drives the pages after a drag has moved them, and so does the model.
        clickTab("noteTab");
        QTRY_VERIFY(shows(0) && inView(0));
        drag(1);
        QTRY_VERIFY(shows(1) && inView(1));
        drag(-1);
        QTRY_VERIFY(shows(0) && inView(0));
        // The model is changed directly this time, after drags and tab clicks have each had their
        // turn, so the tabs and pages must still be listening to it.
        model->setKindIndex(1);
        QTRY_VERIFY(shows(1) && inView(1));
        // The backward shortcut, from the second tab to the first.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(shows(0) && inView(0));
        // Looks back over every gesture since the first drag: none of them left an editor showing.
        QVERIFY(!editor->property("visible").toBool());
    }

    // One record goes through the sheet: added as a withdrawal, turned into a deposit with a new
    // amount, then deleted. As it is the only record, the balance shows directly what was stored.
    void moneyThroughTheSheet()
    {
        QVERIFY(m_rig->show(R"(MoneyScreen { objectName: "screen"; anchors.fill: parent })", 800, 900));
        MoneyController &money = m_rig->services().money();
        QVERIFY(m_rig->find("noMoney")->isVisible());

        click(m_rig->find("withdrawButton"));
        QObject *sheet = m_rig->find("screen")->property("sheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *amount = m_rig->find("amountField");
        QQuickItem *save = m_rig->find("saveTransaction");
        QVERIFY(!save->isEnabled());
        amount->setProperty("text", QStringLiteral("0"));
        // Zero is a number but not an amount that can be recorded, so Save stays off as it does
        // for the empty field.
        QVERIFY(!save->isEnabled());
        QCOMPARE(m_rig->find("amountLine")->property("text").toString(), QStringLiteral(" "));
        // Persian and Latin digits mixed; everything else dropped; at most 15 digits.
        amount->setProperty("text", QStringLiteral("۲x5۰,۰۰0"));
        // The field drops the x and the comma but leaves each digit in the script it was typed in,
        // so the result is still mixed. The line below the field reads the same digits as 250000
        // and writes them grouped and in Persian.
        QCOMPARE(amount->property("text").toString(), QStringLiteral("۲5۰۰۰0"));
        QCOMPARE(m_rig->find("amountLine")->property("text").toString(), QStringLiteral("۲۵۰٬۰۰۰ تومان"));
        // For a new record the button names the kind it will store; for an existing one, further
        // down, it says just save.
        QCOMPARE(save->property("text").toString(), VORELA_JT(recordPrefix) + VORELA_JT(withdrawKind));
        m_rig->find("moneyNoteField")->setProperty("text", QStringLiteral("  کتاب  "));
        click(save);
        QTRY_VERIFY(!sheet->property("opened").toBool());
        QCOMPARE(money.state().transactions.size(), size_t(1));
        const MoneyTransaction record = money.state().transactions.front();
        QCOMPARE(record.kind, MoneyKind::withdraw);
        // The mixed-script text has become a plain number, and the record also has its note
        // trimmed and today's date.
        QCOMPARE(record.amount, 250000);
        QCOMPARE(record.note, QStringLiteral("کتاب"));
        QCOMPARE(record.date, QStringLiteral("2025-10-15"));

        // The balance is negative: the danger colour, the sign on the left of its digits.
        QQuickItem *balance = m_rig->find("balanceText");
        QCOMPARE(balance->property("amount").toString(), QStringLiteral("−۲۵۰٬۰۰۰"));
        // The text opens with U+200E, the left-to-right mark. Without it the minus sign would take
        // the right-to-left direction around it and land on the other side of the digits.
        QVERIFY(balance->property("text").toString().startsWith(QChar(0x200E)));
        // Compared with the palette in use and not with a fixed colour, so the check holds for
        // whichever palette is set.
        QCOMPARE(balance->property("color").value<QColor>(), AppColors::instance().danger());

        // Editing: the sheet opens on the stored values; the kind changes the button's text.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = m_rig->find("transaction_" + record.id)));
        QVERIFY(QMetaObject::invokeMethod(row, "tapped"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The stored amount comes back in Persian digits without grouping, as text that can be
        // edited and not as the formatted line.
        QCOMPARE(amount->property("text").toString(), QStringLiteral("۲۵۰۰۰۰"));
        QCOMPARE(save->property("text").toString(), VORELA_JT(save));
        click(m_rig->find("kind_deposit"));
        amount->setProperty("text", QStringLiteral("300000"));
        click(save);
        QTRY_VERIFY(!sheet->property("opened").toBool());
        // The record was replaced and not joined by a second one: a leftover withdrawal of 250000
        // would give 50000, and an unchanged kind would give −300000.
        QCOMPARE(money.state().balance(), 300000);
        // With its kind changed, the record no longer counts among the withdrawals, so their total
        // falls to zero.
        QCOMPARE(m_rig->find("withdrawTotal")->property("amount").toString(), QStringLiteral("۰"));

        // Deleting from the sheet after the confirmation.
        QVERIFY(QMetaObject::invokeMethod(m_rig->find("transaction_" + record.id), "tapped"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        click(m_rig->find("deleteTransaction"));
        QObject *dialog = popup("deleteTransactionDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(m_rig->find("confirmCancel"));
        QTRY_VERIFY(!dialog->property("opened").toBool());
        // Cancelling the question returns to the sheet that asked it, which must still be open for
        // the second attempt.
        QVERIFY(sheet->property("opened").toBool());
        click(m_rig->find("deleteTransaction"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        click(m_rig->find("confirmAccept"));
        // Accepting closes the sheet as well as the dialog, since the record the sheet was showing
        // is gone.
        QTRY_VERIFY(!sheet->property("opened").toBool());
        QVERIFY(money.state().transactions.empty());
        QTRY_VERIFY(m_rig->find("noMoney")->isVisible());
        QVERIFY(m_rig->find("moneyUnsent")->isVisible());
    }

    // One book is added, read to its last page, started again and deleted. The sheet's checks come
    // first, because a valid book is needed for the page sheet and the card's menu choices.
    void booksThroughTheSheets()
    {
        QVERIFY(m_rig->show(R"(BooksScreen { objectName: "screen"; anchors.fill: parent })", 800, 900));
        BooksController &books = m_rig->services().books();
        // A spy records only what is emitted after it was made, so it has to exist before the book
        // is finished.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        QVERIFY(m_rig->find("noBooks")->isVisible());

        click(m_rig->find("newBookButton"));
        QObject *sheet = m_rig->find("screen")->property("bookSheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *save = m_rig->find("saveBook");
        QQuickItem *problem = m_rig->find("bookProblem");
        m_rig->find("totalPagesField")->setProperty("text", QStringLiteral("3x00۰"));
        // The letter is dropped and the digits keep their scripts, leaving 3000 pages written in
        // mixed digits.
        QCOMPARE(m_rig->find("totalPagesField")->property("text").toString(), QStringLiteral("300۰"));
        QVERIFY(!save->isEnabled());
        QVERIFY(!problem->isVisible()); // the title is still empty
        m_rig->find("bookTitleField")->setProperty("text", QStringLiteral("ملت عشق"));
        // A title and a page count are enough; the author and the current page may stay empty.
        QVERIFY(save->isEnabled());
        m_rig->find("totalPagesField")->setProperty("text", QStringLiteral("300"));
        // One page beyond the end, 301 of 300, is the smallest value the sheet has to refuse.
        m_rig->find("currentPageField")->setProperty("text", QStringLiteral("301"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), VORELA_JT(currentAboveTotal));
        m_rig->find("currentPageField")->setProperty("text", QString());
        QVERIFY(save->isEnabled());
        QVERIFY(!problem->isVisible());
        click(save);
        QTRY_VERIFY(!sheet->property("opened").toBool());
        const Book book = books.state().books.front();
        // The emptied current page was saved as 0.
        QCOMPARE(book.currentPage, 0);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = m_rig->find("book_" + book.id)));
        // The card works out what is left: 300 pages minus 0 read.
        QCOMPARE(card->findChild<QQuickItem *>("bookPages")->property("text").toString(),
                 QStringLiteral("صفحه ۰ از ۳۰۰ — ۳۰۰ صفحه مانده"));

        // The page sheet: steps, typing beyond the end, and the last page.
        QVERIFY(QMetaObject::invokeMethod(card, "tapped"));
        QObject *pages = m_rig->find("screen")->property("pageSheet").value<QObject *>();
        QTRY_VERIFY(pages->property("opened").toBool());
        click(m_rig->find("stepBack"));
        // A step back from page 0 stays at 0 and does not go negative.
        QCOMPARE(pages->property("page").toInt(), 0);
        click(m_rig->find("stepTen"));
        click(m_rig->find("stepOne"));
        // Ten and one on top of 0. The field follows the steps and writes the page in Persian
        // digits.
        QCOMPARE(pages->property("page").toInt(), 11);
        QCOMPARE(m_rig->find("pageField")->property("text").toString(), QStringLiteral("۱۱"));
        QQuickWindow *window = m_rig->find("screen")->window();
        // The next digits are typed with real keys, which need an active window and a focused
        // field.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QQuickItem *field = m_rig->find("pageField");
        field->forceActiveFocus();
        // Selects the 11 in the field, so the first 9 replaces it and the result is 999, not
        // 11999.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, '9');
        QCOMPARE(field->property("text").toString(), QStringLiteral("999"));
        // The field keeps 999 as typed while the page is held at the book's 300. Saving uses the
        // page, as the stored value below shows.
        QCOMPARE(pages->property("page").toInt(), 300);
        // Reaching the last page changes the button's text, before anything is saved.
        QCOMPARE(m_rig->find("savePage")->property("text").toString(), VORELA_JT(finishedIt));
        click(m_rig->find("savePage"));
        QTRY_VERIFY(!pages->property("opened").toBool());
        QCOMPARE(books.state().books.front().currentPage, 300);
        QCOMPARE(messages.last().at(0).toString(), VORELA_JT(bravoPrefix) + isolated(QStringLiteral("ملت عشق")) + VORELA_JT(bravoSuffix));
        // The card is looked up again on each try and the old pointer is not reused, as the list
        // may make a new card when the book becomes finished.
        QTRY_VERIFY((card = m_rig->find("book_" + book.id)) && card->property("finished").toBool());
        QVERIFY(card->property("highlighted").toBool());

        // Read again, then delete after the confirmation.
        QVERIFY(QMetaObject::invokeMethod(card, "chosen", Q_ARG(QString, QStringLiteral("again"))));
        // Reading again puts the book back to page 0 at once, with no question asked; deleting it
        // goes through the dialog.
        QCOMPARE(books.state().books.front().currentPage, 0);
        QTRY_VERIFY((card = m_rig->find("book_" + book.id)) && !card->property("finished").toBool());
        QVERIFY(QMetaObject::invokeMethod(card, "chosen", Q_ARG(QString, QStringLiteral("delete"))));
        QObject *dialog = popup("deleteBookDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), "«" + isolated(QStringLiteral("ملت عشق")) + "» حذف شود؟");
        click(m_rig->find("confirmAccept"));
        QVERIFY(books.state().books.empty());
        QTRY_VERIFY(m_rig->find("noBooks")->isVisible());
    }

    // Texts that begin with a Latin word, on the real cards: each line right to left on the card's reading side,
    // its Latin start rightmost and its full stop at its end; a Latin-only line reads left to right inside it.
    void latinFirstBookCard()
    {
        // Saved before the screen is shown, so the card is built with the Latin title from the
        // start.
        Book book;
        book.id = QStringLiteral("garden");
        book.title = QStringLiteral("The Night Garden");
        book.author = QStringLiteral("Nova Reed");
        book.totalPages = 200;
        book.writtenAt = QDateTime(kToday, QTime(8, 0));
        m_rig->repository().saveBook(book);
        QVERIFY(m_rig->show(R"(BooksScreen { objectName: "screen"; anchors.fill: parent })", 800, 600));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = m_rig->find("book_garden")));
        auto *title = card->findChild<QQuickItem *>(QStringLiteral("bookTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        // The line is measured from the text and font the item really uses, so the order of the
        // words is that of the drawn line.
        const testing::LineOrder titleLine(title->property("text").toString(), title->property("font").value<QFont>());
        QVERIFY(titleLine.rightToLeft());
        // Within the right-to-left line the Latin words still read left to right, so the later
        // word, Garden, lies to the right of Night.
        QVERIFY(testing::LineOrder::rightOf(titleLine.span(QStringLiteral("Garden")), titleLine.span(QStringLiteral("Night"))));
        // The title's line ends at the card's right, by its icon, not at its left.
        const qreal titleRight = title->mapToScene(QPointF(title->width(), 0)).x();
        // Right alignment alone speaks only of the title's own box. Comparing its right edge with
        // the middle of the card shows that the box itself is on the card's right side.
        QVERIFY2(titleRight > card->mapToScene(QPointF(card->width() / 2, 0)).x(), qPrintable(QString::number(titleRight)));
        if (!qEnvironmentVariableIsEmpty("VORELA_SCREENSHOT_DIR"))
            QVERIFY(m_rig->grab(qEnvironmentVariable("VORELA_SCREENSHOT_DIR") + QStringLiteral("/books-latin-first.png")));
    }
    void latinFirstNoteCard()
    {
        const QString text = QStringLiteral("Nova Reed امروز با من قدم زد و ۳ کتاب خرید.");
        QVERIFY(m_rig->services().notes().add(dateKey(kToday), NoteKind::note, text) == JournalController::Outcome::Saved);
        QVERIFY(m_rig->show(R"(NotesScreen { objectName: "screen"; anchors.fill: parent })", 800, 600));
        QQuickItem *note = nullptr;
        QTRY_VERIFY((note = m_rig->find("note_" + m_rig->services().notes().state().notes.front().id)));
        auto *noteText = note->findChild<QQuickItem *>(QStringLiteral("noteText"));
        QVERIFY(noteText);
        QCOMPARE(noteText->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
        // The shown text is what gets measured, since the card turns a note into a display line
        // that may differ from the stored text.
        const QString shown = noteText->property("text").toString();
        const testing::LineOrder noteLine(shown, noteText->property("font").value<QFont>());
        QVERIFY(noteLine.rightToLeft());
        // Three comparisons walk the line from right to left: the Latin name, the first Persian
        // word, the last one, then the final character of the shown text.
        QVERIFY(testing::LineOrder::rightOf(noteLine.span(QStringLiteral("Nova Reed")), noteLine.span(QStringLiteral("امروز"))));
        QVERIFY(testing::LineOrder::rightOf(noteLine.span(QStringLiteral("امروز")), noteLine.span(QStringLiteral("خرید"))));
        QVERIFY(testing::LineOrder::rightOf(noteLine.span(QStringLiteral("خرید")), noteLine.span(shown.size() - 1, shown.size())));
        if (!qEnvironmentVariableIsEmpty("VORELA_SCREENSHOT_DIR"))
            QVERIFY(m_rig->grab(qEnvironmentVariable("VORELA_SCREENSHOT_DIR") + QStringLiteral("/notes-latin-first.png")));
    }
    // A card's menu (edit, delete) is made when its button is first pressed, not with the card; pressed, it opens
    // with its items, its delete asks first, and pressed again it is the same menu.
    void cardMenusAreMadeWhenAskedFor_data()
    {
        // The column types must match what the rows stream in: a plain literal becomes a QString,
        // so the QByteArray columns need their values wrapped in one.
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QByteArray>("dialog");
        QTest::newRow("note") << QByteArray("NotesScreen") << "noteMenuButton" << "noteMenuEdit" << "noteMenuDelete"
                              << QByteArray("deleteNoteDialog");
        QTest::newRow("book") << QByteArray("BooksScreen") << "bookMenuButton" << "bookMenuEdit" << "bookMenuDelete"
                              << QByteArray("deleteBookDialog");
    }
    void cardMenusAreMadeWhenAskedFor()
    {
        QFETCH(QByteArray, screen);
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, remove);
        QFETCH(QByteArray, dialog);
        // The records have to be there before the screen is shown, and both notes and books are
        // seeded, so the same call serves either row.
        seedJournals();
        QQuickWindow *window = m_rig->show(screen + R"( { objectName: "screen"; anchors.fill: parent })", 800, 900);
        QVERIFY(window);
        // The first card's button in the window (the notes' other page stands beside it, out of sight).
        auto shownButton = [&]() -> QQuickItem * {
            // isVisible does not look at the position, so a button on the neighbouring page passes
            // it too; the centre of the button must also lie within the window.
            for (QQuickItem *item : m_rig->findAll(button)) {
                const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                if (item->isVisible() && QRectF(QPointF(0, 0), window->size()).contains(centre))
                    return item;
            }
            return nullptr;
        };
        QQuickItem *menuButton = nullptr;
        QTRY_VERIFY((menuButton = shownButton()));
        // Before the press neither menu entry can be found for any card, which is how the test
        // knows that the menu has not been built.
        QVERIFY(!m_rig->find(edit));
        QVERIFY(!m_rig->find(remove));

        // Used for both presses, and it works out the position afresh each time from the current
        // layout. A real mouse click is needed here, because the question is what pressing the
        // button brings about.
        auto press = [&] {
            window->grabWindow(); // laid out
            const QPointF centre = menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        };
        press();
        QQuickItem *deleteItem = nullptr;
        QTRY_VERIFY((deleteItem = m_rig->find(remove)) && deleteItem->isVisible());
        QVERIFY(m_rig->find(edit) && m_rig->find(edit)->isVisible());
        // The menu is reached through one of its entries, as the test has no name for it.
        QObject *menu = deleteItem->property("menu").value<QObject *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        click(deleteItem);
        QObject *confirm = popup(dialog.constData());
        QTRY_VERIFY(confirm->property("opened").toBool());
        // Choosing an entry has to close the menu as well as open the question, or the second
        // press below would meet a menu still open.
        QTRY_VERIFY(!menu->property("opened").toBool());
        click(m_rig->find("confirmCancel"));
        // `opened` turns false as soon as the dialog starts to leave, while it can still take
        // clicks. Waiting for `visible` makes sure that the next press reaches the menu button.
        QTRY_VERIFY(!confirm->property("visible").toBool()); // closed, its dim gone

        press();
        QTRY_VERIFY(menu->property("opened").toBool());
        // The same pointer means the menu was kept and not rebuilt. A count of one also shows that
        // the other cards still have none of their own.
        QCOMPARE(m_rig->find(remove), deleteItem);
        QCOMPARE(m_rig->findAll(remove).size(), 1);
    }

    // A book can hold a page count the sheet would not make. The page sheet must still open for
    // it, with nothing to step through.
    void pageSheetOfABookWithoutPages()
    {
        Book odd;
        odd.id = QStringLiteral("odd");
        odd.title = QStringLiteral("از سرویس");
        odd.totalPages = -5;
        odd.writtenAt = QDateTime(kToday, QTime(8, 0));
        // Saved through the repository, past the checks of the book sheet, so the total of -5
        // reaches the screen as it is.
        m_rig->repository().saveBook(odd);
        QVERIFY(m_rig->show(R"(BooksScreen { objectName: "screen"; anchors.fill: parent })", 800, 900));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = m_rig->find("book_odd")));
        QVERIFY(QMetaObject::invokeMethod(card, "tapped"));
        QObject *pages = m_rig->find("screen")->property("pageSheet").value<QObject *>();
        QTRY_VERIFY(pages->property("opened").toBool());
        // Steps and slider are off, as there is no range to move in, and the page reads 0 and not
        // the negative total.
        for (const char *name : {"stepBack", "stepOne", "stepTen", "pageSlider"})
            QVERIFY2(!m_rig->find(name)->isEnabled(), name);
        QCOMPARE(pages->property("page").toInt(), 0);
    }

    // A note at the editor's limit, typed into where the caret stands: the key is refused, the caret stays and
    // nothing of the note is dropped; once shortened it takes a key again. A longer note from the service opens
    // whole and is saved whole, as long as the user left it.
    void noteTypedIntoAtItsLimit_data()
    {
        // Rows pair a length with a caret position: three at the limit of 2000, and one above it
        // at 2500, where taking out one letter still leaves no room.
        QTest::addColumn<int>("length"); // of the stored note
        QTest::addColumn<int>("caret");
        QTest::newRow("full, at the start") << 2000 << 0;
        QTest::newRow("full, in the middle") << 2000 << 1000;
        QTest::newRow("full, at the end") << 2000 << 2000;
        QTest::newRow("longer, from the service") << 2500 << 1200;
    }
    void noteTypedIntoAtItsLimit()
    {
        QFETCH(int, length);
        QFETCH(int, caret);
        // Letters that change along the note, so that a dropped or shifted part shows.
        QString text;
        // The text runs through twenty letters from U+0627 to U+063A and starts over, so
        // neighbouring letters differ and a lost or shifted one changes the comparison.
        for (int i = 0; text.size() < length; ++i)
            text += QChar(char16_t(u'ا' + i % 20));
        Note note;
        note.id = QStringLiteral("long");
        note.date = QStringLiteral("2025-10-15");
        note.text = text;
        note.writtenAt = QDateTime(kToday, QTime(8, 0));
        // Written straight to the store, past the editor, so that a text longer than the editor
        // lets a user type can be there.
        m_rig->services().store().saveNote(note, false);
        QQuickWindow *window = m_rig->show(R"(NotesScreen { objectName: "screen"; anchors.fill: parent })", 800, 800);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = m_rig->find("note_long")));
        QVERIFY(QMetaObject::invokeMethod(card, "editRequested"));
        QObject *editor = m_rig->find("screen")->property("editor").value<QObject *>();
        QTRY_VERIFY(editor->property("opened").toBool());
        QQuickItem *field = m_rig->find("noteField");
        // Opening must not cut the text: the 2500-letter note has to arrive in the field with
        // nothing missing.
        QCOMPARE(field->property("text").toString(), text);

        // The key events go to whatever has the focus, so the caret is set and the keys are sent
        // only once the field has it.
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("cursorPosition", caret);
        QTest::keyClick(window, Qt::Key_X);
        // The refused key must change neither the text nor the caret. A field that inserted the
        // letter and then cut the end would keep its length but lose the last letter.
        QCOMPARE(field->property("text").toString(), text);
        QCOMPARE(field->property("cursorPosition").toInt(), caret);

        // One letter out, then the key again: it fits only when the note was at the limit.
        const bool back = caret > 0;
        // Backspace takes the letter before the caret. At position 0 there is none, so that row
        // uses Delete, which takes the letter after it.
        QTest::keyClick(window, back ? Qt::Key_Backspace : Qt::Key_Delete);
        QString expected = text;
        expected.remove(back ? caret - 1 : caret, 1);
        QCOMPARE(field->property("text").toString(), expected);
        QTest::keyClick(window, Qt::Key_X);
        // With 2000 letters and the caret at 1000, Backspace takes out index 999 and leaves 1999,
        // so the x fits and goes in at 999. With 2500 letters, 2499 remain, still above 2000, and
        // the x is refused.
        if (length == 2000)
            expected.insert(back ? caret - 1 : caret, u'x');
        QCOMPARE(field->property("text").toString(), expected);

        click(m_rig->find("saveNote"));
        QTRY_VERIFY(!editor->property("opened").toBool());
        // The longer note is stored with its 2499 letters: saving does not cut it down to the
        // limit either.
        QCOMPARE(m_rig->services().store().note(QStringLiteral("long"))->text, expected);
    }

    // A transaction from the service with an amount the field could not take, edited in its note only: the
    // amount opens whole with its sign, takes no typed digit, and is stored as it was.
    void serviceAmountEditedInItsNoteOnly_data()
    {
        // The values need a 64-bit column. One is negative and the other has 17 digits, against
        // the 15 that the field takes when typed into.
        QTest::addColumn<qint64>("amount");
        QTest::newRow("minus nine quintillion") << qint64(-9'000'000'000'000'000'000);
        QTest::newRow("seventeen digits") << qint64(12'345'678'901'234'567);
    }
    void serviceAmountEditedInItsNoteOnly()
    {
        QFETCH(qint64, amount);
        MoneyTransaction record;
        record.id = QStringLiteral("big");
        record.kind = MoneyKind::withdraw;
        record.amount = amount;
        record.note = QStringLiteral("از سرویس");
        record.date = QStringLiteral("2025-10-14");
        record.writtenAt = QDateTime(kToday, QTime(8, 0));
        // Written straight to the store, as the sheet could not have produced either amount.
        m_rig->services().store().saveTransaction(record, false);
        QQuickWindow *window = m_rig->show(R"(MoneyScreen { objectName: "screen"; anchors.fill: parent })", 800, 900);
        QVERIFY(window);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = m_rig->find("transaction_big")));
        QVERIFY(QMetaObject::invokeMethod(row, "tapped"));
        QObject *sheet = m_rig->find("screen")->property("sheet").value<QObject *>();
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *amountField = m_rig->find("amountField");
        // The expected text is made from the number itself, with its minus sign, although a sign
        // typed into the field would be dropped.
        const QString shown = toPersianDigits(QString::number(amount));
        QCOMPARE(amountField->property("text").toString(), shown);

        amountField->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_End);
        // Typed at the very end, where a digit would simply lengthen the number; the field has to
        // stay as it was.
        QTest::keyClick(window, Qt::Key_5);
        QCOMPARE(amountField->property("text").toString(), shown);

        // Moves the focus to the note and appends a blank and "ok" at its end. The keys carry no
        // Shift, so the letters are lower case.
        m_rig->find("moneyNoteField")->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_End);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_O, Qt::Key_K})
            QTest::keyClick(window, key);
        QQuickItem *save = m_rig->find("saveTransaction");
        // Save stays on despite an amount the field would not accept, because the amount has not
        // been touched.
        QVERIFY(save->isEnabled());
        click(save);
        QTRY_VERIFY(!sheet->property("opened").toBool());
        // Starts as a copy of the stored record and changes just the note, so an amount rounded,
        // cut or stripped of its sign would show in the comparison.
        MoneyTransaction expected = record;
        expected.note = QStringLiteral("از سرویس ok");
        QCOMPARE(*m_rig->services().store().transaction(QStringLiteral("big")), expected);
    }

    // A money or book sheet left open while a sync brings a change of the same record: saved afterwards, the
    // user's field and the sync's other field both stay; when both changed the same field, the user's value wins.
    void sheetSavedOverASync_data()
    {
        // Two flags give four cases: which sheet is open, and whether the sync changes the field
        // the user is editing or another one.
        QTest::addColumn<bool>("book");
        QTest::addColumn<bool>("sameField");
        QTest::newRow("money, another field") << false << false;
        QTest::newRow("money, the same field") << false << true;
        QTest::newRow("book, another field") << true << false;
        QTest::newRow("book, the same field") << true << true;
    }
    void sheetSavedOverASync()
    {
        QFETCH(bool, book);
        QFETCH(bool, sameField);
        LocalStore &store = m_rig->services().store();
        const QDateTime written(kToday, QTime(8, 0));
        MoneyTransaction record{.id = QStringLiteral("m1"), .kind = MoneyKind::withdraw, .amount = 5000,
                                .note = QStringLiteral("نان"), .date = QStringLiteral("2025-10-15"), .writtenAt = written};
        Book shelf{.id = QStringLiteral("b1"), .title = QStringLiteral("ملت عشق"), .author = QStringLiteral("شافاک"),
                   .totalPages = 300, .currentPage = 10, .writtenAt = written};
        // Both records are stored in every case, though one screen is shown, because the sync
        // answer carries both and both are checked after it.
        store.saveTransaction(record, false);
        store.saveBook(shelf, false);
        QVERIFY(m_rig->show(book ? R"(BooksScreen { objectName: "screen"; anchors.fill: parent })"
                                 : R"(MoneyScreen { objectName: "screen"; anchors.fill: parent })",
                            800, 900));
        QObject *sheet = m_rig->find("screen")->property(book ? "bookSheet" : "sheet").value<QObject *>();
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = m_rig->find(book ? "book_b1" : "transaction_m1")));
        // A tap on a book opens its page sheet, so the book sheet is reached through the edit
        // choice; a money row opens its sheet on a tap.
        if (book)
            QVERIFY(QMetaObject::invokeMethod(item, "chosen", Q_ARG(QString, QStringLiteral("edit"))));
        else
            QVERIFY(QMetaObject::invokeMethod(item, "tapped"));
        QTRY_VERIFY(sheet->property("opened").toBool());

        // The user's change, then the sync's, while the sheet is open.
        const QString mine = book ? QStringLiteral("ملت عشق، جلد دوم") : QStringLiteral("نان و پنیر");
        // The change stays in the open sheet; nothing is saved until after the sync.
        m_rig->find(book ? "bookTitleField" : "moneyNoteField")->setProperty("text", mine);
        // What the service sends starts as a copy of what is stored, and exactly one field of one
        // record then differs. For money with another field, the amount goes from 5000 to 7000 and
        // the note stays.
        MoneyTransaction syncedRecord = record;
        Book syncedBook = shelf;
        if (book && sameField)
            syncedBook.title = QStringLiteral("عنوان دیگر");
        else if (book)
            syncedBook.author = QStringLiteral("الیف شافاک");
        else if (sameField)
            syncedRecord.note = QStringLiteral("شیر");
        else
            syncedRecord.amount = 7000;
        // The service's answer in full: empty lists for the kinds not under test, with the
        // transactions and books added below.
        Json answer = parseJson(R"({"tasks":[],"categories":[],"notes":[],"serverTime":"2025-10-15T07:00:00.000Z"})");
        answer["transactions"] = Json::array({syncedRecord.toJson()});
        answer["books"] = Json::array({syncedBook.toJson()});
        m_rig->setSyncAnswer(QByteArray::fromStdString(answer.dump()));
        QVERIFY(test::waitFor(m_rig->planner().sync()));
        // The sync has reached the store while the sheet is still open, so the save that follows
        // runs against a newer record than the one the sheet was opened on.
        QCOMPARE(*store.transaction(QStringLiteral("m1")), syncedRecord);
        QCOMPARE(*store.book(QStringLiteral("b1")), syncedBook);

        click(m_rig->find(book ? "saveBook" : "saveTransaction"));
        QTRY_VERIFY(!sheet->property("opened").toBool());
        if (book) {
            // The expected book is the synced one with the user's title on top: the new author
            // stays in one case, and the other title from the sync gives way in the second.
            syncedBook.title = mine;
            QCOMPARE(*store.book(QStringLiteral("b1")), syncedBook);
        } else {
            // The same for money. Had the sheet written back everything it was opened with, the
            // amount would be 5000 again and not 7000.
            syncedRecord.note = mine;
            QCOMPARE(*store.transaction(QStringLiteral("m1")), syncedRecord);
        }
    }

    // Set VORELA_SCREENSHOT_DIR to keep pictures of the three tabs and their sheets in both palettes.
    // A save and a sync change one row and reload the rest: the list stays where the user scrolled it.
    void listsKeepTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("screen");
        QTest::addColumn<QString>("list");
        QTest::newRow("notes") << QByteArray("NotesScreen") << QStringLiteral("noteList");
        QTest::newRow("money") << QByteArray("MoneyScreen") << QStringLiteral("moneyList");
        QTest::newRow("books") << QByteArray("BooksScreen") << QStringLiteral("booksList");
    }
    void listsKeepTheirPlace()
    {
        QFETCH(QByteArray, screen);
        QFETCH(QString, list);
        Services &services = m_rig->services();
        // Fills all three journals whichever screen is tested. The money dates run through 1 to 14
        // October and start over, so i = 13 is the 14th and i = 14 the 1st again; the books are at
        // pages 0 to 29 of 300, none of them finished.
        for (int i = 0; i < 30; ++i) {
            const QString text = QStringLiteral("یادداشت شماره ") + QString::number(i);
            services.notes().add("2025-10-15", NoteKind::note, text);
            services.money().add({MoneyKind::deposit, 1000 + i, text, QDate(2025, 10, 1 + i % 14).toString(Qt::ISODate)});
            services.books().add({text, QStringLiteral("نویسنده"), 300, i});
        }
        QVERIFY(m_rig->show(screen + R"( { objectName: "screen"; anchors.fill: parent })", 800, 600));
        QQuickItem *view = nullptr;
        // Waits until the content is more than twice as high as the view, so that there is
        // something to scroll past.
        QTRY_VERIFY((view = m_rig->find(list)) && view->property("contentHeight").toReal() > 2 * view->height());
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 1 /* ListView.Beginning */));
        const qreal scrolled = view->property("contentY").toReal();
        // Makes sure the list really moved. At the top, the comparisons below would pass even if a
        // reload threw the list back there.
        QVERIFY(scrolled > 100);

        // A save of a row further down, then a sync that reloads every journal.
        if (list == u"noteList")
            QCOMPARE(services.notes().edit(services.notes().state().notes.back().id, QStringLiteral("ویرایش شد")),
                     JournalController::Outcome::Saved);
        else if (list == u"moneyList")
            services.money().add({MoneyKind::withdraw, 5, QStringLiteral("خرج تازه"), "2025-10-01"});
        else
            services.books().add({QStringLiteral("کتاب تازه"), QString(), 100, 100});
        // Lets the list take in the change before its position is read. The new money record bears
        // the oldest date in the list, 1 October, and the new book is already finished at 100 of
        // 100, so both differ from the rows being looked at.
        QCoreApplication::processEvents();
        QCOMPARE(view->property("contentY").toReal(), scrolled);
        // The second half: a full sync, after which the position must still be the one noted
        // before the save.
        QVERIFY(test::waitFor(m_rig->planner().sync()));
        QCoreApplication::processEvents();
        QCOMPARE(view->property("contentY").toReal(), scrolled);
    }

    // Takes seven pictures per palette and compares nothing but that they could be saved. Without
    // the directory it reports itself as skipped.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
        seedJournals();
        // One picture: the screen type to show, the start of the file name, and what to open on
        // the screen first, or null to take it as it is.
        struct Shot
        {
            QByteArray qml;
            QString name;
            std::function<void(QQuickItem *)> open;
        };
        const std::vector<Shot> shots{
            {"NotesScreen", "notes", nullptr},
            {"NotesScreen", "note-editor", [](QQuickItem *s) {
                 QObject *editor = s->property("editor").value<QObject *>();
                 QMetaObject::invokeMethod(editor, "openEdit", Q_ARG(QVariant, QString()), Q_ARG(QVariant, 0),
                                           Q_ARG(QVariant, QStringLiteral("امروز بالاخره کتاب را شروع کردم.")));
                 // This test saves nothing, so the id does not have to belong to a stored note.
                 editor->setProperty("noteId", QStringLiteral("picture"));
             }},
            {"MoneyScreen", "money", nullptr},
            {"MoneyScreen", "transaction-sheet", [](QQuickItem *s) {
                 QMetaObject::invokeMethod(s->property("sheet").value<QObject *>(), "openNew", Q_ARG(QVariant, "withdraw"));
             }},
            {"BooksScreen", "books", nullptr},
            {"BooksScreen", "book-sheet", [](QQuickItem *s) {
                 QMetaObject::invokeMethod(s->property("bookSheet").value<QObject *>(), "openNew");
             }},
            {"BooksScreen", "page-sheet", [this](QQuickItem *s) {
                 // Needs a book in progress; the seeded journals have two of them. The id is read
                 // when the picture is taken, after the seeding.
                 QMetaObject::invokeMethod(s->property("pageSheet").value<QObject *>(), "openFor",
                                           Q_ARG(QVariant, m_rig->services().books().state().reading().front().id));
             }},
        };
        for (const bool light : {false, true}) {
            // The palette is shared by the whole process and not held by the rig, so it is set
            // back to dark after the loop.
            AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
            for (const Shot &shot : shots) {
                // The screen is shown afresh for each picture, so a sheet opened for one does not
                // appear in the next.
                QVERIFY(m_rig->show(shot.qml + R"( { objectName: "screen"; anchors.fill: parent })", 900, 860));
                if (shot.open)
                    shot.open(m_rig->find("screen"));
                // A fixed pause, since sheets slide in and the pictures without a sheet have no
                // `opened` to wait for.
                QTest::qWait(500);
                QVERIFY(m_rig->grab(dir + "/" + shot.name + (light ? "-light.png" : "-dark.png")));
            }
        }
        AppColors::instance().setPalette(AppPalette::dark());
    }

private:
    // Fills the three journals through the controllers, so the entries are made the way the
    // application makes them. Call it before showing a screen that needs cards at once.
    void seedJournals()
    {
        Services &services = m_rig->services();
        ManualClock &clock = m_rig->clock();
        NotesController &notes = services.notes();
        // The clock is moved before the entries that should carry the new time, and forward only,
        // from 7:05 to 10:25, so the entries do not all share one moment.
        clock.set(QDateTime(kToday, QTime(7, 5)));
        notes.add("2025-10-15", NoteKind::note, QStringLiteral("صبح زود بیدار شدم و نیم ساعت پیاده\u200cروی کردم؛ حالم خیلی بهتر بود."));
        clock.set(QDateTime(kToday, QTime(9, 40)));
        notes.add("2025-10-15", NoteKind::note, QStringLiteral("ایده: برای آخر هفته فهرست خرید را از امشب بنویسم."));
        notes.add("2025-10-15", NoteKind::mistake, QStringLiteral("جواب پیام مهم را دیر دادم؛ دفعه\u200cی بعد همان لحظه جواب می\u200cدهم."));
        MoneyController &money = services.money();
        money.add({MoneyKind::deposit, 12000000, QStringLiteral("حقوق مهر"), "2025-10-12"});
        money.add({MoneyKind::withdraw, 850000, QStringLiteral("خرید کتاب و دفتر"), "2025-10-13"});
        // The rent takes the balance below zero: 12000000 less 850000, 14500000 and the 95000
        // below is −3445000, so the pictures show a negative balance.
        money.add({MoneyKind::withdraw, 14500000, QStringLiteral("اجاره خانه"), "2025-10-15"});
        clock.set(QDateTime(kToday, QTime(10, 20)));
        // An entry without a note, so that the row without a text is in the pictures too.
        money.add({MoneyKind::withdraw, 95000, QString(), "2025-10-15"});
        BooksController &books = services.books();
        books.add({QStringLiteral("ملت عشق"), QStringLiteral("الیف شافاک"), 512, 180});
        // Finished at 420 of 420, while the other two are in progress, so the books screen has
        // both sorts to show.
        books.add({QStringLiteral("صد سال تنهایی"), QStringLiteral("گابریل گارسیا مارکز"), 420, 420});
        clock.set(QDateTime(kToday, QTime(10, 25)));
        books.add({QStringLiteral("عادت\u200cهای اتمی"), QStringLiteral("جیمز کلیر"), 320, 96});
    }

    // Popups (dialogs, sheets) are no items of the scene: they are found among the screen's objects.
    QObject *popup(const char *name) const
    {
        // Searches at any depth below the item named "screen", so a screen must have been shown
        // under that name. A popup not found comes back as null.
        return m_rig->find("screen")->findChild<QObject *>(QString::fromLatin1(name));
    }

    // Empty between tests: init makes it, cleanup resets it. It outlives a single show(), as the
    // pictures are taken by showing several screens on the same rig.
    std::unique_ptr<ScreenRig> m_rig;
};

// Supplies main with the application object the windows need. The class is declared in this source
// file, so the generated moc code has to be included below it.
QTEST_MAIN(TestJournalScreens)
#include "tst_journal_screens.moc"
