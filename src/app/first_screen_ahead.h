#pragma once

#include <QObject>
#include <QString>

class QQmlComponent;
class QQmlEngine;

namespace vorela {

class LocalStore;

// Once the engine's loader thread has loaded the types of the interface's root, it goes on with those of the
// screen that comes after it, while the interface thread makes the root: when the gates then show that screen,
// its types are in or on their way. Which screen comes first is a guess from the store, since the tokens are read
// later, on a worker: a wrong guess costs only the loading done ahead, on the loader thread.
class FirstScreenAhead
{
public:
    enum class Screen { Shell, SignIn };
    // The shell (with its today tab) for an account that has seen the welcome, else the sign-in page.
    static Screen likely(const LocalStore &store);

    // The screen's types start loading once `root` (loading ahead) is in, or at loadTypes().
    FirstScreenAhead(QQmlEngine &engine, QQmlComponent *root, Screen screen);
    ~FirstScreenAhead();
    FirstScreenAhead(const FirstScreenAhead &) = delete;
    FirstScreenAhead &operator=(const FirstScreenAhead &) = delete;
    void loadTypes();

private:
    QQmlEngine &m_engine;
    Screen m_screen;
    bool m_typesLoading = false;
    QMetaObject::Connection m_rootLoaded;
};

// Starts loading the types of the file at `address` (its compiled code, its imports, the files it uses) on the
// engine's loader thread, without waiting. Loading the same address later takes what is done and waits only for
// the rest. The component is the engine's, so what it loaded stays with the engine.
QQmlComponent *loadAhead(QQmlEngine &engine, const QString &address);

} // namespace vorela
