#pragma once

// The conversation below the greeting, oldest first: the user's messages, the replies and, last while a send
// runs, the reply being received. Each bubble has its own list of task changes, which only grows, so a reply
// with hundreds of changes adds one card at a time instead of rebuilding them all.

#include "data/repositories/chat_events.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace vorela {

struct ChatMessage;

class ChatChanges : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ChangeRole = Qt::UserRole + 1, // the ChatTaskChange, for the card's presenter
        ActionRole,
        TaskIdRole,
    };

    explicit ChatChanges(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_changes.size()); }
    const QList<ChatTaskChange> &changes() const { return m_changes; }
    void append(const ChatTaskChange &change);

signals:
    void countChanged();

private:
    QList<ChatTaskChange> m_changes;
};

class ChatBubbles : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat controller owns its bubbles")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IsUserRole = Qt::UserRole + 1,
        TextRole,
        ChangesRole, // the bubble's ChatChanges
        PendingRole, // the reply that is being received
        ThinkingRole, // pending, with neither text nor changes yet
    };

    explicit ChatBubbles(QObject *parent = nullptr);
    ~ChatBubbles() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // For tests and the controller: each bubble's role, text and changes.
    QString roleAt(int row) const;
    QString textAt(int row) const;
    const ChatChanges *changesAt(int row) const;
    bool hasPending() const;

    void appendUser(const QString &text);
    // Messages from the history go before the bubbles already there.
    void prependHistory(const QList<ChatMessage> &messages);
    void clear();

    // The reply being received, always the last bubble.
    void beginReply();
    // Adds to the reply's text without telling the views (flushReply() does, once for many deltas). False when
    // the reply is at its size limit and the delta was cut or dropped.
    bool appendReplyText(const QString &delta);
    // Tells the views of the text gathered since the last flush; nothing when there is none.
    void flushReply();
    static constexpr qsizetype kMaxReplyText = 100000;
    void addReplyChange(const ChatTaskChange &change);
    int replyChangeCount() const;
    // Keeps the reply as an ordinary bubble, its text trimmed when asked.
    void finishReply(bool trim);
    void dropReply();

signals:
    void countChanged();

private:
    struct Bubble;
    void changedAt(int row, const QList<int> &roles);

    std::vector<std::unique_ptr<Bubble>> m_bubbles;
    bool m_replyTextUnsent = false; // the reply's text changed since the views were last told
};

} // namespace vorela
