// How long the table of every suffix takes to build as at start-up (IANA's bootstrap, the Public
// Suffix List, the country registries), and how many suffixes it knows.
//   suffix_bench [bootstrap-file] [public-suffix-list]
//   (default: the copy beside the checkout, and Debian's list)
#include "SuffixTable.h"
#include "Suffixes.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

int main(int argc, char* argv[])
{
    const std::string bootstrapFile = argc > 1 ? argv[1] : SOLLENTRA_SHARED_DATA "/iana-rdap-dns.json";
    const std::string listFile = argc > 2 ? argv[2] : "/usr/share/publicsuffix/public_suffix_list.dat";
    std::vector<double> times;
    std::size_t known = 0;
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<TBootstrap> bootstrap = ReadBootstrapFile(bootstrapFile);
        const TWhoisServerTable table = BuildSuffixTable(
            DefaultWhoisServers(), bootstrap ? &*bootstrap : nullptr, ReadPublicSuffixFile(listFile));
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        known = table.size();
        if (!bootstrap) {
            std::cerr << "cannot read the bootstrap " << bootstrapFile << '\n';
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::cout << "suffix_table_load_ms: " << times[times.size() / 2] << '\n'
              << "suffixes_known: " << known << '\n';
    return 0;
}
