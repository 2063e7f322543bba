/*
 * Keeps the report text, its time and its error in step with the range a progress view shows, and
 * runs the request for a new report. A change in the view leads through followKey to loadSaved,
 * which reads the store; ask starts a stream whose deltas gather in a buffer, reach the shown text
 * through a short timer, and are saved when the stream finishes. The key taken at the ask decides
 * where the answer is stored, while the current key decides whether it is shown. Every end of a
 * stream handled here goes through endRequest.
 */
#include "state/progress/ai_report_controller.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "core/utils/iso_time.h"
#include "data/local/local_store.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/stale_answer.h"
#include "state/progress/progress_screen_texts.h"
#include "state/progress/progress_view_model.h"
#include "state/shared/planner_binding.h"
#include "state/shared/services.h"

#include <QDebug>
#include <QRegularExpression>

namespace vorela {

using namespace progress_screen_texts;

namespace {

const QString kReportsKey = QString::fromLatin1(storekeys::aiReports);

// The finishing time as stored: local time without a zone, with milliseconds.
QString localIso(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

AiReportController::AiReportController(QObject *parent)
    : QObject(parent), m_clock(screenClock())
{
    // Without Services both pointers stay null: loadSaved then finds nothing and ask returns at
    // once.
    if (Services *services = Services::instance()) {
        m_content = &services->content();
        m_store = &services->store();
    }
}

AiReportController::AiReportController(ContentRepository &content, LocalStore &store, const Clock &clock,
                                       QObject *parent)
    : QObject(parent), m_content(&content), m_store(&store), m_clock(clock)
{
}

AiReportController::~AiReportController()
{
    // The answer of a card that is gone is neither shown nor saved.
    if (m_stream)
        m_stream->cancel();
}

void AiReportController::setView(ProgressViewModel *view)
{
    if (m_view == view)
        return;
    // The old view is let go first, so only the current view can move the key.
    disconnect(m_viewConnection);
    m_view = view;
    if (view)
        m_viewConnection = connect(view, &ProgressViewModel::viewChanged, this, &AiReportController::followKey);
    emit viewChanged();
    followKey();
}

QString AiReportController::title() const
{
    // Without a view the title falls back to the week.
    return progress_view::reportTitle(m_view ? m_view->period() : ProgressPeriod::week);
}

QString AiReportController::timeText() const
{
    return m_at ? timeAgo(*m_at, m_clock) : QString();
}

QVariantMap AiReportController::texts() const
{
    return {{QStringLiteral("intro"), reportIntro},       {QStringLiteral("writing"), reportWriting},
            {QStringLiteral("thinking"), reportThinking}, {QStringLiteral("renew"), reportRenew},
            {QStringLiteral("ask"), reportAsk},           {QStringLiteral("unavailable"), reportUnavailable}};
}

void AiReportController::followKey()
{
    const QString key = m_view ? m_view->reportKey() : QString();
    const int period = m_view ? int(m_view->period()) : -1;
    // The view signals after every rebuild, also when only tasks changed. Loading again under the
    // same key would replace a text that is still streaming in with the saved one.
    if (key == m_key) {
        if (period != m_period) { // the title follows the period
            m_period = period;
            emit stateChanged();
        }
        return;
    }
    m_key = key;
    m_period = period;
    // A request still running for the former key goes on, and m_loading stays set until it ends.
    loadSaved();
}

void AiReportController::loadSaved()
{
    std::optional<Saved> saved;
    if (m_store && !m_key.isEmpty())
        saved = savedReport(m_store->get(kReportsKey), m_key);
    // A range without a saved report shows an empty card, and the error of the former range goes
    // too.
    m_text = saved ? saved->text : QString();
    m_at = saved ? saved->at : std::nullopt;
    m_error.clear();
    emit stateChanged();
}

void AiReportController::ask()
{
    if (m_loading || !m_view || !m_content || !m_store || m_key.isEmpty())
        return;
    // Both are fixed before the request starts: the callbacks compare key with m_key to decide
    // what to show, and generation with the store to decide whether saving is still allowed.
    const QString key = m_key;
    const quint64 generation = m_store->generation();
    const Json payload = m_view->reportPayload();

    m_loading = true;
    m_pendingText = nullptr;
    m_text.clear();
    m_at.reset();
    m_error.clear();
    emit stateChanged();

    AssistantStream *stream = m_content->progressReport(payload, this);
    m_stream = stream;
    // The callbacks share this buffer, and it grows even while another range is shown, because the
    // whole text is saved at the end. When the user comes back to this range, the next delta shows
    // everything received so far.
    auto received = std::make_shared<QString>();

    connect(stream, &AssistantStream::textReceived, this, [this, stream, key, received](const QString &delta) {
        received->append(delta);
        // The limit is 65536 UTF-16 units, checked after appending, so the last delta may take the
        // shown text past it. The partial text stays on the card with an error but is not saved.
        if (received->size() > kMaxReportLength) {
            qWarning().noquote() << "The AI report passed" << kMaxReportLength << "characters and was stopped";
            stream->cancel();
            if (m_key == key) {
                m_text = *received;
                m_error = reportTooLong;
            }
            endRequest();
            return;
        }
        if (m_key == key) {
            // The buffer is read when this runs, not when it is set, so one run covers the deltas
            // that came meanwhile. The key is checked again because the range may change during
            // the wait.
            m_pendingText = [this, key, received] {
                if (m_key == key)
                    m_text = *received;
            };
            if (!m_textTimer) {
                m_textTimer = new QTimer(this);
                m_textTimer->setSingleShot(true);
                m_textTimer->setInterval(16);
                connect(m_textTimer, &QTimer::timeout, this, [this] {
                    flushText();
                    emit stateChanged();
                });
            }
            // A running timer is not started again; otherwise a fast stream could keep pushing the
            // update back.
            if (!m_textTimer->isActive())
                m_textTimer->start();
        }
    });
    connect(stream, &AssistantStream::finished, this, [this, key, generation, received] {
        const QDateTime now = m_clock.now();
        try {
            // This must come before the store is read and written: it throws when the store was
            // cleared since the ask, which keeps the old report out of the new data.
            requireGeneration(*m_store, generation);
            m_store->set(kReportsKey, withReport(m_store->get(kReportsKey), key, received->trimmed(), now));
            // The time is shown only once the save went through; after a failed save the text
            // stays, with an error and no time.
            if (m_key == key)
                m_at = now;
        } catch (const StaleAnswer &) {
            qWarning().noquote() << "An AI report arrived after the local data was cleared and is dropped";
        } catch (const std::exception &e) {
            qWarning().noquote() << "The AI report cannot be saved:" << e.what();
            if (m_key == key)
                m_error = reportFailed;
        }
        endRequest();
    });
    connect(stream, &AssistantStream::failed, this, [this, stream, key] {
        if (m_key == key) {
            const QString message = stream->errorMessage();
            m_error = message.trimmed().isEmpty() ? reportFailed : message;
        }
        endRequest();
    });
    // The stream starts after its signals are connected, so nothing it sends is missed.
    stream->start();
}

void AiReportController::flushText()
{
    if (m_textTimer)
        m_textTimer->stop();
    // The callback is taken out and the member emptied before the call, since a moved-from
    // std::function has no promised state. A second flush then finds nothing to run.
    if (auto pending = std::move(m_pendingText)) {
        m_pendingText = nullptr;
        pending();
    }
}

void AiReportController::endRequest()
{
    // Text still waiting for the timer is shown now, before the final stateChanged.
    flushText();
    // This runs inside the stream's own signals, so deleting it directly would destroy the sender
    // during its emission.
    if (m_stream)
        m_stream->deleteLater();
    m_stream = nullptr;
    m_loading = false;
    emit stateChanged();
}

std::optional<AiReportController::Saved> AiReportController::savedReport(const Json &reports, const QString &key)
{
    if (!reports.is_object())
        return std::nullopt;
    const auto entry = reports.find(key.toStdString());
    if (entry == reports.end() || !entry->is_object())
        return std::nullopt;
    const auto text = entry->find("text");
    if (text == entry->end() || !text->is_string())
        return std::nullopt;
    // The text is required but the time is not: an entry whose time is missing or unreadable still
    // counts, without a time.
    Saved saved{QString::fromStdString(text->get<std::string>()), std::nullopt};
    const auto at = entry->find("at");
    if (at != entry->end() && at->is_string())
        saved.at = parseIsoDateTime(QString::fromStdString(at->get<std::string>()));
    return saved;
}

Json AiReportController::withReport(const Json &reports, const QString &key, const QString &text,
                                    const QDateTime &at)
{
    Json out = reports.is_object() ? reports : Json::object();
    const std::string name = key.toStdString();
    // The order of the entries is their age, and assigning to an existing name would keep its old
    // place, so it is erased first.
    out.erase(name);
    out[name] = Json{{"text", text.toStdString()}, {"at", localIso(at).toStdString()}};
    // With 20 saved, a new key makes 21 and the first entry goes; a renewed key stays at 20 and
    // nothing is dropped.
    while (out.size() > size_t(kMaxSaved))
        out.erase(out.begin());
    return out;
}

QVariantList AiReportController::reportLines(const QString &text)
{
    static const QRegularExpression hashes(QStringLiteral("^\\s*#+\\s*"));
    static const QRegularExpression bullet(QStringLiteral("^\\s*[-*•]\\s+"));
    QVariantList out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return out;
    for (const QString &line : trimmed.split(QLatin1Char('\n'))) {
        const QString bare = line.trimmed();
        if (bare.isEmpty()) {
            out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("gap")}, {QStringLiteral("text"), QString()}});
            continue;
        }
        // Four characters are needed because in "***" the opening and closing marks would overlap.
        const bool heading = bare.startsWith(QLatin1Char('#'))
                             || (bare.size() >= 4 && bare.startsWith(QLatin1String("**"))
                                 && bare.endsWith(QLatin1String("**")));
        QString shown = line;
        // The marks go before the bullet is looked for: "## **Plan**" becomes "Plan", and "- 3
        // tasks" becomes "— ۳ tasks".
        shown.remove(hashes);
        shown.remove(QStringLiteral("**"));
        shown.replace(bullet, QStringLiteral("— "));
        shown = toPersianDigits(shown.trimmed());
        out.append(QVariantMap{{QStringLiteral("kind"), heading ? QStringLiteral("heading") : QStringLiteral("body")},
                               {QStringLiteral("text"), shown}});
    }
    return out;
}

} // namespace vorela

#include "moc_ai_report_controller.cpp"
