// Prepares a home folder in which Vorela starts signed in and plays background music, so that it loads its
// sound module at once: a complete profile in the store, the welcome seen, the tokens in the encrypted token
// file (where the program looks when no keyring answers) and the music settings on, with the given sound file.
//   prepare_home HOME SOUND_FILE
// The package check uses it; the home's folders follow the XDG variables it sets for the program.
#include "data/api/encrypted_file_secret_store.h"
#include "data/local/local_store.h"
#include "data/models/user_profile.h"
#include "state/music/music_controller.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: prepare_home HOME SOUND_FILE\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QFileInfo sound(QString::fromLocal8Bit(argv[2]));
    if (!sound.isFile()) {
        std::fprintf(stderr, "prepare_home: %s is not a file\n", argv[2]);
        return 1;
    }
    try {
        vorela::LocalStore store(home + QStringLiteral("/Documents"));
        store.init();
        vorela::UserProfile profile;
        profile.id = QStringLiteral("u-package");
        profile.phone = QStringLiteral("09120000000");
        profile.name = QStringLiteral("سارا");
        profile.birthDate = QStringLiteral("1995-06-14");
        profile.education = QStringLiteral("کارشناسی");
        store.set(QString::fromLatin1(vorela::storekeys::profile), profile.toJson());
        store.set(QString::fromLatin1(vorela::storekeys::welcomeDone), true);
        const vorela::MusicSettings music = vorela::MusicSettings().withTrack(
            sound.absoluteFilePath(), vorela::MusicSettings::Source::Device, sound.baseName());
        store.set(QStringLiteral("music_settings"), music.toJson()); // the music controller's key
        vorela::EncryptedFileSecretStore tokens(home + QStringLiteral("/.local/share/Vorela/Vorela/tokens.bin"));
        tokens.writeNow({{QStringLiteral("access_token"), QStringLiteral("package-access")},
                         {QStringLiteral("refresh_token"), QStringLiteral("package-refresh")}});
    } catch (const std::exception &e) {
        std::fprintf(stderr, "prepare_home: %s\n", e.what());
        return 1;
    }
    return 0;
}
