#pragma once

// The columns screen and its dialog: the timed columns of the current space with the number of tasks in each,
// and the draft of one column being added or edited.
//
// Clock texts may come from the service in any shape ("5:00", ""). Such a text is shown as it is and kept as it
// is until the user picks a time (other code compares the stored texts); the time picker opens on the default
// instead, and the list puts such a column after the well-formed ones.

#include "data/models/category.h"
#include "data/models/space.h"
#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vorela {

class PlannerController;

namespace columnedit {

inline const QString kDefaultStart = QStringLiteral("05:00");
inline const QString kDefaultEnd = QStringLiteral("06:00");
inline const QString kEndOfDay = QStringLiteral("24:00");

// Two-digit hour 00..23, ":", two-digit minute 00..59; an end may also be "24:00".
bool isClock(QStringView text, bool isEnd = false);

struct PickerTime
{
    int hour = 0;
    int minute = 0;
    bool operator==(const PickerTime &) const = default;
};
// Where the time picker opens for a stored start or end: the end of the day opens on 00:00, a malformed text on
// the default.
PickerTime pickerTime(QStringView stored, bool isStart);
// The text a picked time is kept as; an end picked at 00:00 is the end of the day, "24:00".
QString pickedText(int hour, int minute, bool isStart);

// The refusal text when the end is not after the start; nothing when the pair may be saved. Texts left as the
// service sent them are compared by their minutes when they can be read, and not at all otherwise.
std::optional<QString> validate(QStringView start, QStringView end);

// The list order of a column by its start: a well-formed clock text, or after all of them.
QString sortKey(const std::optional<QString> &start);

} // namespace columnedit

class ColumnsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY viewChanged)
    Q_PROPERTY(QString space READ spaceText NOTIFY viewChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        ColumnIdRole = Qt::UserRole + 1,
        TitleRole,    // the title, or the range when the title is blank
        SubtitleRole, // the range under a title, "" when the title is blank
        CountTextRole,
        SpaceRole,
    };
    Q_ENUM(Role)

    explicit ColumnsModel(QObject *parent = nullptr);
    ~ColumnsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    QString screenTitle() const;
    QString spaceText() const { return spaceName(m_space); }
    bool isEmpty() const { return m_rows.empty(); }
    QVariantMap texts() const;
    std::vector<Category> listed() const
    {
        std::vector<Category> columns;
        columns.reserve(m_rows.size());
        for (const Row &row : m_rows)
            columns.push_back(row.column);
        return columns;
    }

    // The delete confirmation's question for a listed column.
    Q_INVOKABLE QString deleteQuestion(const QString &columnId) const;
    // Takes the column's tasks out of it and deletes it; a failure is reported to the user.
    Q_INVOKABLE void deleteColumn(const QString &columnId);

signals:
    void plannerChanged();
    void viewChanged();

private:
    void rebuild();

    PlannerBinding m_planner;
    Space m_space = Space::daily;
    // A column and how many tasks it holds.
    struct Row
    {
        Category column;
        int count = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };
    std::vector<Row> m_rows;
};

// One column in the dialog: its start, end and title until it is saved through the planner.
class ColumnDraft : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY draftChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY draftChanged)
    Q_PROPERTY(QString start READ start NOTIFY draftChanged)
    Q_PROPERTY(QString end READ end NOTIFY draftChanged)
    Q_PROPERTY(QString startButton READ startButton NOTIFY draftChanged)
    Q_PROPERTY(QString endButton READ endButton NOTIFY draftChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY draftChanged)
    Q_PROPERTY(int titleLimit READ titleLimit CONSTANT)
    // The title field's counter: length "/" limit in Persian digits.
    Q_PROPERTY(QString titleCounter READ titleCounter NOTIFY draftChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr int kTitleLimit = 60;

    explicit ColumnDraft(QObject *parent = nullptr);

    PlannerController *planner() const;
    void setPlanner(PlannerController *planner);

    bool isNew() const { return m_new; }
    QString dialogTitle() const;
    QString start() const { return m_start; }
    QString end() const { return m_end; }
    QString startButton() const;
    QString endButton() const;
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    int titleLimit() const { return kTitleLimit; }
    QString titleCounter() const;
    QVariantMap texts() const;

    // A new column of `space` ("study", or daily for anything else) with the default band and no title.
    Q_INVOKABLE void startNew(const QString &space);
    // The column of that id as the state holds it; false (and a new draft) when there is none.
    Q_INVOKABLE bool load(const QString &columnId);
    void load(const Category &column);

    Q_INVOKABLE int pickerHour(bool isStart) const;
    Q_INVOKABLE int pickerMinute(bool isStart) const;
    Q_INVOKABLE void pick(bool isStart, int hour, int minute);

    // The column the dialog closes with, or the refusal text. An edit applies the three fields to the column as
    // the planner holds it now (not as it was when the dialog opened), so what the dialog does not show stays.
    std::optional<Category> result(QString *refusal = nullptr) const;
    // True when an edited column is no longer in the planner (deleted elsewhere while the dialog was open).
    bool gone() const;
    // Validates and stores the column through the planner. False, with the refusal shown to the user, when the
    // end is not after the start or storing failed: the dialog stays open. An edited column deleted meanwhile
    // is not stored again: that is said, and the answer is true (nothing is left to edit).
    Q_INVOKABLE bool save();

signals:
    void plannerChanged();
    void draftChanged();

private:
    QPointer<PlannerController> m_planner;
    std::optional<Category> m_base;
    bool m_new = true;
    QString m_start;
    QString m_end;
    QString m_title;
};

} // namespace vorela
