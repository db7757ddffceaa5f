#include "Parking.h"

#include <iterator>

#include "myutils.h"

namespace {
struct TParkingService
{
    std::string_view Domain; // the name servers are this domain or below it
    std::string_view Name;
};

// As the services named their name servers in 2026; a service that moves its servers is missed,
// never a name wrongly called parked.
constexpr TParkingService ParkingServices[] = {
    {"sedoparking.com", "Sedo"},
    {"parkingcrew.net", "ParkingCrew"},
    {"bodis.com", "Bodis"},
    {"above.com", "Above.com"},
    {"dan.com", "Dan.com"},
    {"afternic.com", "Afternic"},
    {"hugedomains.com", "HugeDomains"},
    {"undeveloped.com", "Undeveloped"},
    {"parklogic.com", "ParkLogic"},
    {"uniregistrymarket.link", "Uniregistry Market"},
    {"domainmarket.com", "DomainMarket"},
    {"park.do", "Park.do"},
};
} // namespace

std::string_view ParkingServiceOf(std::string_view host)
{
    if (host.ends_with('.'))
        host.remove_suffix(1);
    for (const TParkingService& service : ParkingServices) {
        if (host.size() < service.Domain.size())
            continue;
        const std::string_view tail = host.substr(host.size() - service.Domain.size());
        if (EqualNoCase(tail, service.Domain) &&
            (host.size() == tail.size() || host[host.size() - tail.size() - 1] == '.'))
            return service.Name;
    }
    return {};
}
