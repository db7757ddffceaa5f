// A desktop notification reaches the freedesktop notification service over a real session bus: a
// dbus-daemon of the test's own, with a stand-in for the desktop's service on it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "DesktopNotice.h"

namespace {

// What a desktop's notification service hears.
class TNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QStringList Heard; // "app | summary | body | desktop-entry"

  public slots:
    Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString&, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        Heard << app + " | " + summary + " | " + body + " | " + hints.value("desktop-entry").toString();
        return uint(Heard.size());
    }
};

TEST(DesktopNotice, ReachesTheNotificationServiceOnTheSessionBusAndSaysWhenThereIsNone)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir folder;
    const QString address = "unix:path=" + folder.filePath("bus");
    QProcess bus;
    bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--address=" + address, "--print-address"});
    ASSERT_TRUE(bus.waitForReadyRead(10000)) << "dbus-daemon did not start";
    // The program's own connection is made at its first use, from the environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    EXPECT_FALSE(NotifyDesktop("alpha.com is now available", "")) << "no service on the bus yet";

    QDBusConnection desktop = QDBusConnection::connectToBus(address, "desktop");
    ASSERT_TRUE(desktop.isConnected());
    TNotificationService service;
    ASSERT_TRUE(desktop.registerObject("/org/freedesktop/Notifications", &service,
                                       QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.Notifications"));

    EXPECT_TRUE(NotifyDesktop("alpha.com is now available", "alpha.com: registered \u2192 available"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.Heard.isEmpty(); }, 5000));
    EXPECT_EQ(service.Heard, QStringList{"Sollentra | alpha.com is now available | alpha.com: registered "
                                         "\u2192 available | sollentra"});
    QDBusConnection::disconnectFromBus("desktop");
    bus.terminate();
    bus.waitForFinished();
}

} // namespace

#include "DesktopNotice_test.moc"
