/*
 * Builds the list of parking services from text or a file, and finds which service a name server's
 * host belongs to. Parse turns each line into a lower-cased domain and its service name, and Load
 * reads a whole file and hands its text to Parse. Of walks the pairs in list order and returns the
 * first whose domain the host ends with on a label boundary.
 */
#include "Parking.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "SafeFile.h"
#include "myutils.h"

TParkingServices TParkingServices::Parse(std::string_view text)
{
    TParkingServices services;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        // Everything from the first "#" on is dropped, so a line that is only a comment is left
        // without a domain and skipped below.
        if (const std::size_t comment = line.find('#'); comment != std::string::npos)
            line.erase(comment);
        std::istringstream fields(line);
        std::string domain, name;
        // The name is the rest of the line after the domain and its blanks, so it may hold spaces:
        // "park.example Some Service" gives the name "Some Service".
        if (!(fields >> domain) || !std::getline(fields >> std::ws, name) || name.empty())
            continue;
        // Trims trailing blanks, and the carriage return that a file with CRLF line ends leaves
        // behind.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
            name.pop_back();
        services.FServices.emplace_back(LowerCase(domain), name);
    }
    return services;
}

TParkingServices TParkingServices::Load(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        ThrowFileError("Cannot read the list of parking services", fileName, errno);
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

std::string_view TParkingServices::Of(std::string_view host) const
{
    // A fully qualified host's final dot is dropped, so "ns1.park.example." still matches
    // "park.example".
    if (host.ends_with('.'))
        host.remove_suffix(1);
    for (const auto& [domain, name] : FServices) {
        if (host.size() < domain.size())
            continue;
        const std::string_view tail = host.substr(host.size() - domain.size());
        // The match must end on a label boundary: "ns1.park.example" and "park.example" itself
        // match the domain "park.example", but "ns1.mypark.example" does not.
        if (EqualNoCase(tail, domain) &&
            (host.size() == tail.size() || host[host.size() - tail.size() - 1] == '.'))
            return name;
    }
    return {};
}
