/*
 * Opens the desktop's file or folder dialog through the portal on the session bus and turns its
 * answer into one local URL. open() subscribes to the request object's Response signal, then sends
 * the call asynchronously; the call's reply only confirms the request or reports an error, while
 * the user's choice comes through onResponse(). m_handle names the request listened to, m_calling
 * marks a call still waiting for its reply, and m_serial tells calls apart. Responses and close()
 * go through finish(), which drops the subscription before accepted or rejected is emitted; a call
 * that fails ends in unavailable.
 */
#include "services/portal_file_chooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

namespace vorela {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

// The portal's filter: a label and its patterns, each (0, glob) or (1, MIME type): a(sa(us)).
struct PortalPattern
{
    uint kind = 0;
    QString pattern;
};
struct PortalFilter
{
    QString label;
    QList<PortalPattern> patterns;
};
using PortalFilters = QList<PortalFilter>;

} // namespace

} // namespace vorela

// Declared at global scope, since the macro specialises a Qt template, and before registerTypes()
// uses the types.
Q_DECLARE_METATYPE(vorela::PortalPattern)
Q_DECLARE_METATYPE(vorela::PortalFilter)

namespace vorela {

namespace {

// The order and types written here are the wire format: a uint and a string give (us), and the
// reading operator must take them in the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalPattern &pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalPattern &pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.label << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.label >> filter.patterns;
    argument.endStructure();
    return argument;
}

void registerTypes()
{
    // Qt can marshal the filters inside a QVariant only once their types are registered; the
    // static initialiser does it on the first call, and later choosers skip it.
    static const bool done = [] {
        qDBusRegisterMetaType<PortalPattern>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<PortalFilters>();
        return true;
    }();
    Q_UNUSED(done);
}

// The window the dialog belongs to, as the portal names it ("x11:<hex id>"; empty elsewhere).
QString parentWindow()
{
    // A window id of 60817415 gives "x11:3a00007".
    const QWindow *window = QGuiApplication::focusWindow();
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

// The request object the portal makes for a call with `token`, as its documentation names it.
QString expectedHandle(const QDBusConnection &bus, const QString &token)
{
    // A base service of ":1.42" and the token "vorela1234_1" give
    // /org/freedesktop/portal/desktop/request/1_42/vorela1234_1. The dot is replaced because an
    // object path allows only letters, digits and underscores between its slashes.
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return kPath + QStringLiteral("/request/") + sender + u'/' + token;
}

} // namespace

PortalFileChooser::PortalFileChooser(QObject *parent) : QObject(parent)
{
    registerTypes();
}

PortalFileChooser::~PortalFileChooser()
{
    closePortal();
}

void PortalFileChooser::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void PortalFileChooser::setNameFilters(const QStringList &filters)
{
    if (m_nameFilters == filters)
        return;
    m_nameFilters = filters;
    emit nameFiltersChanged();
}

void PortalFileChooser::setSelectFolder(bool folder)
{
    if (m_selectFolder == folder)
        return;
    m_selectFolder = folder;
    emit selectFolderChanged();
}

// "Images (*.png *.jpg)" gives the label "Images" and two patterns. The first group is greedy, so
// only the last parentheses count: "Songs (all) (*.mp3)" keeps "Songs (all)" as its label. Text
// without closing parentheses at its end, such as "*.mp3", serves as both label and pattern.
std::pair<QString, QStringList> PortalFileChooser::splitFilter(const QString &filter)
{
    static const QRegularExpression withPatterns(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = withPatterns.match(filter);
    if (!match.hasMatch())
        return {filter.trimmed(), {filter.trimmed()}};
    return {match.captured(1).trimmed(), match.captured(2).split(u' ', Qt::SkipEmptyParts)};
}

void PortalFileChooser::open()
{
    if (busy())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fail(QStringLiteral("no session bus"));
        return;
    }

    // The process id and a serial that grows with each call keep request paths distinct: process
    // 1234 uses vorela1234_1, then vorela1234_2.
    const QString token = QStringLiteral("vorela%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    // Listened to before the call, so that an answer sent before the call's own reply is not missed.
    listen(expectedHandle(bus, token));

    PortalFilters filters;
    for (const QString &nameFilter : m_nameFilters) {
        const auto [label, patterns] = splitFilter(nameFilter);
        PortalFilter filter{label, {}};
        for (const QString &pattern : patterns)
            filter.patterns.append({0, pattern});
        filters.append(filter);
    }
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (m_selectFolder)
        options.insert(QStringLiteral("directory"), true);
    if (!filters.isEmpty())
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kChooser, QStringLiteral("OpenFile"));
    call << parentWindow() << m_title << options;
    m_calling = true;
    emit busyChanged();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    const quint64 serial = m_serial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // A late reply must not touch newer state. If the response or close() came first, finish()
        // has already cleared m_calling; if another open() followed, m_serial has moved on, say
        // from 1 to 2, while this handler still holds 1.
        if (serial != m_serial || !m_calling)
            return;
        m_calling = false;
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            stopListening();
            emit busyChanged();
            fail(reply.error().name() + QStringLiteral(": ") + reply.error().message());
            return;
        }
        // An older portal names the request its own way: listen there instead.
        const QString handle = reply.value().path();
        if (!m_handle.isEmpty() && handle != m_handle)
            listen(handle);
        emit busyChanged();
    });
}

void PortalFileChooser::close()
{
    if (m_handle.isEmpty())
        return;
    // Sent first, since finish() clears the handle that Close is addressed to.
    closePortal();
    finish();
    emit rejected();
}

void PortalFileChooser::closePortal()
{
    if (!m_handle.isEmpty())
        QDBusConnection::sessionBus().asyncCall(
            QDBusMessage::createMethodCall(kService, m_handle, kRequest, QStringLiteral("Close")));
}

void PortalFileChooser::listen(const QString &handle)
{
    // Dropping the old subscription first keeps at most one request listened to, also when open()
    // moves to the path the portal returned.
    stopListening();
    m_handle = handle;
    QDBusConnection::sessionBus().connect(kService, m_handle, kRequest, QStringLiteral("Response"), this,
                                          SLOT(onResponse(uint, QVariantMap)));
}

void PortalFileChooser::stopListening()
{
    if (m_handle.isEmpty())
        return;
    // The arguments must match those of the connect in listen(), so the handle is cleared only
    // afterwards.
    QDBusConnection::sessionBus().disconnect(kService, m_handle, kRequest, QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    m_handle.clear();
}

void PortalFileChooser::finish()
{
    // Read before the state is cleared, so that busyChanged is emitted only when there was
    // something to end.
    const bool was = busy();
    m_calling = false;
    stopListening();
    if (was)
        emit busyChanged();
}

void PortalFileChooser::fail(const QString &why)
{
    qInfo().noquote() << "PortalFileChooser: no desktop file chooser, Qt's dialog instead:" << why;
    // Always after open() returned, so that a caller can connect and open in either order.
    QTimer::singleShot(0, this, &PortalFileChooser::unavailable);
}

void PortalFileChooser::onResponse(uint code, const QVariantMap &results)
{
    try {
        // Done before any result is emitted, so that a slot reacting to accepted or rejected finds
        // this request closed and can open the next one.
        finish();
        if (code != 0) {
            emit rejected();
            return;
        }
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        // Only the first address is used; value(0) gives an empty string when the list is missing
        // or empty, which the check below rejects.
        const QString first = uris.value(0);
        const QUrl url(first, QUrl::StrictMode);
        if (first.isEmpty() || first.size() > kMaxUriLength || !url.isValid() || !url.isLocalFile()) {
            qWarning().noquote() << "PortalFileChooser: the portal answered no local file:" << first.left(200);
            emit rejected();
            return;
        }
        emit accepted(url);
    } catch (const std::exception &e) {
        qWarning() << "PortalFileChooser: the answer could not be read:" << e.what();
        emit rejected();
    }
}

} // namespace vorela

#include "moc_portal_file_chooser.cpp"
