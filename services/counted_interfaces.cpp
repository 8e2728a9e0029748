/*
 * Chooses the interfaces whose byte counters make up the machine's traffic, so that the same bytes
 * are not counted twice. Names are classed by prefix: relays are dropped first, then either the
 * tunnel with the default route or the interfaces that are not tunnels remain.
 */
#include "services/counted_interfaces.h"

#include <QStringList>

namespace CountedInterfaces {

namespace {

bool beginsWithAny(const QString& name, const QStringList& prefixes) {
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

bool isLeftOut(const QString& name) {
    // The match is case-sensitive and from the start of the name: "br-" leaves out "br-1a2b",
    // while "br0" is still counted.
    static const QStringList prefixes{
        QStringLiteral("awdl"), QStringLiteral("llw"),    QStringLiteral("bridge"), QStringLiteral("ap"),
        QStringLiteral("anpi"), QStringLiteral("gif"),    QStringLiteral("stf"),    QStringLiteral("lo"),
        QStringLiteral("veth"), QStringLiteral("docker"), QStringLiteral("br-"),    QStringLiteral("virbr"),
        QStringLiteral("vnet"),
    };
    return beginsWithAny(name, prefixes);
}

bool isTunnel(const QString& name) {
    // "tun" does not cover "utun3", which starts with another letter, so both need an entry.
    static const QStringList prefixes{
        QStringLiteral("utun"), QStringLiteral("ipsec"), QStringLiteral("ppp"),
        QStringLiteral("tun"),  QStringLiteral("tap"),   QStringLiteral("wg"),
    };
    return beginsWithAny(name, prefixes);
}

QMap<QString, InterfaceBytes> select(const std::vector<platform::NetworkInterface>& interfaces,
                                     const DefaultRoute& defaultRoute) {
    QMap<QString, InterfaceBytes> counted;
    for (const platform::NetworkInterface& interface : interfaces) {
        if (!interface.up || interface.loopback || isLeftOut(interface.name)) continue;
        counted.insert(interface.name, {interface.received, interface.sent});
    }
    QStringList tunnels;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) {
        if (isTunnel(it.key())) tunnels.append(it.key());
    }
    if (tunnels.isEmpty()) return counted;

    const std::optional<QString> route = defaultRoute ? defaultRoute() : std::nullopt;
    // With the route on "utun3", "en0" is left out of the result. A route through "en0", or no
    // known route, falls through to the removal below.
    if (route && tunnels.contains(*route)) return {{*route, counted.value(*route)}};
    // The names were copied into a list first, so entries can be removed without disturbing an
    // iteration over the map.
    for (const QString& tunnel : std::as_const(tunnels)) counted.remove(tunnel);
    return counted;
}

}  // namespace CountedInterfaces
