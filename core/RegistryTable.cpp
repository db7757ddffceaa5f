#include "RegistryTable.h"

std::string RegistryOf(const TWhoisServer& server)
{
    if (!server.Host.empty())
        return server.Host + ":" + std::to_string(server.Port);
    return server.RdapBase;
}

std::string HostOf(std::string_view address)
{
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    return std::string(address.substr(0, address.find_first_of("/:")));
}

std::string RegistryName(const TWhoisServer& server)
{
    return server.Host.empty() ? HostOf(server.RdapBase) : server.Host;
}
