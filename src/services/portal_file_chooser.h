#pragma once

// The desktop's own file chooser through the XDG desktop portal (org.freedesktop.portal.FileChooser.OpenFile):
// the desktop's dialog, in the desktop's language and with its own bookmarks. Where no portal answers (no session
// bus, no portal, a portal without a file chooser, no answer to the call within kCallTimeoutMs), `unavailable`
// tells the caller to show Qt's dialog instead; the user closing the desktop's dialog is `rejected`.
//
// One choice at a time: open() while one is shown does nothing. Only a local file (file://) is taken, at most
// kMaxUriLength long.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QDBusMessage;

namespace vorela {

class PortalFileChooser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // As Qt's dialogs take them: "Sounds (*.mp3 *.wav)".
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    // A folder in place of a file.
    Q_PROPERTY(bool selectFolder READ selectFolder WRITE setSelectFolder NOTIFY selectFolderChanged)
    // The desktop's dialog is being asked for or shown.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kCallTimeoutMs = 5000;
    static constexpr int kMaxUriLength = 4096;

    explicit PortalFileChooser(QObject *parent = nullptr);
    ~PortalFileChooser() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    bool selectFolder() const { return m_selectFolder; }
    void setSelectFolder(bool folder);
    bool busy() const { return !m_handle.isEmpty() || m_calling; }

    Q_INVOKABLE void open();
    // Closes the desktop's dialog when one is shown (it answers rejected).
    Q_INVOKABLE void close();

    // "Sounds (*.mp3 *.WAV)" → {"Sounds", {"*.mp3", "*.WAV"}}; a filter without a pattern list is its own pattern.
    static std::pair<QString, QStringList> splitFilter(const QString &filter);

signals:
    void titleChanged();
    void nameFiltersChanged();
    void selectFolderChanged();
    void busyChanged();
    void accepted(const QUrl &url);
    void rejected();
    void unavailable();

private slots:
    void onResponse(uint code, const QVariantMap &results);

private:
    void listen(const QString &handle);
    void stopListening();
    void closePortal();
    void finish();
    void fail(const QString &why);

    QString m_title;
    QStringList m_nameFilters;
    bool m_selectFolder = false;
    bool m_calling = false;
    QString m_handle;
    quint64 m_serial = 0;
};

} // namespace vorela
