// The parking and sales services whose name servers a taken name is delegated to while its owner
// offers it for sale or shows advertising on it: one table, dated, of the domains their name
// servers live under.
#pragma once

#include <string_view>

// The service whose name servers host (e.g. "ns1.sedoparking.com") is one of; empty for none.
std::string_view ParkingServiceOf(std::string_view host);
