/*
 * Turns a notes controller's state into what QML binds to. NotesModel holds the day and the tab
 * and computes its texts on demand, so one viewChanged refreshes them all. NoteListModel instead
 * keeps its own copy of the rows for one day and kind, and rebuilds it when the controller's
 * state, the day or the kind changes. Neither model knows the other: the list shows the day key
 * and kind set on it. The edit methods only call the controller and touch no row here.
 */
#include "state/notes/notes_model.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "services/day_watcher.h"
#include "state/journal/journal_controllers.h"
#include "state/journal/journal_texts.h"
#include "state/shared/planner_binding.h"
#include "state/shared/row_changes.h"

namespace vorela {

namespace {
// Index 1 alone means mistakes; anything else, say -1 or 7, falls back to notes, so no number from
// QML becomes an invalid NoteKind.
NoteKind kindOf(int index)
{
    return index == 1 ? NoteKind::mistake : NoteKind::note;
}

QString persian(qsizetype value)
{
    return toPersianDigits(QString::number(value));
}

// An outcome added later will count as closing unless it is handled here.
bool closes(JournalController::Outcome outcome)
{
    return outcome != JournalController::Outcome::Failed;
}
} // namespace

// ---- The screen

NotesModel::NotesModel(QObject *parent) : NotesModel(screenClock(), parent) {}

// The clock is kept by reference and asked again by isToday(), while m_day takes its value once.
// Without a DayWatcher the model still works but gets no refresh at midnight.
NotesModel::NotesModel(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock), m_day(clock.today())
{
    // Past midnight the shown day stays; only its "امروز" and the back-to-today button change.
    if (DayWatcher *days = DayWatcher::instance())
        connect(days, &DayWatcher::dayChanged, this, &NotesModel::viewChanged);
}

NotesModel::~NotesModel() = default;

NotesController *NotesModel::controller() const
{
    return m_controller.data();
}

void NotesModel::setController(NotesController *controller)
{
    if (m_controller == controller)
        return;
    // Cut the old controller off before taking the new one, or its changes would still refresh
    // this view. On the first call the connection is empty and this does nothing.
    disconnect(m_connection);
    m_controller = controller;
    if (controller)
        m_connection = connect(controller, &NotesController::stateChanged, this, &NotesModel::viewChanged);
    emit controllerChanged();
    // The tab counts and the unsent banner are read from the controller, so they change with it.
    emit viewChanged();
}

QString NotesModel::shownDayKey() const { return dateKey(m_day); }
bool NotesModel::isToday() const { return m_day == m_clock.today(); }

QString NotesModel::title() const
{
    return isToday() ? VORELA_JT(today) : iranWeekdayName(iranWeekday(m_day));
}

QString NotesModel::subtitle() const { return jalaliFull(m_day); }

void NotesModel::setKindIndex(int index)
{
    // Normalised before the comparison: setting 5 while on tab 0 counts as no change and emits
    // nothing.
    index = index == 1 ? 1 : 0;
    if (m_kind == index)
        return;
    m_kind = index;
    emit viewChanged();
}

QString NotesModel::tabText(NoteKind kind) const
{
    // Counts the shown day only. Three notes give the label followed by " (۳)"; zero, or no
    // controller, gives the bare label.
    const qsizetype count = m_controller ? qsizetype(m_controller->state().on(shownDayKey(), kind).size()) : 0;
    const QString label = noteKindLabel(kind);
    return count > 0 ? label + QStringLiteral(" (") + persian(count) + u')' : label;
}

int NotesModel::unsentCount() const
{
    // Taken from the whole state, not from the shown day or tab, so the banner can count entries
    // that are not on screen.
    return m_controller ? int(m_controller->state().unsent.size()) : 0;
}

QString NotesModel::bannerText() const
{
    return persian(unsentCount()) + VORELA_JT(notesBannerSuffix);
}

QString NotesModel::fabText() const { return m_kind == 1 ? VORELA_JT(newMistake) : VORELA_JT(newNote); }
QString NotesModel::fabIcon() const { return m_kind == 1 ? QStringLiteral("add") : QStringLiteral("edit_note"); }

void NotesModel::previousDay() { showDay(m_day.addDays(-1)); }
void NotesModel::nextDay() { showDay(m_day.addDays(1)); }
void NotesModel::goToday() { showDay(m_clock.today()); }

void NotesModel::showDay(QDate day)
{
    // An invalid date is refused, so m_day keeps its last usable value; the same day again emits
    // nothing.
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    emit viewChanged();
}

QString NotesModel::editorTitle(int kind, bool isNew) const
{
    if (kindOf(kind) == NoteKind::mistake)
        return isNew ? VORELA_JT(newMistake) : VORELA_JT(editMistake);
    return isNew ? VORELA_JT(newNote) : VORELA_JT(editNote);
}

QString NotesModel::editorHint(int kind) const
{
    return kindOf(kind) == NoteKind::mistake ? VORELA_JT(mistakeHint) : VORELA_JT(noteHint);
}

QString NotesModel::deleteQuestion(int kind) const
{
    return kindOf(kind) == NoteKind::mistake ? VORELA_JT(deleteMistakeQuestion) : VORELA_JT(deleteNoteQuestion);
}

QString NotesModel::emptyLine(int kind) const
{
    return kindOf(kind) == NoteKind::mistake ? VORELA_JT(noMistakesLine) : VORELA_JT(noNotesLine);
}

QString NotesModel::emptyHint(int kind) const
{
    return kindOf(kind) == NoteKind::mistake ? VORELA_JT(noMistakesHint) : VORELA_JT(noNotesHint);
}

bool NotesModel::add(int kind, const QString &text)
{
    return !m_controller || closes(m_controller->add(shownDayKey(), kindOf(kind), text));
}

bool NotesModel::edit(const QString &noteId, const QString &opened, const QString &text)
{
    // The controller takes the new text before the opened one, the reverse of this method. Both
    // are QStrings, so a swap would still compile.
    return !m_controller || closes(m_controller->edit(noteId, text, opened));
}

bool NotesModel::remove(const QString &noteId)
{
    return !m_controller || closes(m_controller->remove(noteId));
}

// ---- One tab's list

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent) {}
NoteListModel::~NoteListModel() = default;

int NoteListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows exist only under the invalid root index, and no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index, one past the last row and one from another model before m_rows is
    // indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Note &note = m_rows[size_t(index.row())];
    switch (role) {
    case NoteIdRole:
        return note.id;
    case Qt::DisplayRole:
    case TextRole:
        return note.text;
    case TimeTextRole:
        // Converted to local time before formatting, on a 24-hour clock with leading zeros: five
        // past nine in the morning reads ۰۹:۰۵.
        return toPersianDigits(note.writtenAt.toLocalTime().toString(QStringLiteral("HH:mm")));
    case UnsentRole:
        return m_unsent.contains(note.id);
    case MistakeRole:
        return note.kind == NoteKind::mistake;
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteListModel::roleNames() const
{
    return {{NoteIdRole, "noteId"}, {TextRole, "text"}, {TimeTextRole, "timeText"}, {UnsentRole, "unsent"},
            {MistakeRole, "mistake"}};
}

NotesController *NoteListModel::controller() const
{
    return m_controller.data();
}

void NoteListModel::setController(NotesController *controller)
{
    if (m_controller == controller)
        return;
    disconnect(m_connection);
    m_controller = controller;
    if (controller)
        m_connection = connect(controller, &NotesController::stateChanged, this, &NoteListModel::rebuild);
    emit controllerChanged();
    rebuild();
}

void NoteListModel::setDayKey(const QString &key)
{
    if (m_dayKey == key)
        return;
    m_dayKey = key;
    emit dayKeyChanged();
    rebuild();
}

void NoteListModel::setKind(int kind)
{
    const NoteKind next = kindOf(kind);
    if (m_kind == next)
        return;
    m_kind = next;
    emit kindChanged();
    rebuild();
}

void NoteListModel::rebuild()
{
    // Read now, because applyRowChanges alters m_rows, which count() measures.
    const int before = count();
    std::vector<Note> next;
    // The old set is copied first: the comparison below needs both the old and the new one.
    const QSet<QString> wasUnsent = m_unsent;
    if (m_controller) {
        next = m_controller->state().on(m_dayKey, m_kind);
        // Updated before the rows are announced, since a view may answer an announcement by
        // calling data(), which reads m_unsent. Without a controller, both the set and the new
        // rows are empty and the list clears.
        m_unsent = m_controller->state().unsent;
    } else {
        m_unsent.clear();
    }
    // Row by row, so that the list keeps its place across a save or a sync.
    applyRowChanges(
        m_rows, std::move(next), [](const Note &note) { return note.id; },
        [&](const Note &a, const Note &b) {
            // The unsent mark is not part of Note, so equality alone would miss it. A note with
            // the same text that was unsent and is now sent compares true against false, and its
            // row counts as changed.
            return a == b && wasUnsent.contains(a.id) == m_unsent.contains(b.id);
        },
        VORELA_ROW_ANNOUNCE);
    // One note replaced by another leaves the count at, say, 4, and this signal stays silent.
    if (count() != before)
        emit countChanged();
}

} // namespace vorela

#include "moc_notes_model.cpp"
