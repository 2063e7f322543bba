#pragma once

// The state behind the main shell: the current tab and the tabs opened so far, the app-bar title, and the
// open-and-resume sequence with its birthday greeting. QML makes one per shell it shows.

#include "app/app_tabs.h"
#include "app/open_sequence.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vorela {

class AppLifecycle;

// What the sequence calls, in this order. An unset step is left out.
struct ShellOpenSteps
{
    OpenSequence::AsyncStep plannerSync;
    OpenSequence::AsyncStep azanReschedule;
    OpenSequence::AsyncStep profileRefresh;
    // With the profile the session holds after the refresh.
    OpenSequence::AsyncStep birthdayReschedule;
    std::function<bool(const QDateTime &now)> birthdayIsToday;
    std::function<bool()> celebratedThisYear;
    std::function<void()> refreshRemoteConfig; // started, not awaited
    std::function<void()> refreshCatalog;      // started, not awaited; first open only
};

class MainShellController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QList<int> visited READ visited NOTIFY visitedChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The active space is study (otherwise daily); the shell binds it to the space controller.
    Q_PROPERTY(bool studySpace READ studySpace WRITE setStudySpace NOTIFY studySpaceChanged)
    // The profile's birth date and name as one text; a change reschedules the birthday alarm.
    Q_PROPERTY(QString profileSignature READ profileSignature WRITE setProfileSignature NOTIFY profileSignatureChanged)

public:
    // For QML: the steps and the clock the start-up registered.
    explicit MainShellController(QObject *parent = nullptr);
    MainShellController(ShellOpenSteps steps, const Clock &clock, QObject *parent = nullptr);
    ~MainShellController() override;

    static void setStepsFactory(std::function<ShellOpenSteps()> factory);
    static void setClock(const Clock *clock);
    // Every resume of this lifecycle runs the sequence of each shell that is shown.
    static void setLifecycle(AppLifecycle *lifecycle);

    int currentTab() const { return static_cast<int>(m_tab); }
    QVariantList tabs() const;
    QList<int> visited() const;
    QString title() const { return apptabs::title(m_tab, m_study); }
    bool studySpace() const { return m_study; }
    void setStudySpace(bool study);
    QString profileSignature() const { return m_profileSignature; }
    void setProfileSignature(const QString &signature);

    Q_INVOKABLE void open(int tab);
    Q_INVOKABLE bool isVisited(int tab) const;
    // The shell's page is complete: the first pass, the only one that refreshes the catalog.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void resume();

    OpenSequence &sequence() { return *m_sequence; }
    BirthdayGreeting &greeting() { return *m_greeting; }

signals:
    void currentTabChanged();
    void visitedChanged();
    void titleChanged();
    void studySpaceChanged();
    void profileSignatureChanged();
    // Push the birthday greeting as a full-screen page (and go on without waiting for it).
    void birthdayScreenRequested();

private:
    void build();

    ShellOpenSteps m_steps;
    const Clock &m_clock;
    std::unique_ptr<OpenSequence> m_sequence;
    std::unique_ptr<BirthdayGreeting> m_greeting;
    AppTab m_tab = AppTab::Today;
    QList<AppTab> m_visited{AppTab::Today};
    bool m_study = false;
    QString m_profileSignature;
    bool m_profileSignatureSet = false;
};

} // namespace vorela
