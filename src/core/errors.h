#pragma once

#include <QString>
#include <stdexcept>

namespace vorela {

// Base of the program's own failures. The message is what a person may be shown (Persian where the user sees it)
// or, for developer-facing failures, a plain English sentence.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }
    // The failure in the words the user is shown, when it has its own; empty: message() decides (see
    // boundary::report).
    virtual QString userText() const { return {}; }

private:
    QString m_message;
};

// A record reader met a map it cannot turn into a record (missing key, wrong kind, unknown enum text).
class FormatError : public Error
{
public:
    using Error::Error;
};

} // namespace vorela
