/*
 * Holds the built-in table of registry services known to call registered names free, and finds a
 * host's row in any table.
 */
#include "FalseFree.h"

#include <algorithm>

#include "myutils.h"

const TFalseFreeTable& KnownFalseFree()
{
    static const TFalseFreeTable Table = {
        {"rdap.nic.io", "2026-09", "answered 404 (not found) for registered names"},
        {"rdap.nic.co", "2026-09", "answered 404 (not found) for registered names"},
    };
    return Table;
}

const TFalseFreeService* FalseFreeServiceOf(const TFalseFreeTable& table, std::string_view host)
{
    // A linear scan with case-insensitive comparison; the returned pointer points into table and
    // lasts as long as table does.
    const auto row = std::find_if(table.begin(), table.end(), [host](const TFalseFreeService& service) {
        return EqualNoCase(service.Host, host);
    });
    return row == table.end() ? nullptr : &*row;
}
