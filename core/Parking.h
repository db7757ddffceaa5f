// The parking and sales services whose name servers a taken name is delegated to while its owner
// offers it for sale or shows advertising on it: the domains their name servers live under, read
// from the program's own dated list (parking.txt).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TParkingServices
{
  public:
    // The list's text: "DOMAIN NAME" a line, "#" starting a comment; a line without a name is skipped.
    static TParkingServices Parse(std::string_view text);
    // Reads fileName; throws std::runtime_error naming it when it cannot be read.
    static TParkingServices Load(const std::string& fileName);

    // The service whose name servers host (e.g. "ns1.sedoparking.com") is one of; empty for none.
    std::string_view Of(std::string_view host) const;
    bool Empty() const { return FServices.empty(); }

  private:
    std::vector<std::pair<std::string, std::string>> FServices; // domain, name
};
