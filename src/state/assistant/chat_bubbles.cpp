/*
 * Keeps the conversation as a Qt list model whose rows are bubbles, each owning a nested model of
 * its task changes. A reply starts with beginReply(), takes any mix of appendReplyText(),
 * flushReply() and addReplyChange(), and ends in finishReply() or dropReply(). While it runs it is
 * the last row, and the later reply methods find it there through hasPending(), changing nothing
 * when there is none. Text is stored at once but announced later: m_replyTextUnsent remembers that
 * the views are behind until a flush or the end of the reply.
 */
#include "state/assistant/chat_bubbles.h"

#include "data/models/chat_message.h"
#include "state/assistant/chat_change_card.h"

namespace vorela {

int ChatChanges::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_changes.size());
}

QVariant ChatChanges::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_changes.size())
        return {};
    const ChatTaskChange &change = m_changes.at(index.row());
    switch (role) {
    case ChangeRole:
        return QVariant::fromValue(change);
    case ActionRole:
        return change.action;
    case TaskIdRole:
        return change.task.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatChanges::roleNames() const
{
    return {{ChangeRole, "change"}, {ActionRole, "action"}, {TaskIdRole, "taskId"}};
}

void ChatChanges::append(const ChatTaskChange &change)
{
    // The new row's number is the old size, and it must be announced before the list grows, as
    // Qt's models require.
    const int row = int(m_changes.size());
    beginInsertRows({}, row, row);
    m_changes.append(change);
    endInsertRows();
    emit countChanged();
}

// ---------------------------------------------------------------------------------------------------------------

struct ChatBubbles::Bubble
{
    QString role;
    QString text;
    // Set by every method that makes a bubble, so data() can read it unchecked. The list is also a
    // QObject child of the ChatBubbles; deleting it through this pointer takes it off the parent
    // first, so it is not deleted twice.
    std::unique_ptr<ChatChanges> changes;
    bool pending = false;

    bool isUser() const { return role == QLatin1String("user"); }
};

ChatBubbles::ChatBubbles(QObject *parent) : QAbstractListModel(parent) {}

ChatBubbles::~ChatBubbles() = default;

int ChatBubbles::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bubbles.size());
}

QVariant ChatBubbles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_bubbles.size()))
        return {};
    const Bubble &bubble = *m_bubbles[std::size_t(index.row())];
    switch (role) {
    case IsUserRole:
        return bubble.isUser();
    case TextRole:
        return bubble.text;
    case ChangesRole:
        return QVariant::fromValue<QObject *>(bubble.changes.get());
    case PendingRole:
        return bubble.pending;
    case ThinkingRole:
        return bubble.pending && bubble.text.isEmpty() && bubble.changes->count() == 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatBubbles::roleNames() const
{
    return {{IsUserRole, "isUser"},
            {TextRole, "text"},
            {ChangesRole, "changes"},
            {PendingRole, "pending"},
            {ThinkingRole, "thinking"}};
}

QString ChatBubbles::roleAt(int row) const
{
    return row >= 0 && row < int(m_bubbles.size()) ? m_bubbles[std::size_t(row)]->role : QString();
}

QString ChatBubbles::textAt(int row) const
{
    return row >= 0 && row < int(m_bubbles.size()) ? m_bubbles[std::size_t(row)]->text : QString();
}

const ChatChanges *ChatBubbles::changesAt(int row) const
{
    return row >= 0 && row < int(m_bubbles.size()) ? m_bubbles[std::size_t(row)]->changes.get() : nullptr;
}

bool ChatBubbles::hasPending() const
{
    // Looking at the last row is enough: user messages are put before a pending reply, history
    // goes to the front, and beginReply() refuses a second one.
    return !m_bubbles.empty() && m_bubbles.back()->pending;
}

void ChatBubbles::appendUser(const QString &text)
{
    // A user's message goes before the reply being received, should one be there.
    const int row = int(m_bubbles.size()) - (hasPending() ? 1 : 0);
    // With three bubbles of which the last is pending, row is 2 and the reply moves to row 3.
    beginInsertRows({}, row, row);
    auto bubble = std::make_unique<Bubble>();
    bubble->role = QStringLiteral("user");
    bubble->text = text;
    bubble->changes = std::make_unique<ChatChanges>(this);
    m_bubbles.insert(m_bubbles.begin() + row, std::move(bubble));
    endInsertRows();
    emit countChanged();
}

void ChatBubbles::prependHistory(const QList<ChatMessage> &messages)
{
    // Without this, the inserted range below would end at row -1.
    if (messages.isEmpty())
        return;
    beginInsertRows({}, 0, int(messages.size()) - 1);
    std::vector<std::unique_ptr<Bubble>> loaded;
    loaded.reserve(std::size_t(messages.size()));
    for (const ChatMessage &message : messages) {
        auto bubble = std::make_unique<Bubble>();
        bubble->role = message.role;
        bubble->text = message.content;
        bubble->changes = std::make_unique<ChatChanges>(this);
        loaded.push_back(std::move(bubble));
    }
    m_bubbles.insert(m_bubbles.begin(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
    endInsertRows();
    emit countChanged();
}

void ChatBubbles::clear()
{
    if (m_bubbles.empty())
        return;
    beginResetModel();
    // The change lists go later: a delegate being torn down may still read its own.
    for (auto &bubble : m_bubbles)
        bubble->changes.release()->deleteLater();
    m_bubbles.clear();
    endResetModel();
    emit countChanged();
}

void ChatBubbles::beginReply()
{
    if (hasPending())
        return;
    const int row = int(m_bubbles.size());
    beginInsertRows({}, row, row);
    auto bubble = std::make_unique<Bubble>();
    bubble->role = QStringLiteral("assistant");
    bubble->changes = std::make_unique<ChatChanges>(this);
    bubble->pending = true;
    m_bubbles.push_back(std::move(bubble));
    endInsertRows();
    emit countChanged();
}

void ChatBubbles::changedAt(int row, const QList<int> &roles)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

bool ChatBubbles::appendReplyText(const QString &delta)
{
    if (!hasPending() || delta.isEmpty())
        return true;
    Bubble &reply = *m_bubbles.back();
    // A reply stops growing here; the caller ends it.
    if (reply.text.size() >= kMaxReplyText)
        return false;
    // With 99998 units stored and a delta of 5, room is 2. If the delta's second unit is a high
    // surrogate, room drops to 1, one unit is added and the result is false.
    qsizetype room = kMaxReplyText - reply.text.size();
    if (room < delta.size() && room > 0 && delta.at(room - 1).isHighSurrogate())
        --room; // never half a letter
    reply.text += delta.left(room);
    m_replyTextUnsent = true;
    // A delta that fits exactly still returns true; the next one that is not empty gets false.
    return room >= delta.size();
}

void ChatBubbles::flushReply()
{
    if (!m_replyTextUnsent || !hasPending())
        return;
    m_replyTextUnsent = false;
    changedAt(int(m_bubbles.size()) - 1, {TextRole, ThinkingRole});
}

void ChatBubbles::addReplyChange(const ChatTaskChange &change)
{
    if (!hasPending())
        return;
    flushReply();
    Bubble &reply = *m_bubbles.back();
    // Read before the append, which ends the thinking state. Only the first change of a reply
    // without text needs the signal below; text announces the role through flushReply().
    const bool wasThinking = reply.text.isEmpty() && reply.changes->count() == 0;
    reply.changes->append(change);
    if (wasThinking)
        changedAt(int(m_bubbles.size()) - 1, {ThinkingRole});
}

int ChatBubbles::replyChangeCount() const
{
    return hasPending() ? m_bubbles.back()->changes->count() : 0;
}

void ChatBubbles::finishReply(bool trim)
{
    if (!hasPending())
        return;
    m_replyTextUnsent = false; // told below
    Bubble &reply = *m_bubbles.back();
    reply.pending = false;
    if (trim)
        reply.text = reply.text.trimmed();
    // TextRole is sent even without trimming, since text gathered after the last flush may still
    // be unannounced.
    changedAt(int(m_bubbles.size()) - 1, {TextRole, PendingRole, ThinkingRole});
}

void ChatBubbles::dropReply()
{
    if (!hasPending())
        return;
    m_replyTextUnsent = false;
    const int row = int(m_bubbles.size()) - 1;
    beginRemoveRows({}, row, row);
    // The list outlives its row for delegates still reading it, and as a child of this model it is
    // deleted with the model if that goes first.
    m_bubbles.back()->changes.release()->deleteLater();
    m_bubbles.pop_back();
    endRemoveRows();
    emit countChanged();
}

} // namespace vorela

#include "moc_chat_bubbles.cpp"
