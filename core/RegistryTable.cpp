#include "RegistryTable.h"

std::string RegistryOf(const TWhoisServer& server)
{
    if (!server.Host.empty())
        return server.Host + ":" + std::to_string(server.Port);
    return server.RdapBase;
}
