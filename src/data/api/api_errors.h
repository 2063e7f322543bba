#pragma once

#include "core/errors.h"
#include "data/api/http_response.h"

#include <optional>

namespace vorela {

// The failure of every API operation, made by ApiClient::toApiException. `message()` is Persian and is shown to the
// user unchanged; the rest is what the service said, when it said it.
class ApiException : public Error
{
public:
    explicit ApiException(const QString &message, std::optional<int> statusCode = std::nullopt,
                          std::optional<QString> code = std::nullopt, std::optional<int> waitSeconds = std::nullopt)
        : Error(message), m_statusCode(statusCode), m_code(std::move(code)), m_waitSeconds(waitSeconds)
    {
    }

    std::optional<int> statusCode() const { return m_statusCode; }
    const std::optional<QString> &code() const { return m_code; }
    std::optional<int> waitSeconds() const { return m_waitSeconds; }

private:
    std::optional<int> m_statusCode;
    std::optional<QString> m_code;
    std::optional<int> m_waitSeconds;
};

// The HTTP layer's own failure, before it is mapped to an ApiException. The catalog fetch, the downloads and a
// stream that breaks off pass it on as it is. Its message is a developer-facing English sentence.
class TransportError : public Error
{
public:
    enum class Kind {
        Status,         // an answer outside 200..299 (and not one the caller accepts); `response()` holds it
        NoConnection,   // refused, no route, unknown host, network down
        ConnectTimeout, // the connection was not made in time
        ReceiveTimeout, // no data for longer than the receive time-out
        Cancelled,      // cancelled by the caller
        TooLarge,       // the answer (or one streamed line) passed its size limit
        BadBody,        // a success whose body is not JSON, or an answer without what the caller needs
        Other,          // certificate refused, redirect refused, connection closed early, file system, ...
    };

    TransportError(Kind kind, const QString &detail, std::optional<HttpResponse> response = std::nullopt)
        : Error(detail), m_kind(kind), m_response(std::move(response))
    {
    }

    Kind kind() const { return m_kind; }
    // The answer, when one arrived (its status is then known even for a time-out or an oversized body).
    const std::optional<HttpResponse> &response() const { return m_response; }
    std::optional<int> status() const
    {
        return m_response ? std::optional<int>(m_response->status) : std::nullopt;
    }

private:
    Kind m_kind;
    std::optional<HttpResponse> m_response;
};

} // namespace vorela
