#pragma once

// The books screen: the books being read under one heading and the finished ones under another, each card
// with its progress; and the operations the book and page sheets end in.

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class BooksController;
struct Book;

class BooksModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/journal/journal_controllers.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::BooksController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY viewChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "label" or "book"
        LabelRole,
        BookIdRole,
        TitleRole,
        AuthorRole,
        FinishedRole,
        UnsentRole,
        ProgressRole,
        PercentTextRole,
        PagesTextRole,
    };
    Q_ENUM(Role)

    explicit BooksModel(QObject *parent = nullptr);
    ~BooksModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    BooksController *controller() const;
    void setController(BooksController *controller);
    bool isEmpty() const;

    // A card's lines: the rounded percentage with "٪", and the pages read and left (or the finished line).
    static QString percentText(const Book &book);
    static QString pagesText(const Book &book);

    // The stored book for the sheets: {title, author, total, current (Persian digits), totalPages, currentPage};
    // empty when it is gone.
    Q_INVOKABLE QVariantMap record(const QString &bookId) const;
    Q_INVOKABLE QString deleteQuestion(const QString &bookId) const;

    // True when the sheet may close (stored, nothing to store, or gone meanwhile and the user told); false when
    // the sheet's fields have a problem or the store refused.
    Q_INVOKABLE bool add(const QString &title, const QString &author, const QString &totalText,
                         const QString &currentText);
    // `opened` is the record the sheet opened with: only the fields that differ from it are written.
    Q_INVOKABLE bool save(const QString &bookId, const QVariantMap &opened, const QString &title,
                          const QString &author, const QString &totalText, const QString &currentText);
    // A page that reaches the end congratulates the user.
    Q_INVOKABLE bool setPage(const QString &bookId, int page);
    Q_INVOKABLE bool readAgain(const QString &bookId);
    Q_INVOKABLE bool remove(const QString &bookId);

signals:
    void controllerChanged();
    void viewChanged();

private:
    struct Row;
    void rebuild();

    QPointer<BooksController> m_controller;
    QMetaObject::Connection m_connection;
    std::vector<Row> m_rows;
};

} // namespace vorela
