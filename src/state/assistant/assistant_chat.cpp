/*
 * Runs the assistant's conversation: one question at a time, its streamed reply, and the task
 * changes that come with it. send() adds the bubbles and waits briefly for a planner sync, then
 * openStream() starts the stream. Its signals become events in one queue, which pump() hands to
 * handle() in order, pausing while a task change is applied. An ended, failed or dropped reply
 * goes through endSend(), which frees the chat for the next question. Bubble and scroll updates
 * are gathered by a frame timer.
 */
#include "state/assistant/assistant_chat.h"

#include "core/futures.h"
#include "core/messages.h"
#include "data/api/api_errors.h"
#include "data/api/api_texts.h"
#include "data/local/local_store.h"
#include "data/models/chat_message.h"
#include "data/repositories/content_repository.h"
#include "state/assistant/assistant_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

namespace vorela {

namespace texts = assistant_texts;

namespace {

// The exception is rethrown to sort it by type. Only an ApiException with a text of its own is
// quoted; the empty catch lets everything else fall through to the general message.
QString failureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        if (!error.message().isEmpty())
            return error.message();
    } catch (...) {
    }
    return api_texts::communicationError();
}

} // namespace

AssistantChat::AssistantChat(QObject *parent) : AssistantChat(Backend{}, parent) {}

AssistantChat::AssistantChat(Backend backend, QObject *parent) : QObject(parent), m_backend(std::move(backend))
{
    // Parts the caller supplied are kept and the registry only fills the gaps. content may still
    // be null afterwards, so the methods that need it check first.
    if (Services *services = Services::instance()) {
        if (!m_backend.content)
            m_backend.content = &services->content();
        if (!m_backend.store)
            m_backend.store = &services->store();
    }
    if (!m_backend.makeTimer)
        m_backend.makeTimer = qtOneShotTimer;
    m_frame = m_backend.makeTimer(QStringLiteral("frame"));
    m_frame->setCallback([this] { frame(); });
    m_syncWait = m_backend.makeTimer(QStringLiteral("syncWait"));
    connect(&m_bubbles, &ChatBubbles::countChanged, this, &AssistantChat::bubblesChanged);
}

AssistantChat::~AssistantChat()
{
    if (m_stream)
        m_stream->cancel();
}

QString AssistantChat::clamp(const QString &text)
{
    if (text.size() <= kMaxMessage)
        return text;
    qsizetype keep = kMaxMessage;
    // A character outside the basic plane takes two UTF-16 units. If the last kept unit is the
    // first half of such a pair, it goes too: with a limit of 10 and an emoji in units 9 and 10,
    // counted from 0, nine units are kept.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

void AssistantChat::setPlanner(PlannerController *planner)
{
    if (m_planner.set(planner, this, [] {}))
        emit plannerChanged();
}

void AssistantChat::setSpaces(SpaceController *spaces)
{
    if (m_spaces == spaces)
        return;
    if (m_spaces)
        disconnect(m_spaces, nullptr, this, nullptr);
    m_spaces = spaces;
    if (spaces)
        connect(spaces, &SpaceController::spaceChanged, this, &AssistantChat::spaceChanged);
    emit spacesChanged();
    // examples() and hint() depend on the space, and another controller may be in a different one.
    emit spaceChanged();
}

void AssistantChat::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    emit availableChanged();
    // Availability and start() can come in either order; whichever is second triggers the load.
    maybeLoadHistory();
}

QStringList AssistantChat::examples() const
{
    return texts::examples(m_spaces ? m_spaces->space() : Space::daily);
}

QString AssistantChat::hint() const
{
    return texts::hint(m_spaces ? m_spaces->space() : Space::daily);
}

QVariantMap AssistantChat::texts() const
{
    return {
        {QStringLiteral("greeting"), texts::kGreeting},
        {QStringLiteral("unavailable"), texts::kUnavailable},
        {QStringLiteral("thinking"), texts::kThinking},
        {QStringLiteral("currentChat"), texts::kCurrentChat},
        {QStringLiteral("clearAndNew"), texts::kClearAndNew},
        {QStringLiteral("send"), texts::kSend},
        {QStringLiteral("newChatTitle"), texts::kNewChatTitle},
        {QStringLiteral("newChatQuestion"), texts::kNewChatQuestion},
        {QStringLiteral("cancel"), texts::kCancel},
        {QStringLiteral("clearAndStart"), texts::kClearAndStart},
        {QStringLiteral("edit"), texts::kEdit},
        {QStringLiteral("undo"), texts::kUndo},
    };
}

ContentRepository *AssistantChat::content() const
{
    return m_backend.content;
}

// Compares the store's generation with the one noted by send(). Without a store this is false, so
// a chat without one is not cut off.
bool AssistantChat::storeChanged() const
{
    return m_backend.store && m_backend.store->generation() != m_generation;
}

void AssistantChat::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

// ---- The history

void AssistantChat::start()
{
    m_started = true;
    maybeLoadHistory();
}

void AssistantChat::maybeLoadHistory()
{
    if (!m_started || !m_available || m_historyAsked || !content())
        return;
    // Set before the request and not reset, so the history is asked for once and a failed load is
    // not repeated.
    m_historyAsked = true;
    whenFinished(this, content()->chatHistory(), [this](QFuture<QList<ChatMessage>> future) {
        if (const std::exception_ptr failure = failureOf(future))
            qInfo().noquote() << "assistant: the history did not load:" << describeFailure(failure);
        else
            m_bubbles.prependHistory(future.result());
        // Loaded means the attempt is over, also after a failure, so that whoever waits for it is
        // not left waiting.
        if (!m_loaded) {
            m_loaded = true;
            emit loadedChanged();
        }
        requestScroll();
    });
}

// ---- Sending

bool AssistantChat::send(const QString &input)
{
    // Trimmed again after the cut, because the shortened text may now end in a space.
    const QString text = clamp(input.trimmed()).trimmed();
    if (text.isEmpty() || m_pending || m_clearing || !content())
        return false;
    // Numbers this send, so that a late sync or timer callback from an earlier one can be
    // recognised in openStream().
    const quint64 send = ++m_sends;
    m_generation = m_backend.store ? m_backend.store->generation() : 0;
    m_bubbles.appendUser(text);
    m_bubbles.beginReply();
    setPending(true);
    requestScroll();

    PlannerController *planner = m_planner.get();
    if (!planner) {
        openStream(text, send);
        return true;
    }
    // The sync is waited for, not stopped, at most kSyncWait; whichever comes first opens the stream.
    m_syncWait->setCallback([this, text, send] { openStream(text, send); });
    m_syncWait->start(kSyncWait);
    // The sync's result is not looked at: a failed sync opens the stream just as a finished one
    // does.
    whenFinished(this, planner->sync(), [this, text, send](QFuture<void>) { openStream(text, send); });
    return true;
}

void AssistantChat::openStream(const QString &text, quint64 send)
{
    // Both the sync and the timer call this. If the timer opened the stream, the late sync finds
    // m_stream set and returns; if send 3 is over and send 4 is waiting, the callback of 3 fails
    // the number check; if nothing was sent since, m_pending is false.
    if (send != m_sends || !m_pending || m_stream || !m_events.empty() || m_applying)
        return; // the other of the sync and the wait came first, or this send is over
    m_syncWait->stop();
    // The account's store changed during the wait, so the question is not sent on; the reply
    // bubble goes, the user's own stays.
    if (storeChanged()) {
        m_bubbles.dropReply();
        endSend();
        return;
    }
    const Space space = m_spaces ? m_spaces->space() : Space::daily;
    AssistantStream *stream = content()->chat(text, space, this);
    m_stream = stream;
    connect(stream, &AssistantStream::textReceived, this, [this](const QString &delta) { push(ChatText{delta}); });
    connect(stream, &AssistantStream::taskChanged, this,
            [this](const QString &action, const Task &task) { push(ChatTaskChange{action, task}); });
    connect(stream, &AssistantStream::finished, this, [this] { push(Ended{}); });
    connect(stream, &AssistantStream::failed, this, [this] { push(Failed{}); });
    stream->start();
}

void AssistantChat::push(Event event)
{
    m_events.push_back(std::move(event));
    pump();
}

void AssistantChat::pump()
{
    // The loop stops while a change is being applied, and that change's continuation calls pump()
    // again. With text, change, text queued, the second text waits until the change is done.
    while (!m_applying && !m_events.empty()) {
        Event event = std::move(m_events.front());
        // Removed before it is handled, because handle() may clear the whole queue.
        m_events.pop_front();
        if (!handle(event))
            return;
    }
}

bool AssistantChat::handle(Event &event)
{
    if (auto *text = std::get_if<ChatText>(&event)) {
        if (!m_bubbles.appendReplyText(text->delta)) {
            qWarning().noquote() << "assistant: the reply passed" << ChatBubbles::kMaxReplyText
                                 << "characters; the stream is stopped";
            if (m_stream) {
                disconnect(m_stream, nullptr, this, nullptr); // its own end is not this reply's failure
                m_stream->cancel();
            }
            // What the stream queued before it was stopped is thrown away, and the failure is
            // handled directly instead of being queued.
            m_events.clear();
            Event failed = Failed{true};
            return handle(failed);
        }
        requestScroll();
        return true;
    }
    if (auto *change = std::get_if<ChatTaskChange>(&event)) {
        PlannerController *planner = m_planner.get();
        // Checked for each change, since the account can switch at any moment of a long reply and
        // the task must not land in another store.
        if (storeChanged() || !planner) {
            // Another account's store (or none) now: what is left of this reply belongs to nobody here.
            qInfo("assistant: the store changed during a reply; the rest of it is dropped");
            if (m_stream)
                m_stream->cancel();
            m_events.clear();
            m_bubbles.dropReply();
            endSend();
            return false;
        }
        m_bubbles.addReplyChange(*change);
        requestScroll();
        QFuture<void> applied;
        try {
            applied = planner->applyServerTask(change->task);
        } catch (...) {
            qWarning().noquote() << "assistant: a task change could not be stored:"
                                 << describeFailure(std::current_exception());
            // There is no future to wait for, so the queue goes on at once.
            return true;
        }
        // Raised before whenFinished(), whose callback lowers it. An end of the reply that arrives
        // meanwhile stays queued, so the send remains pending and no new one can begin.
        m_applying = true;
        whenFinished(this, applied, [this](QFuture<void> future) {
            if (const std::exception_ptr failure = failureOf(future))
                qInfo().noquote() << "assistant: reminders after a task change:" << describeFailure(failure);
            m_applying = false;
            pump();
        });
        return false;
    }
    if (std::holds_alternative<Ended>(event)) {
        m_bubbles.finishReply(true);
        endSend();
        return true;
    }
    // Failed: the text and the cards of what was applied stay when there are cards; the rest goes.
    const bool capped = std::get<Failed>(event).capped;
    // Read now, because endSend() lets go of the stream. A capped reply was stopped here, so the
    // stream has no error of its own to quote.
    QString shown = m_stream && !capped ? m_stream->errorMessage() : QString();
    if (shown.isEmpty())
        shown = api_texts::communicationError();
    if (m_bubbles.replyChangeCount() > 0)
        m_bubbles.finishReply(false);
    else
        m_bubbles.dropReply();
    if (PlannerController *planner = m_planner.get())
        planner->syncSoon();
    // Comes before say(), so slots of the message signal already find the chat free for another
    // question.
    endSend();
    say(shown);
    return true;
}

void AssistantChat::say(const QString &text)
{
    Messages::instance().showMessage(text);
    emit message(text);
}

void AssistantChat::endSend()
{
    m_syncWait->stop();
    m_events.clear();
    if (m_stream) {
        m_stream->cancel();
        // deleteLater() because this often runs inside one of the stream's own signals, where
        // deleting the sender directly would crash.
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    setPending(false);
    requestScroll();
}

void AssistantChat::requestScroll()
{
    m_scrollWanted = true;
    // While the timer runs, further requests only leave the flag set, so a burst of text pieces
    // causes one update per frame.
    if (!m_frame->isActive())
        m_frame->start(m_frameInterval);
}

void AssistantChat::frame()
{
    // Times the flush to set the next interval: 2 ms gives 16 ms, the lower bound, 20 ms gives 60
    // ms, and 100 ms is held at 250 ms.
    QElapsedTimer spent;
    spent.start();
    m_bubbles.flushReply();
    // The views lay the text out again as they are told; when that costs more than a frame, the next telling
    // waits three times as long (at most a quarter of a second), so that a long reply keeps the window answering.
    m_frameInterval = std::clamp(std::chrono::milliseconds(3 * spent.elapsed()), std::chrono::milliseconds(16),
                                 std::chrono::milliseconds(250));
    if (m_scrollWanted) {
        // Cleared before the signal, so a request made by one of its slots is kept for the next
        // frame.
        m_scrollWanted = false;
        emit scrollRequested();
    }
}

// ---- A new chat

void AssistantChat::newChat()
{
    // Clearing and sending exclude each other: send() checks m_clearing in turn, so a reply cannot
    // be writing to bubbles that are about to be removed.
    if (m_pending || m_clearing || !content())
        return;
    m_clearing = true;
    whenFinished(this, content()->clearChat(), [this](QFuture<void> future) {
        // Lowered on success and failure alike, or the chat would stay locked after a failed
        // request. The bubbles are removed only once the deletion has succeeded.
        m_clearing = false;
        if (const std::exception_ptr failure = failureOf(future)) {
            qInfo().noquote() << "assistant: the chat was not deleted:" << describeFailure(failure);
            say(failureMessage(failure));
            return;
        }
        m_bubbles.clear();
        say(texts::kNewChatStarted);
    });
}

} // namespace vorela

#include "moc_assistant_chat.cpp"
