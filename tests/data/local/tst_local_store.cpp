/*
 * Exercises a local store that keeps its data in a folder of boxes, one .vbox file and one .lock
 * file for each. A store is built on a folder, opened with init() and then used; operations before
 * that are refused. Saving a record normally also puts its id on a dirty list kept in the meta
 * box, so records and lists have to stay in step through failures, damage and clearing. Tests work
 * in their own temporary folder, and some close the store by leaving an inner scope and open a
 * second one to see what reached the disk.
 */
#include "data/local/local_store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using vorela::Json;
using vorela::LocalStore;
using vorela::RecordBox;
using vorela::StoreError;

class TestLocalStore : public QObject
{
    Q_OBJECT

private slots:
    void opensSixBoxesWithLocks()
    {
        QTemporaryDir dir;
        // Documents does not exist in a fresh temporary folder, so the store has to create it. The
        // path also ends in a slash, which must not upset the file names built from folder().
        LocalStore store(dir.path() + QStringLiteral("/Documents/"));
        store.init();
        for (const char *name : LocalStore::boxNames) {
            QVERIFY(QFile::exists(store.folder() + QStringLiteral("/%1.vbox").arg(QLatin1String(name))));
            QVERIFY(QFile::exists(store.folder() + QStringLiteral("/%1.lock").arg(QLatin1String(name))));
        }
        // A store that is already open refuses a second init().
        QVERIFY_THROWS_EXCEPTION(StoreError, store.init());
    }

    void operationsBeforeInitFail()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.get(QStringLiteral("theme_choice")));
        QVERIFY_THROWS_EXCEPTION(StoreError, store.saveRecord(RecordBox::Tasks, QStringLiteral("t"), Json::object()));
    }

    void aBoxThatFailsNamesItself()
    {
        QTemporaryDir dir;
        QFile notes(dir.filePath(QStringLiteral("notes.vbox")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // A missing file would just be created as a new box. A file that exists with 32 zero bytes
        // is not accepted as one, and this makes init() fail part way through.
        notes.write(QByteArray(32, '\0'));
        notes.close();
        LocalStore store(dir.path());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.init());
        QCOMPARE(store.failedBox(), QStringLiteral("notes"));
        QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("tasks.lock"))), "boxes opened before the failure are released");
    }

    // Setting null removes the key, and get() then answers with a null value instead of throwing.
    // Removing a key that is already gone must not write anything, which the unchanged file size
    // shows.
    void setNullDeletesAndWritesNothingTwice()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        store.set(QStringLiteral("theme_choice"), "light");
        QCOMPARE(store.getString(QStringLiteral("theme_choice")), std::optional<QString>(QStringLiteral("light")));
        store.set(QStringLiteral("theme_choice"), nullptr);
        QVERIFY(store.get(QStringLiteral("theme_choice")).is_null());
        const qint64 size = store.meta().fileSize();
        store.set(QStringLiteral("theme_choice"), nullptr);
        QCOMPARE(store.meta().fileSize(), size);
        store.set(QStringLiteral("welcome_done"), true);
        // A value of another type is an error and is not turned into text; the failed read leaves
        // the value usable through getBool.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.getString(QStringLiteral("welcome_done")));
        QCOMPARE(store.getBool(QStringLiteral("welcome_done")), std::optional<bool>(true));
    }

    void dirtyLists()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        const QString key = QStringLiteral("dirty_tasks");
        store.saveRecord(RecordBox::Tasks, QStringLiteral("b"), Json{{"id", "b"}});
        store.saveRecord(RecordBox::Tasks, QStringLiteral("a"), Json{{"id", "a"}});
        store.saveRecord(RecordBox::Tasks, QStringLiteral("b"), Json{{"id", "b"}, {"title", "x"}});
        // Ids stand in the order of their first mark. Saving b a second time neither adds it again
        // nor moves it behind a.
        QCOMPARE(store.dirtyIds(key), (QStringList{"b", "a"}));
        // The last argument false saves without marking: c does not join the list, and a, marked
        // earlier, is not taken off it.
        store.saveRecord(RecordBox::Tasks, QStringLiteral("c"), Json{{"id", "c"}}, false);
        store.saveRecord(RecordBox::Tasks, QStringLiteral("a"), Json{{"id", "a"}}, false);
        QCOMPARE(store.dirtyIds(key), (QStringList{"b", "a"}));
        store.clearDirty(key, {QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(store.dirtyIds(key).isEmpty());
        // Clearing the last ids leaves an empty list stored under the key; the key itself is not
        // deleted.
        QVERIFY(store.meta().contains(key));
        QCOMPARE(*store.record(RecordBox::Tasks, QStringLiteral("b")), (Json{{"id", "b"}, {"title", "x"}}));
        store.markEverythingDirty();
        // The records were first saved as b, a, c but are listed as a, b, c, so this list follows
        // the keys and not the time of saving. It includes c, which had not been marked before.
        QCOMPARE(store.dirtyIds(key), (QStringList{"a", "b", "c"}));
    }

    // Another process changes bytes of a stored record and of the dirty list in place (lengths and CRCs kept).
    // The record reads as not there (never as another value) and the dirty list as naming every record of its
    // box, so no unsent change is left behind when the next mark stores the list again.
    void recordsChangedBehindTheStore()
    {
        QTemporaryDir dir;
        {
            // The inner scope closes this store, so the next one takes its locks and reads both
            // records and the dirty list from disk.
            LocalStore store(dir.path());
            store.init();
            store.saveRecord(RecordBox::Notes, QStringLiteral("n1"), Json{{"text", "hello"}});
            store.saveRecord(RecordBox::Notes, QStringLiteral("n2"), Json{{"text", "other"}}, false);
        }
        LocalStore store(dir.path());
        store.init();
        // Overwrites one byte at the first place where the text occurs, while the second store has
        // the box open. conv=notrunc matters: without it dd would cut the file off at the seek
        // position.
        auto flip = [&](const char *file, const QByteArray &from, char to) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const qsizetype at = f.readAll().indexOf(from);
            QVERIFY(at > 0);
            QCOMPARE(QProcess::execute(QStringLiteral("sh"),
                                       {QStringLiteral("-c"),
                                        QStringLiteral("printf %1 | dd of='%2' bs=1 seek=%3 conv=notrunc status=none")
                                            .arg(QLatin1Char(to)).arg(path).arg(at)}),
                     0);
        };
        // hello becomes jello, a perfectly readable text, so just the checksum can tell that the
        // record was changed.
        flip("notes.vbox", "hello", 'j');
        // n1 becomes x1 in the stored dirty list. Taken at its word, the list would name a record
        // that does not exist and lose n1.
        flip("meta.vbox", "n1", 'x');
        QVERIFY(!store.record(RecordBox::Notes, QStringLiteral("n1")));
        // Lets a caller tell a damaged record from one that was never saved, since record() gives
        // nothing in both cases.
        QVERIFY(store.recordUnreadable(RecordBox::Notes, QStringLiteral("n1")));
        QCOMPARE(*store.record(RecordBox::Notes, QStringLiteral("n2")), Json({{"text", "other"}}));
        const QStringList every{QStringLiteral("n1"), QStringLiteral("n2")};
        // n2 was saved without a mark and is listed all the same: with an unreadable list, sending
        // too much is preferred to losing a change.
        QCOMPARE(store.dirtyIds(QStringLiteral("dirty_notes")), every);
        store.saveRecord(RecordBox::Notes, QStringLiteral("n3"), Json{{"text", "new"}});
        // The new mark is added to the full replacement list. Had the damaged list counted as
        // empty, n3 would now stand alone.
        QCOMPARE(store.dirtyIds(QStringLiteral("dirty_notes")), every + QStringList{QStringLiteral("n3")});
    }

    // The value is a plain empty object, so it is the key of 300 characters that is refused. A
    // dirty mark left behind would name a record that was not stored.
    void failedRecordWriteLeavesDirtyListAlone()
    {
        QTemporaryDir dir;
        LocalStore store(dir.path());
        store.init();
        QVERIFY_THROWS_EXCEPTION(StoreError, store.saveRecord(RecordBox::Notes, QString(300, QLatin1Char('x')), Json::object()));
        QVERIFY(!store.meta().contains(QStringLiteral("dirty_notes")));
    }

    void clearAllKeepsOnlyTheTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light kept") << "light";
        QTest::newRow("none") << QString();
    }
    void clearAllKeepsOnlyTheTheme()
    {
        QFETCH(QString, theme);
        QTemporaryDir dir;
        {
            LocalStore store(dir.path());
            store.init();
            if (!theme.isEmpty())
                store.set(QStringLiteral("theme_choice"), theme.toStdString());
            store.set(QStringLiteral("welcome_done"), true);
            store.saveRecord(RecordBox::Books, QStringLiteral("k"), Json{{"id", "k"}});
            const quint64 before = store.generation();
            store.clearAll();
            QCOMPARE(store.generation(), before + 1); // answers still in flight are dropped against it
        }
        // Opening the folder again shows that the clearing reached the files and not just the
        // memory of the first store.
        LocalStore store(dir.path());
        store.init();
        QCOMPARE(store.boxFor(RecordBox::Books).size(), 0);
        // The full key list is compared, so welcome_done and the dirty list made by saving the
        // book must be gone too.
        QCOMPARE(store.meta().keys(), theme.isEmpty() ? QStringList() : QStringList{QStringLiteral("theme_choice")});
        if (!theme.isEmpty())
            QCOMPARE(*store.getString(QStringLiteral("theme_choice")), theme);
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
