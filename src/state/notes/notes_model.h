#pragma once

// The notes screen: the shown day with its header texts, the two tabs (notes, mistakes) with their counts, the
// unsent banner and the floating button; and, per tab, the list of that day's entries of its kind.
//
// The shown day is a calendar date stepped with addDays (a day across a clock change is 23 or 25 hours). It
// starts on today and does not follow midnight; "امروز" and the back-to-today button do, through the day
// watcher.

#include "data/models/note.h"

#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class Clock;
class NotesController;

class NotesModel : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/journal/journal_controllers.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::NotesController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QDate shownDay READ shownDay NOTIFY viewChanged)
    Q_PROPERTY(QString shownDayKey READ shownDayKey NOTIFY viewChanged)
    Q_PROPERTY(bool isToday READ isToday NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY viewChanged)
    // 0 notes, 1 mistakes.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY viewChanged)
    Q_PROPERTY(QString noteTabText READ noteTabText NOTIFY viewChanged)
    Q_PROPERTY(QString mistakeTabText READ mistakeTabText NOTIFY viewChanged)
    Q_PROPERTY(int unsentCount READ unsentCount NOTIFY viewChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY viewChanged)
    Q_PROPERTY(QString fabText READ fabText NOTIFY viewChanged)
    Q_PROPERTY(QString fabIcon READ fabIcon NOTIFY viewChanged)

public:
    explicit NotesModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit NotesModel(const Clock &clock, QObject *parent = nullptr);
    ~NotesModel() override;

    NotesController *controller() const;
    void setController(NotesController *controller);

    QDate shownDay() const { return m_day; }
    QString shownDayKey() const;
    bool isToday() const;
    QString title() const;
    QString subtitle() const;
    int kindIndex() const { return m_kind; }
    void setKindIndex(int index);
    QString noteTabText() const { return tabText(NoteKind::note); }
    QString mistakeTabText() const { return tabText(NoteKind::mistake); }
    int unsentCount() const;
    QString bannerText() const;
    QString fabText() const;
    QString fabIcon() const;

    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void goToday();
    void showDay(QDate day);

    // The editor and the confirmation, by kind index.
    Q_INVOKABLE QString editorTitle(int kind, bool isNew) const;
    Q_INVOKABLE QString editorHint(int kind) const;
    Q_INVOKABLE QString deleteQuestion(int kind) const;
    Q_INVOKABLE QString emptyLine(int kind) const;
    Q_INVOKABLE QString emptyHint(int kind) const;

    // True when the editor may close: stored, nothing to store, or the entry gone meanwhile (the user is told);
    // false when the store refused (the user is told and the editor keeps the text).
    Q_INVOKABLE bool add(int kind, const QString &text);
    // `opened` is the text the editor opened with: saving it unchanged stores nothing.
    Q_INVOKABLE bool edit(const QString &noteId, const QString &opened, const QString &text);
    Q_INVOKABLE bool remove(const QString &noteId);

signals:
    void controllerChanged();
    void viewChanged();

private:
    QString tabText(NoteKind kind) const;

    const Clock &m_clock;
    QPointer<NotesController> m_controller;
    QMetaObject::Connection m_connection;
    QDate m_day;
    int m_kind = 0;
};

// One tab's list: the entries of one kind on one day, the oldest written first.
class NoteListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/journal/journal_controllers.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::NotesController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString dayKey READ dayKey WRITE setDayKey NOTIFY dayKeyChanged)
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NoteIdRole = Qt::UserRole + 1,
        TextRole,
        TimeTextRole, // the local hour and minute of writing
        UnsentRole,
        MistakeRole,
    };
    Q_ENUM(Role)

    explicit NoteListModel(QObject *parent = nullptr);
    ~NoteListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    NotesController *controller() const;
    void setController(NotesController *controller);
    QString dayKey() const { return m_dayKey; }
    void setDayKey(const QString &key);
    int kind() const { return int(m_kind); }
    void setKind(int kind);
    int count() const { return int(m_rows.size()); }

signals:
    void controllerChanged();
    void dayKeyChanged();
    void kindChanged();
    void countChanged();

private:
    void rebuild();

    QPointer<NotesController> m_controller;
    QMetaObject::Connection m_connection;
    QString m_dayKey;
    NoteKind m_kind = NoteKind::note;
    std::vector<Note> m_rows;
    QSet<QString> m_unsent;
};

} // namespace vorela
