// The profile form: the checks, the map that is sent, the missing birth date, the form's starting values and
// one save at a time.
#include "state/onboarding/profile_form.h"

#include "core/messages.h"
#include "data/api/api_errors.h"
#include "data/models/user_profile.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace vorela;

namespace {

// Checks the profile form without a server: Recorder stands in for the update call, keeps the
// fields it was given and hands back a future that the test finishes or fails by hand. The name
// and age checks are called directly, while the other tests build a form, call save() and compare
// its returned map, the recorded JSON and the emitted signals. The lambda from make() captures the
// Recorder, so the Recorder must outlive the form; the tests declare it first.
struct Recorder
{
    QList<Json> sent;
    std::shared_ptr<QPromise<void>> pending;
    ProfileForm::UpdateProfile make()
    {
        return [this](const Json &fields) {
            sent.append(fields);
            // A fresh promise for each call, since a finished one cannot be used again; pending
            // therefore belongs to the latest save.
            pending = std::make_shared<QPromise<void>>();
            // Started but not finished, so the form stays in its saving state until the test calls
            // finish().
            pending->start();
            return pending->future();
        };
    }
};

// Delivers the queued continuations of a finished future. The second pass catches events that the
// first pass posted.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestProfileForm : public QObject
{
    Q_OBJECT
private slots:
    void nameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QString tooShort = QString::fromUtf8("نام باید حداقل ۲ حرف باشد");
        // Five characters long but one letter once trimmed, so the length must be taken after
        // trimming.
        QTest::newRow("one letter between spaces") << QString::fromUtf8("  س  ") << tooShort;
        QTest::newRow("empty") << "" << tooShort;
        QTest::newRow("two letters") << QString::fromUtf8("سا") << "";
        // The upper limit is inclusive: 100 passes and 101 is the first length refused.
        QTest::newRow("100 characters") << QString(100, QChar(0x0645)) << "";
        QTest::newRow("101 characters") << QString(101, QChar(0x0645)) << QString::fromUtf8("نام حداکثر ۱۰۰ حرف است");
    }
    void nameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QCOMPARE(ProfileForm::nameError(name), error);
    }

    void ageCheck_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("error");
        const QString notNumber = QString::fromUtf8("سنت را به عدد بنویس");
        const QString range = QString::fromUtf8("سن باید بین ۵ تا ۱۲۰ باشد");
        // Persian and Arabic-Indic digits look alike but have different code points; both rows
        // must be read as 45.
        QTest::newRow("Persian digits") << QString::fromUtf8("۴۵") << "";
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٤٥") << "";
        QTest::newRow("spaces around") << " 45 " << "";
        QTest::newRow("4") << "4" << range;
        QTest::newRow("121") << "121" << range;
        QTest::newRow("5") << "5" << "";
        QTest::newRow("120") << "120" << "";
        QTest::newRow("empty") << "" << notNumber;
        QTest::newRow("letters") << "abc" << notNumber;
        // QString::toInt() would accept "+45", so the check has to be stricter than a plain
        // conversion. Spaces are dropped at the ends, not inside.
        QTest::newRow("sign") << "+45" << notNumber;
        QTest::newRow("space inside") << "4 5" << notNumber;
    }
    void ageCheck()
    {
        QFETCH(QString, age);
        QFETCH(QString, error);
        QCOMPARE(ProfileForm::ageError(age), error);
    }

    // Exactly four keys in this order, with JSON nulls for what is not given.
    void sentFields_data()
    {
        QTest::addColumn<bool>("useAge");
        QTest::addColumn<QString>("education");
        QTest::addColumn<QString>("expected");
        // A birth date is passed here too, yet null is sent for it: useAge decides which of the
        // two goes out, and the other is dropped even when filled in. The empty education also
        // becomes null.
        QTest::newRow("age only") << true << ""
                                  << R"({"name":"سارا","birthDate":null,"age":45,"education":null})";
        QTest::newRow("birth date") << false << "master"
                                    << R"({"name":"سارا","birthDate":"2001-03-21","age":null,"education":"master"})";
    }
    void sentFields()
    {
        QFETCH(bool, useAge);
        QFETCH(QString, education);
        QFETCH(QString, expected);
        Recorder recorder;
        ProfileForm form(std::nullopt, recorder.make());
        // Raw input on purpose: the expected JSON has the name trimmed and the Persian digits
        // turned into the number 45.
        const QVariantMap result = form.save(QString::fromUtf8("  سارا "), useAge, QString::fromUtf8("۴۵"),
                                             "2001-03-21", education);
        // The promise is still unfinished, so "ok" says that the fields passed the checks, not
        // that the server took them.
        QVERIFY(result.value("ok").toBool());
        QCOMPARE(recorder.sent.size(), 1);
        // Comparing the dumped text rather than parsed values pins the key order and the unquoted
        // number as well.
        QCOMPARE(QString::fromStdString(recorder.sent[0].dump()), expected);
    }

    void failingFieldsSendNothing()
    {
        Recorder recorder;
        ProfileForm form(std::nullopt, recorder.make());
        // Both fields are wrong at once, and both errors must come back from the one call.
        const QVariantMap result = form.save("x", true, "4", QString(), QString());
        QVERIFY(!result.value("ok").toBool());
        QCOMPARE(result.value("nameError").toString(), QString::fromUtf8("نام باید حداقل ۲ حرف باشد"));
        QCOMPARE(result.value("ageError").toString(), QString::fromUtf8("سن باید بین ۵ تا ۱۲۰ باشد"));
        // With a birth date chosen the age is not checked, but a missing date stops the save with its message.
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        const QVariantMap noDate = form.save(QString::fromUtf8("سارا"), false, "abc", QString(), QString());
        // "ok" stays true because neither name nor age has an error; the missing date is told
        // through Messages instead, and nothing is sent.
        QVERIFY(noDate.value("ok").toBool());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(),
                 QString::fromUtf8("تاریخ تولدت را کامل انتخاب کن، یا گزینه «فقط سن» را بزن"));
        QVERIFY(recorder.sent.isEmpty());
    }

    void oneSaveAtATimeAndFailuresTold()
    {
        Recorder recorder;
        ProfileForm form(std::nullopt, recorder.make());
        QSignalSpy saved(&form, &ProfileForm::saved);
        QSignalSpy messages(&Messages::instance(), &Messages::messageRequested);
        form.save(QString::fromUtf8("سارا"), true, "30", QString(), QString());
        // Saving is set before save() returns, which is what lets the next call be turned away.
        QVERIFY(form.saving());
        form.save(QString::fromUtf8("سارا"), true, "30", QString(), QString()); // Enter again
        QCOMPARE(recorder.sent.size(), 1);
        // The exception's own text must reach the user unchanged. setException() alone does not
        // end the future; finish() does.
        recorder.pending->setException(std::make_exception_ptr(ApiException(QString::fromUtf8("نام معتبر نیست"), 400)));
        recorder.pending->finish();
        settle();
        QVERIFY(!form.saving());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(messages.takeLast().at(0).toString(), QString::fromUtf8("نام معتبر نیست"));

        // A failure must release the form: this save goes through and gets its own promise, which
        // then succeeds.
        form.save(QString::fromUtf8("سارا"), true, "30", QString(), QString());
        recorder.pending->finish();
        settle();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!form.saving());
    }

    void startingValues_data()
    {
        QTest::addColumn<std::optional<QString>>("birthDate");
        QTest::addColumn<std::optional<int>>("age");
        QTest::addColumn<bool>("useAge");
        // The age is preselected just when it is the one value known. With "2000-01-01" and 25 the
        // birth date wins, and with neither the form starts on the birth date.
        QTest::newRow("birth date and age") << std::optional<QString>("2000-01-01") << std::optional<int>(25) << false;
        QTest::newRow("age only") << std::optional<QString>() << std::optional<int>(25) << true;
        QTest::newRow("neither") << std::optional<QString>() << std::optional<int>() << false;
    }
    void startingValues()
    {
        QFETCH(std::optional<QString>, birthDate);
        QFETCH(std::optional<int>, age);
        QFETCH(bool, useAge);
        UserProfile profile;
        profile.name = QString::fromUtf8("مریم");
        profile.birthDate = birthDate;
        profile.age = age;
        profile.education = QStringLiteral("phd");
        // An empty update function will do, as this test never saves.
        ProfileForm form(profile, {});
        QCOMPARE(form.initialUseAge(), useAge);
        QCOMPARE(form.initialName(), QString::fromUtf8("مریم"));
        // The age is handed to the form as text: 25 becomes "25" and a missing age an empty
        // string.
        QCOMPARE(form.initialAge(), age ? QString::number(*age) : QString());
        QCOMPARE(form.initialEducation(), "phd");
        QCOMPARE(form.educationLevels().size(), 9);
        // The first level has an empty key, the value that save() sends as a null education.
        QCOMPARE(form.educationLevels().constFirst().toMap().value("key").toString(), QString());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestProfileForm)
#include "tst_profile_form.moc"
