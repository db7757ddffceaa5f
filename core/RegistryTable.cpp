/*
 * Builds the names a registry is shown and counted by: its WHOIS host with any port other than 43,
 * or else its RDAP address's host.
 */
#include "RegistryTable.h"

std::string ServerName(std::string_view host, uint16_t port)
{
    std::string name(host);
    if (port != 43)
        name += ":" + std::to_string(port);
    return name;
}

std::string RegistryOf(const TWhoisServer& server)
{
    return server.Host.empty() ? HostOf(server.RdapBase) : ServerName(server.Host, server.Port);
}

std::string HostOf(std::string_view address)
{
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    // A port after the host is cut off too: "h:8443/x" gives "h".
    return std::string(address.substr(0, address.find_first_of("/:")));
}
