// Zone indexes over generated zones of .com's shape (two NS records a name, labels of .com's lengths,
// gzip as ICANN's zone service delivers them):
//  - zone_import_names_per_s: the bigger zone, gzip in, index out;
//  - zone_import_growth: the bigger zone's import time over the smaller's, over their size ratio
//    (1 is linear);
//  - zone_import_peak_mb: the process's peak resident memory once both are imported;
//  - zone_index_bytes_per_name, zone_missing_names (every name of the zone asked: 0 expected);
//  - zone_false_in_rate: of 1,000,000 names not in the zone, the share the index holds;
//  - zone_single_lookups_per_s: one thread, random names of the zone, the index warm, one at a time;
//  - zone_lookups_per_s: the same names asked together, as a list's are;
//  - zone_stage_1m_names_s: a word list of 1,000,000 names through the zone stage;
//  - zone_reimport_names_per_s: the smaller zone imported over the bigger, with the names that
//    dropped and came in listed.
//   zone_bench [names] [smaller-names]     (default 20000000 and 5000000)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "ZoneImport.h"
#include "ZoneStage.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The labels of the zone, made again the same way from seed: letters, a few digits and hyphens,
// lengths from 1 to 40 around 11, as .com's are.
class TLabels
{
  public:
    explicit TLabels(std::uint64_t seed) : FRandom(seed) {}
    std::string Next()
    {
        static const char Letters[] = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123456789-";
        const int length = std::clamp(int(std::lround(FLength(FRandom))), 1, 40);
        std::string label(std::size_t(length), 'a');
        for (int i = 0; i < length; ++i)
            label[std::size_t(i)] = Letters[FRandom() % (i == 0 || i == length - 1 ? 62 : 63)];
        return label;
    }

  private:
    std::mt19937_64 FRandom;
    std::normal_distribution<double> FLength{11, 4};
};

void MakeZone(const std::string& file, std::size_t names)
{
    gzFile out = gzopen(file.c_str(), "wb1");
    gzbuffer(out, 1 << 20);
    gzputs(out,
           "com.\t86400\tin\tsoa\ta.gtld-servers.net. nstld.verisign-grs.com. 1 1800 900 604800 86400\n");
    TLabels labels(1);
    std::string lines;
    for (std::size_t i = 0; i < names; ++i) {
        const std::string label = labels.Next();
        for (const char* server : {"ns1", "ns2"})
            lines += label + ".com.\t172800\tin\tns\t" + server + ".hosting-" + std::to_string(i % 1000) +
                     ".net.\n";
        if (lines.size() > (1 << 20)) {
            gzwrite(out, lines.data(), unsigned(lines.size()));
            lines.clear();
        }
    }
    gzwrite(out, lines.data(), unsigned(lines.size()));
    gzclose(out);
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

// A first import when first, else one compared with the zone imported before (confirmed: the smaller
// zone over the bigger drops most of its names).
double Import(const std::filesystem::path& folder, std::size_t names, bool first = true)
{
    const std::string zone = (folder / "com.zone.gz").string();
    MakeZone(zone, names);
    if (first) {
        std::filesystem::remove(folder / "zone.com.idx");
        std::filesystem::remove(folder / "zone.com.names");
    }
    const auto start = Clock::now();
    ImportZoneFile(zone, ".com", (folder / "zone.com.idx").string(), {}, nullptr, {}, true);
    const double seconds = Seconds(Clock::now() - start);
    std::filesystem::remove(zone);
    return seconds;
}
} // namespace

int main(int argc, char* argv[])
{
    const std::size_t names = argc > 1 ? std::size_t(std::atoll(argv[1])) : 20000000;
    const std::size_t smaller = argc > 2 ? std::size_t(std::atoll(argv[2])) : 5000000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sollentra-zone-bench";
    std::filesystem::create_directories(folder);

    const double smallSeconds = Import(folder, smaller);
    const double seconds = Import(folder, names);
    std::cout << "zone_import_names_per_s: " << double(names) / seconds << '\n';
    std::cout << "zone_import_growth: " << seconds / smallSeconds / (double(names) / double(smaller)) << '\n';
    std::cout << "zone_import_peak_mb: " << PeakMegabytes() << '\n';

    const auto index = TZoneIndex::Open((folder / "zone.com.idx").string());
    std::cout << "zone_index_bytes_per_name: " << double(index->Bytes()) / double(index->Info().Names)
              << '\n';
    TLabels labels(1);
    std::vector<std::string> sample;
    std::size_t missing = 0;
    for (std::size_t i = 0; i < names; ++i) {
        const std::string label = labels.Next();
        missing += !index->Contains(label);
        if (i % (names / 1000000 + 1) == 0)
            sample.push_back(label);
    }
    std::cout << "zone_missing_names: " << missing << '\n';

    // Names no generated label can be: each holds an underscore.
    TLabels others(2);
    std::size_t wrong = 0;
    constexpr std::size_t Others = 1000000;
    for (std::size_t i = 0; i < Others; ++i)
        wrong += index->Contains(others.Next() + "_");
    std::cout << "zone_false_in_rate: " << double(wrong) / double(Others) << '\n';

    // The names asked lie in one buffer, as a word list read would: the lookups, not the strings'
    // own memory, are timed.
    std::mt19937_64 random(3);
    std::string pool;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> asked(4000000);
    for (auto& [at, length] : asked) {
        const std::string& label = sample[random() % sample.size()];
        at = std::uint32_t(pool.size());
        length = std::uint8_t(label.size());
        pool += label;
    }
    auto start = Clock::now();
    std::size_t found = 0;
    for (const auto& [at, length] : asked)
        found += index->Contains(std::string_view(pool).substr(at, length));
    std::cout << "zone_single_lookups_per_s: " << double(asked.size()) / Seconds(Clock::now() - start)
              << '\n';
    // As a list's names are asked: many at once.
    std::vector<std::string_view> views;
    for (const auto& [at, length] : asked)
        views.push_back(std::string_view(pool).substr(at, length));
    const auto answers = std::make_unique<bool[]>(views.size());
    start = Clock::now();
    index->ContainsMany(views, std::span(answers.get(), views.size()));
    std::cout << "zone_lookups_per_s: " << double(asked.size()) / Seconds(Clock::now() - start) << '\n';
    found += std::size_t(std::count(answers.get(), answers.get() + views.size(), true));
    if (found != 2 * asked.size())
        std::cerr << "only " << found << " of the zone's names were found\n";

    // A word list through the stage, half of it in the zone.
    TZoneShelf shelf(folder);
    auto run = std::make_shared<TCommandRun>();
    std::size_t settled = 0;
    TStageLinks links{[&settled](TQuestion question) {
                          settled += question.Settled != nullptr;
                          return true;
                      },
                      [](const TQuestion&) {}, [](const std::string&) {}};
    const std::unique_ptr<TCheckStage> stage = ZoneStage(shelf)(*run, links);
    std::vector<std::string> words(1000000);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = i % 2 ? sample[i % sample.size()] : others.Next() + "_";
    const auto staged = Clock::now();
    for (std::string& word : words) {
        TQuestion question;
        question.Run = run;
        question.Name = std::move(word);
        question.Suffix = ".com";
        stage->Push(std::move(question));
    }
    stage->Close();
    std::cout << "zone_stage_1m_names_s: " << Seconds(Clock::now() - staged) << '\n';
    if (settled < words.size() / 2)
        std::cerr << "the stage settled " << settled << " of the " << words.size() / 2 << " in the zone\n";

    // The day after: the smaller zone over the bigger, its dropped and new names listed.
    std::cout << "zone_reimport_names_per_s: " << double(smaller) / Import(folder, smaller, false) << '\n';
    std::filesystem::remove_all(folder);
    return 0;
}
