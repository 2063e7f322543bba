#pragma once

// The appearance screen's side of the choices: the service's lists of sounds and backgrounds, and each choice
// made there (an item, the built-in one, or an own file) with its messages. One per screen; the choices
// themselves are kept by the account's AppearanceController.

#include "data/models/media_item.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vorela {

class AppearanceController;

class AppearanceChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList sounds READ sounds NOTIFY listsChanged)
    Q_PROPERTY(QVariantList backgrounds READ backgrounds NOTIFY listsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The sound being downloaded ("" for none) and how far it is (0..1).
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit AppearanceChoices(QObject *parent = nullptr);
    ~AppearanceChoices() override;

    QVariantList sounds() const;
    QVariantList backgrounds() const;
    bool loading() const { return m_loading > 0; }
    bool busy() const { return m_busy > 0; }
    QString downloadingId() const { return m_downloadingId; }
    double progress() const { return m_progress; }

    Q_INVOKABLE void loadLists();
    // By the item's id in the loaded list; "" is the built-in one.
    Q_INVOKABLE void chooseSound(const QString &id);
    Q_INVOKABLE void chooseBackground(const QString &id);
    // A file the user picked in the system's dialog.
    Q_INVOKABLE void chooseOwnSound(const QUrl &file);
    Q_INVOKABLE void chooseOwnBackground(const QUrl &file);

signals:
    void listsChanged();
    void loadingChanged();
    void busyChanged();
    void progressChanged();

private:
    AppearanceController *controller() const;
    void setBusy(int delta);
    void setLoading(int delta);

    QList<MediaItem> m_sounds;
    QList<MediaItem> m_backgrounds;
    int m_loading = 0;
    int m_busy = 0;
    QString m_downloadingId;
    double m_progress = 0;
};

} // namespace vorela
