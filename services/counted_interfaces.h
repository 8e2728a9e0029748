#pragma once

#include "platform/machine_readings.h"
#include "services/system_sample.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Which network interfaces count towards the machine's traffic.
namespace CountedInterfaces {

// Interfaces that only relay traffic another interface counts already:
// wireless direct links, bridges, access points, host-to-device links, 6-in-4
// tunnels, and on Linux the loopback, container and virtual-machine links.
bool isLeftOut(const QString& name);

// Tunnels carry traffic that a physical interface carries again.
bool isTunnel(const QString& name);

using DefaultRoute = std::function<std::optional<QString>()>;

// The counters of the interfaces that are up, not the loopback and not left
// out. When tunnels are among them, `defaultRoute` is asked once: a tunnel
// that carries the default route is then counted alone, and otherwise the
// tunnels are dropped.
QMap<QString, InterfaceBytes> select(const std::vector<platform::NetworkInterface>& interfaces,
                                     const DefaultRoute& defaultRoute);

}  // namespace CountedInterfaces
