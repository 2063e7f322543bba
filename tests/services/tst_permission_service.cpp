#include "services/permission_service.h"

#include <QtTest>

using vorela::PermissionService;

class TestPermissionService : public QObject
{
    Q_OBJECT
private slots:
    // The desktop needs no permission for reminders and opens no system settings.
    void desktopAnswers()
    {
        PermissionService service;
        QVERIFY(service.status().isEmpty());
        QVERIFY(service.allGranted());
        service.requestAll();
        service.request(QStringLiteral("notification"));
        QVERIFY(service.allGranted());
        QVERIFY(service.notificationsEnabled());
        QVERIFY(!service.isXiaomi());
        QVERIFY(!service.openNotificationSettings());
        QVERIFY(!service.openAutostart());
    }
};

QTEST_GUILESS_MAIN(TestPermissionService)
#include "tst_permission_service.moc"
