#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <span>

class QQmlComponent;
class QQmlEngine;

namespace vorela {

class LocalStore;

// Once the engine's loader thread has loaded the types of the interface's root, it goes on with those of the
// screen that comes after it, while the interface thread makes the root: when the gates then show that screen,
// its types are in or on their way. Which screen comes first is a guess from the store, since the tokens are read
// later, on a worker: a wrong guess costs only the loading done ahead, on the loader thread.
//
// The shell's list makes its task tiles by address, so they are not among the shell's own types: where the store
// holds tasks, the tile's file is loaded ahead too, or the interface thread would stop at the first task row of its
// first frame while the loader thread loads it. A store without tasks loads none of the tile.
//
// The shell's fonts are made ahead as well (each by laying out a letter or two): the interface thread has them
// made by the time the shell is built, instead of stopping at each new size and weight in its first layout.
class FirstScreenAhead
{
public:
    enum class Screen { Shell, SignIn };
    // The shell (with its today tab) for an account that has seen the welcome, else the sign-in page.
    static Screen likely(const LocalStore &store);
    // Whether the first screen may show task rows: the store holds tasks.
    static bool likelyTaskRows(const LocalStore &store);

    struct FontUse
    {
        const char *family;
        int pixelSize;
        int weight; // QFont::Weight
        // Laid out in the font (UTF-8); empty: a Persian letter and digit, or a letter of an icon font.
        const char *sample = "";
    };
    // The files whose types are loaded ahead for the screen, in the order they are asked for.
    static QStringList filesOf(Screen screen, bool taskRows);

    // The fonts of the texts the shell shows in its first frame in a wide window (the side navigation, the app
    // bar and the today tab); none for the sign-in page, whose first frame is the loading spinner.
    static std::span<const FontUse> fontsOf(Screen screen);

    // The screen's types start loading once `root` (loading ahead) is in, or at loadTypes().
    FirstScreenAhead(QQmlEngine &engine, QQmlComponent *root, Screen screen, bool taskRows = false);
    ~FirstScreenAhead();
    FirstScreenAhead(const FirstScreenAhead &) = delete;
    FirstScreenAhead &operator=(const FirstScreenAhead &) = delete;
    void loadTypes();
    // True once every file loaded ahead is in (or failed); false before loadTypes().
    bool typesLoaded() const;
    // Makes the screen's fonts. Best called where the interface thread would otherwise wait: after the root is
    // made, while the shell's types load and the tokens are read.
    void prepareFonts() const;

private:
    QQmlEngine &m_engine;
    Screen m_screen;
    bool m_taskRows;
    bool m_typesLoading = false;
    QMetaObject::Connection m_rootLoaded;
    QList<QPointer<QQmlComponent>> m_ahead;
};

// Drops the engine's URL interceptors. The application engine sets a file selector, which looks for variants of
// every file and folder the engine loads in "+name" folders beside it; the interface ships none, so the selector
// only costs some resource lookups per file. Call it only while the engine loads nothing.
void dropUrlInterceptors(QQmlEngine &engine);

// Starts loading the types of the file at `address` (its compiled code, its imports, the files it uses) on the
// engine's loader thread, without waiting. Loading the same address later takes what is done and waits only for
// the rest. The component is the engine's, so what it loaded stays with the engine.
QQmlComponent *loadAhead(QQmlEngine &engine, const QString &address);

} // namespace vorela
