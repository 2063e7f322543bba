/*
 * Prefills the profile form from a profile copied at construction, checks what was typed and sends
 * it through an injected update function. save() runs the checks, builds the fields with
 * fieldsFor() and keeps saving true until the returned future ends. Its answer tells only whether
 * the field checks passed; later failures are shown or reported separately, and saved is emitted
 * only after success.
 */
#include "state/onboarding/profile_form.h"

#include "core/messages.h"
#include "core/utf8_text.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/api/api_errors.h"
#include "data/models/user_profile.h"
#include "state/onboarding/profile_texts.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

#include <QDate>

namespace vorela {

namespace {

std::optional<UserProfile> sessionProfile()
{
    Services *services = Services::instance();
    return services ? services->session().profile() : std::nullopt;
}

ProfileForm::UpdateProfile sessionUpdate()
{
    // Services is looked up when a save happens, not when the form is built. If it is gone, the
    // caller gets a failed future and handles it like other failed saves.
    return [](const Json &fields) {
        Services *services = Services::instance();
        if (!services)
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(Error(QStringLiteral("no session"))));
        return services->session().updateProfile(fields);
    };
}

} // namespace

ProfileForm::ProfileForm(QObject *parent) : ProfileForm(sessionProfile(), sessionUpdate(), parent) {}

ProfileForm::ProfileForm(const std::optional<UserProfile> &profile, UpdateProfile update, QObject *parent)
    : QObject(parent), m_update(std::move(update))
{
    if (!profile)
        return;
    m_initialName = profile->name.value_or(QString());
    m_initialAge = profile->age ? QString::number(*profile->age) : QString();
    m_initialBirthDate = profile->birthDate.value_or(QString());
    // Age mode needs an age and no birth date. A profile with both opens on the birth date, and so
    // does one with neither.
    m_initialUseAge = !profile->birthDate && profile->age;
    m_initialEducation = profile->education.value_or(QString());
}

ProfileForm::~ProfileForm() = default;

QVariantList ProfileForm::educationLevels() const
{
    QVariantList levels;
    for (const auto &level : profiletexts::educationLevels) {
        // The level without a key becomes an empty string, which fieldsFor() turns back into null.
        levels.append(QVariantMap{{QStringLiteral("key"), level.key ? QString::fromLatin1(level.key) : QString()},
                                  {QStringLiteral("label"), utf8Text(level.label)}});
    }
    return levels;
}

QStringList ProfileForm::monthNames() const
{
    QStringList names;
    for (int month = 1; month <= 12; ++month)
        names << jalaliMonthName(month);
    return names;
}

QString ProfileForm::nameError(const QString &name)
{
    // Measured after trimming, in UTF-16 units: " a " has length 1 and is too short.
    const qsizetype length = name.trimmed().size();
    if (length < kNameMin)
        return utf8Text(profiletexts::nameTooShort);
    if (length > kNameMax)
        return utf8Text(profiletexts::nameTooLong);
    return {};
}

std::optional<int> ProfileForm::parseAge(const QString &age)
{
    // Persian digits become Latin first, so "۲۵" parses as 25.
    const QString latin = toLatinDigits(age.trimmed());
    if (latin.isEmpty())
        return std::nullopt;
    for (const QChar ch : latin) {
        // Decimal digits only: no sign, no space inside, no other numeral.
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = latin.toInt(&ok, 10);
    // Digits alone can still overflow an int: "99999999999" leaves ok false and is treated as not
    // a number.
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString ProfileForm::ageError(const QString &age)
{
    const std::optional<int> value = parseAge(age);
    if (!value)
        return utf8Text(profiletexts::ageNotNumber);
    // Both bounds are included: 5 and 120 pass, 4 and 121 do not.
    if (*value < kAgeMin || *value > kAgeMax)
        return utf8Text(profiletexts::ageOutOfRange);
    return {};
}

Json ProfileForm::fieldsFor(const QString &name, bool useAge, const QString &age, const QString &birthDate,
                            const QString &education)
{
    Json fields = Json::object();
    fields["name"] = name.trimmed().toStdString();
    // The chosen mode wins over leftover input: with useAge, age "30" and a date still filled in,
    // birthDate goes out as null and age as 30. In the other mode, age is null.
    if (useAge || birthDate.isEmpty())
        fields["birthDate"] = nullptr;
    else
        fields["birthDate"] = birthDate.toStdString();
    const std::optional<int> years = useAge ? parseAge(age) : std::nullopt;
    if (years)
        fields["age"] = *years;
    else
        fields["age"] = nullptr;
    if (education.isEmpty())
        fields["education"] = nullptr;
    else
        fields["education"] = education.toStdString();
    return fields;
}

void ProfileForm::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QVariantMap ProfileForm::save(const QString &name, bool useAge, const QString &age, const QString &birthDate,
                              const QString &education)
{
    const QString nameProblem = nameError(name);
    // A bad age left in the hidden mode must not block a save by birth date.
    const QString ageProblem = useAge ? ageError(age) : QString();
    if (!nameProblem.isEmpty() || !ageProblem.isEmpty()) {
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("nameError"), nameProblem},
                {QStringLiteral("ageError"), ageProblem}};
    }
    const QVariantMap passed{{QStringLiteral("ok"), true}};
    if (m_saving || !m_update)
        return passed;
    if (!useAge && !parseDateKey(birthDate)) {
        Messages::instance().showMessage(utf8Text(profiletexts::birthDateMissing));
        return passed;
    }
    // Set before the update starts, so a second save() meanwhile returns early. Each path from
    // here on has to clear it, or the form could never save again.
    setSaving(true);
    QFuture<void> update;
    // The update function may throw before it returns a future; the continuation below would never
    // see that.
    try {
        update = m_update(fieldsFor(name, useAge, age, birthDate, education));
    } catch (const std::exception &e) {
        boundary::report("ProfileForm.save", e);
        setSaving(false);
        return passed;
    }
    // Taking the future instead of its result makes this run after failures too. With this as
    // context it runs in the form's thread, and not at all once the form is destroyed.
    update.then(this, [this](QFuture<void> done) {
        try {
            // Already finished, so this does not block; it rethrows the exception stored in the
            // future.
            done.waitForFinished();
        } catch (const ApiException &e) {
            Messages::instance().showMessage(e.message());
            setSaving(false);
            return;
        } catch (const std::exception &e) {
            boundary::report("ProfileForm.save", e);
            setSaving(false);
            return;
        }
        // Cleared before saved is emitted, so a handler of saved finds the form idle.
        setSaving(false);
        // The first-run form is replaced by the gate once the profile is complete; the editing form closes.
        emit saved();
    });
    return passed;
}

} // namespace vorela

#include "moc_profile_form.cpp"
