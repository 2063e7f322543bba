#pragma once

// The profile form's state and rules: the fields as the session's profile had them when the form opened, the
// checks run when the user saves, and the save itself (name, birth date or age, education) through the session.
// Also the Jalali pieces of the birth-date input.

#include "core/json.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

struct UserProfile;

class ProfileForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialName READ initialName CONSTANT)
    Q_PROPERTY(QString initialAge READ initialAge CONSTANT)
    Q_PROPERTY(bool initialUseAge READ initialUseAge CONSTANT)
    Q_PROPERTY(QString initialBirthDate READ initialBirthDate CONSTANT)
    Q_PROPERTY(QString initialEducation READ initialEducation CONSTANT)
    Q_PROPERTY(QVariantList educationLevels READ educationLevels CONSTANT)
    Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr int kNameMin = 2;
    static constexpr int kNameMax = 100;
    static constexpr int kAgeMin = 5;
    static constexpr int kAgeMax = 120;

    using UpdateProfile = std::function<QFuture<void>(const Json &fields)>;

    // For QML: the session's profile and its updateProfile.
    explicit ProfileForm(QObject *parent = nullptr);
    ProfileForm(const std::optional<UserProfile> &profile, UpdateProfile update, QObject *parent = nullptr);
    ~ProfileForm() override;

    QString initialName() const { return m_initialName; }
    QString initialAge() const { return m_initialAge; }
    bool initialUseAge() const { return m_initialUseAge; }
    QString initialBirthDate() const { return m_initialBirthDate; }
    QString initialEducation() const { return m_initialEducation; }
    QVariantList educationLevels() const;
    QStringList monthNames() const;
    bool saving() const { return m_saving; }

    // The field checks: the message to show under the field, or "" when it passes.
    Q_INVOKABLE static QString nameError(const QString &name);
    Q_INVOKABLE static QString ageError(const QString &age);
    // The age as typed (any digits, surrounding spaces) as a number, when it is one.
    static std::optional<int> parseAge(const QString &age);
    // The map sent to the service: exactly "name", "birthDate", "age", "education", in this order, nulls
    // included.
    static Json fieldsFor(const QString &name, bool useAge, const QString &age, const QString &birthDate,
                          const QString &education);

    // Checks and saves. Answers {"ok": false, "nameError", "ageError"} when a field fails (nothing is sent), and
    // {"ok": true} when the save was started or nothing was to be done (a missing birth date is told with a
    // message; a save already running ignores the call). `saved` follows a save the service accepted.
    Q_INVOKABLE QVariantMap save(const QString &name, bool useAge, const QString &age, const QString &birthDate,
                                 const QString &education);

signals:
    void savingChanged();
    void saved();

private:
    void setSaving(bool saving);

    UpdateProfile m_update;
    QString m_initialName;
    QString m_initialAge;
    bool m_initialUseAge = false;
    QString m_initialBirthDate;
    QString m_initialEducation;
    bool m_saving = false;
};

} // namespace vorela
