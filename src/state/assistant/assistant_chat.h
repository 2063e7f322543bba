#pragma once

// The assistant tab's state: the conversation (history first, then what was said here), the reply being
// received, and the three things the user does: send, start a new chat, and (through the cards) edit or cancel
// what the assistant did.
//
// A send waits for the planner's sync for at most 6 seconds, then opens the reply stream in the active space.
// The stream's events are queued and handled strictly one after another: a task change is stored, the planner
// reloaded and the reminders planned before the next event is looked at, however many lines arrived at once.
// When the store was cleared since the send (a sign-out), the stream is cancelled and nothing more is applied.
// Every way a reply fails keeps the changes already applied (and their cards, with the text so far), shows the
// failure's message and asks for a sync soon, since the service may have done more than arrived. A reply that
// passes ChatBubbles::kMaxReplyText is such a failure too: the stream is cancelled there.
//
// However fast the events come, the views hear of the growing text at most once a frame, and the list is asked
// to scroll at most once a frame: deltas are gathered in between. Where telling the views costs more than a
// frame (a very long reply laid out again), the next telling waits a few times as long, so that laying out
// never takes most of the interface thread.

#include "core/one_shot_timer.h"
#include "data/repositories/chat_events.h"
#include "state/assistant/chat_bubbles.h"
#include "state/shared/planner_binding.h"
#include "state/shared/space_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <memory>
#include <variant>

namespace vorela {

class AssistantStream;
class ContentRepository;
class LocalStore;
class PlannerController;
class SpaceController;

class AssistantChat : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    // The active space, read by each send (App.space).
    Q_PROPERTY(vorela::SpaceController *spaces READ spaces WRITE setSpaces NOTIFY spacesChanged)
    // The service's switch for the assistant; the history is loaded the first time it is on after start().
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(vorela::ChatBubbles *bubbles READ bubbles CONSTANT)
    Q_PROPERTY(bool hasBubbles READ hasBubbles NOTIFY bubblesChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QStringList examples READ examples NOTIFY spaceChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY spaceChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    struct Backend
    {
        ContentRepository *content = nullptr;
        LocalStore *store = nullptr;
        OneShotTimerFactory makeTimer; // event-loop timers when none
    };

    // For QML: the registry's content repository and store.
    explicit AssistantChat(QObject *parent = nullptr);
    AssistantChat(Backend backend, QObject *parent = nullptr);
    ~AssistantChat() override;

    static constexpr int kMaxMessage = 1000;
    static constexpr std::chrono::milliseconds kSyncWait{6000};
    // The first `kMaxMessage` UTF-16 units of `text`, one less when that would split a surrogate pair.
    Q_INVOKABLE static QString clamp(const QString &text);

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    SpaceController *spaces() const { return m_spaces; }
    void setSpaces(SpaceController *spaces);
    bool available() const { return m_available; }
    void setAvailable(bool available);
    ChatBubbles *bubbles() { return &m_bubbles; }
    bool hasBubbles() const { return m_bubbles.rowCount() > 0; }
    bool pending() const { return m_pending; }
    bool loaded() const { return m_loaded; }
    QStringList examples() const;
    QString hint() const;
    QVariantMap texts() const;
    int maxLength() const { return kMaxMessage; }

    // The screen is shown: from now on the history is loaded (once) as soon as the assistant is available.
    Q_INVOKABLE void start();
    // Sends the trimmed text; false (and nothing done) when it is empty or a reply is still being received.
    Q_INVOKABLE bool send(const QString &text);
    // Deletes the conversation on the service, then empties it here. Nothing while a reply is being received.
    Q_INVOKABLE void newChat();

signals:
    void plannerChanged();
    void spacesChanged();
    void availableChanged();
    void bubblesChanged();
    void pendingChanged();
    void loadedChanged();
    void spaceChanged();
    // A text that was just shown in the snack bar (through Messages).
    void message(const QString &text);
    // The list should scroll to its end.
    void scrollRequested();

private:
    struct Ended {};
    struct Failed
    {
        bool capped = false; // the reply passed its size limit
    };
    using Event = std::variant<ChatText, ChatTaskChange, Ended, Failed>;

    void maybeLoadHistory();
    void openStream(const QString &text, quint64 send);
    void push(Event event);
    void pump();
    bool handle(Event &event); // false while waiting for a change to be applied
    void endSend();
    void say(const QString &text);
    void requestScroll();
    void frame();
    void setPending(bool pending);
    bool storeChanged() const;
    ContentRepository *content() const;

    Backend m_backend;
    PlannerBinding m_planner;
    QPointer<SpaceController> m_spaces;
    ChatBubbles m_bubbles;
    bool m_available = false;
    bool m_started = false;
    bool m_historyAsked = false;
    bool m_loaded = false;
    bool m_pending = false;
    bool m_clearing = false;
    quint64 m_sends = 0;       // numbers the sends, so a late sync answer knows it is stale
    quint64 m_generation = 0;  // of the store when the running send began
    std::unique_ptr<OneShotTimer> m_frame; // gathers text changes and scroll requests
    bool m_scrollWanted = false;
    std::chrono::milliseconds m_frameInterval{16};
    std::unique_ptr<OneShotTimer> m_syncWait;
    QPointer<AssistantStream> m_stream;
    std::deque<Event> m_events;
    bool m_applying = false;
};

} // namespace vorela
