/*
 * Decides whether an installed program can open links of a given scheme by reading the desktop's
 * own configuration. On Unix systems other than macOS and Android, the environment first yields an
 * ordered list of directories, then the association lists in them fill one shared record of named
 * and removed ids, and last the desktop entries are indexed by id. Named ids are tried first, then
 * entries that declare the scheme themselves. Directory order carries precedence throughout, so
 * the lists must be read before any entry is judged. Other platforms get no answer.
 */
#include "services/scheme_handlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

namespace vorela {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)

namespace {

// A file of more than 262144 bytes reads as no lines at all, not as a cut-off start.
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxEntries = 5000;

// An empty variable counts as unset and takes the fallback. Relative parts are dropped, so "a:/b"
// gives just "/b", and a value with only relative parts gives an empty list, not the fallback.
QStringList pathList(const char *variable, const QString &fallback)
{
    QStringList out;
    const QString value = qEnvironmentVariable(variable);
    for (const QString &part : (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(part))
            out << QDir::cleanPath(part);
    }
    return out;
}

// Unlike in pathList, a relative value falls back here too, so the result is one usable directory.
QString homePath(const char *variable, const QString &underHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + underHome;
}

// The lines of a small text file; none for a missing, unreadable or oversized one.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    return QString::fromUtf8(file.read(kMaxFileBytes)).split(QLatin1Char('\n'));
}

// The value of `key` in the [Desktop Entry] group of an entry's lines (empty when absent).
QString entryValue(const QStringList &lines, const QString &key)
{
    // Keys before the first group header, or in other groups such as desktop actions, must not
    // count.
    bool inEntry = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first match wins and only the first "=" splits, so "Exec=app --x=1" gives "app
        // --x=1". A commented "#Exec" is a different key and doesn't match.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Filled by successive readMimeApps calls, from the highest precedence to the lowest.
struct Associations
{
    QStringList named;  // default and added, in precedence order
    QSet<QString> removed;
};

void readMimeApps(const QString &path, const QString &mime, Associations &out)
{
    QString group;
    for (QString line : readLines(path)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            group = line;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The comparison is case-sensitive, so the caller passes the type in lower case.
        if (eq <= 0 || line.left(eq).trimmed() != mime)
            continue;
        const QStringList ids = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString id : ids) {
            id = id.trimmed();
            if (id.isEmpty())
                continue;
            if (group == QLatin1String("[Removed Associations]"))
                out.removed.insert(id);
            else if ((group == QLatin1String("[Default Applications]") || group == QLatin1String("[Added Associations]"))
                     && !out.removed.contains(id))
                out.named << id;
        }
    }
}

// An entry that would run: not hidden, an application, its TryExec (when given) found.
bool usable(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    if (entryValue(lines, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    const QString type = entryValue(lines, QStringLiteral("Type"));
    // A missing Type is accepted; a stated one must be exactly "Application".
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return false;
    if (entryValue(lines, QStringLiteral("Exec")).isEmpty())
        return false;
    const QString tryExec = entryValue(lines, QStringLiteral("TryExec"));
    if (!tryExec.isEmpty()) {
        // An absolute TryExec is checked in place, while a bare name is searched for in PATH.
        const bool found = QDir::isAbsolutePath(tryExec) ? QFileInfo(tryExec).isExecutable()
                                                         : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found)
            return false;
    }
    return true;
}

} // namespace

std::optional<bool> desktopHandlesScheme(const QString &scheme)
{
    // A sandbox's opener asks the host through a portal; what is installed in here says nothing.
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP"))
        return std::nullopt;
    const QString mime = QStringLiteral("x-scheme-handler/") + scheme.toLower();

    const QString configHome = homePath("XDG_CONFIG_HOME", QStringLiteral(".config"));
    const QString dataHome = homePath("XDG_DATA_HOME", QStringLiteral(".local/share"));
    QStringList configDirs{configHome};
    configDirs += pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList applicationDirs{dataHome + QStringLiteral("/applications")};
    for (const QString &dir : pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        applicationDirs << dir + QStringLiteral("/applications");

    QStringList desktops;
    // "ubuntu:GNOME" leads to ubuntu-mimeapps.list, then gnome-mimeapps.list, both read before the
    // plain list of the same directory.
    for (const QString &name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << name.toLower();

    Associations associations;
    auto readAll = [&](const QStringList &dirs) {
        for (const QString &dir : dirs) {
            for (const QString &desktop : desktops)
                readMimeApps(dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"), mime, associations);
            readMimeApps(dir + QStringLiteral("/mimeapps.list"), mime, associations);
        }
    };
    // Configuration directories come before application directories, so a removal there blocks a
    // name found in the latter.
    readAll(configDirs);
    readAll(applicationDirs);

    // Desktop entries by their id ("sub/app.desktop" is "sub-app.desktop"); the first directory wins.
    QHash<QString, QString> entries;
    // Counts files over all directories together, duplicates included; once the limit is reached,
    // the remaining ones are treated as absent.
    int seen = 0;
    for (const QString &dir : applicationDirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && seen < kMaxEntries) {
            const QString path = it.next();
            ++seen;
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // A user's copy with Hidden=true therefore masks the system entry of the same id: the
            // id is taken, and usable then rejects it.
            if (!entries.contains(id))
                entries.insert(id, path);
        }
    }

    // A named entry needs no MimeType line of its own; a stale id without an installed entry is
    // passed over.
    for (const QString &id : associations.named) {
        if (entries.contains(id) && usable(readLines(entries.value(id))))
            return true;
    }
    // The hash has no fixed order, which is harmless because only the existence of a handler
    // matters, not which one is found.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (associations.removed.contains(it.key()))
            continue;
        const QStringList lines = readLines(it.value());
        const QStringList types = entryValue(lines, QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (types.contains(mime, Qt::CaseInsensitive) && usable(lines))
            return true;
    }
    return false;
}

#else

std::optional<bool> desktopHandlesScheme(const QString &)
{
    return std::nullopt;
}

#endif

} // namespace vorela
