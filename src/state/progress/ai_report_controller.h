#pragma once

// The AI report card's state: the report of the shown range (the saved one, or the one streaming in), when it
// was finished, whether a request runs and why the last one failed; the request itself; and the saved reports
// under `ai_reports` (at most 20, oldest first).
//
// The request belongs to the card: destroying the controller (the card left the screen, the shell went away at
// sign-out) cancels a running stream, so a late answer is neither shown nor saved. A finished answer is saved
// under the key it was asked for, even when the card shows another range by then, unless the store was cleared
// since the ask.

#include "core/json.h"

#include <QDateTime>
#include <QTimer>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

class AssistantStream;
class Clock;
class ContentRepository;
class LocalStore;
class ProgressViewModel;

class AiReportController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/progress/progress_view_model.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::ProgressViewModel *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString key READ key NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasTime READ hasTime NOTIFY stateChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // At most this many reports are kept.
    static constexpr int kMaxSaved = 20;
    // A report longer than this (UTF-16 units) is stopped and not saved.
    static constexpr int kMaxReportLength = 64 * 1024;

    struct Saved
    {
        QString text;
        std::optional<QDateTime> at;
    };

    // The registry's content repository, store and clock.
    explicit AiReportController(QObject *parent = nullptr);
    // All three must outlive the controller.
    AiReportController(ContentRepository &content, LocalStore &store, const Clock &clock, QObject *parent = nullptr);
    ~AiReportController() override;

    ProgressViewModel *view() const { return m_view; }
    void setView(ProgressViewModel *view);

    QString key() const { return m_key; }
    QString title() const;
    QString text() const { return m_text; }
    bool hasText() const { return !m_text.trimmed().isEmpty(); }
    QVariantList lines() const { return reportLines(m_text); }
    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    bool hasTime() const { return m_at.has_value(); }
    QString timeText() const;
    std::optional<QDateTime> at() const { return m_at; }
    QVariantMap texts() const;

    // Asks for the report of what the view shows; nothing while a request runs.
    Q_INVOKABLE void ask();

    // The saved entry of `key` in an `ai_reports` value: none when the value is not a map or the entry has no
    // text; the time only when it reads.
    static std::optional<Saved> savedReport(const Json &reports, const QString &key);
    // `reports` with `key` saved last (a renewed key moves to the newest place) and the oldest ones beyond 20
    // dropped. A value that is not a map starts afresh.
    static Json withReport(const Json &reports, const QString &key, const QString &text, const QDateTime &at);
    // The report text laid out: each line {kind: "gap", "heading" or "body", text}, texts with Persian digits.
    static QVariantList reportLines(const QString &text);

signals:
    void viewChanged();
    void stateChanged();

private:
    void followKey();
    void loadSaved();
    void endRequest();

    ContentRepository *m_content = nullptr;
    LocalStore *m_store = nullptr;
    const Clock &m_clock;
    QPointer<ProgressViewModel> m_view;
    QMetaObject::Connection m_viewConnection;
    QString m_key;
    int m_period = -1;
    QString m_text;
    std::optional<QDateTime> m_at;
    bool m_loading = false;
    QString m_error;
    QPointer<AssistantStream> m_stream;
    // The received text reaches m_text (and the views) at most once a frame, however many deltas arrive.
    QTimer *m_textTimer = nullptr;
    std::function<void()> m_pendingText;
    void flushText();
};

} // namespace vorela
