/*
 * Shows a desktop notification by calling Notify on the freedesktop notification service over the
 * session D-Bus, and reports whether the call was sent.
 */
#include "DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
} // namespace

bool NotifyDesktop(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus or a registered notification service, nothing is sent and false is
    // returned.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(Service))
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/org/freedesktop/Notifications"), Service, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    notify << QStringLiteral("Sollentra") << 0u << QStringLiteral("sollentra") << summary << body
           << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("sollentra")}}
           << -1;
    // send only queues the call without waiting for a reply, so true means the call was sent, not
    // that a notice appeared.
    return bus.send(notify);
}
