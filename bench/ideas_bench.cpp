// The name generators, alone and ahead of a check.
//
//   ideas_per_s             ideas made, cleaned and ranked a second from 1,000 seed words with every
//                           generator on (the best 50 kept)
//   ideas_first_screen_ms   from one typed word to its 50 best ideas, every generator on, p99 over
//                           100 words (WordNet's index already read, as after the first keystroke)
//   ideas_registry_share    of the ideas a check --ideas puts to its session, the share that reaches
//                           a registry, with a loopback DNS that delegates 90 % of them
//
// Usage: ideas_bench [seed words, default 1000]
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "AppCore.h"
#include "CliCheck.h"
#include "DnsTestServer.h"
#include "Ideas.h"
#include "NsResolver.h"
#include "WhoisAnswers.h"
#include "WhoisTestServer.h"

namespace {
using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

std::vector<std::string> SeedWords(std::size_t count, std::mt19937& random)
{
    // Words a person might type: consonant and vowel in turn, 4 to 8 letters.
    constexpr std::string_view consonants = "bcdfghklmnprstvw", vowels = "aeiou";
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        const std::size_t length = 4 + random() % 5;
        for (std::size_t at = 0; at < length; ++at)
            word += at % 2 ? vowels[random() % vowels.size()] : consonants[random() % consonants.size()];
        words.push_back(word);
    }
    return words;
}
} // namespace

int main(int argc, char* argv[])
{
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (seeds <= 0) {
        std::cerr << "usage: ideas_bench [seed words]\n";
        return 2;
    }
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Sollentra");

    TWhoisTestServer registry({TWhoisTestServer::Answer(FreeComAnswer())});
    TDnsTestServer dns;
    TAppCoreSetup setup;
    setup.WhoisServers = LoopbackServers(registry.Port());
    setup.MakeNsResolver = [&dns] { return MakeNsResolver(dns.Address()); };
    setup.DataFolder = folder.filePath("data");
    TAppCore core(std::move(setup));
    TIdeaData data = core.IdeaData();
    TScanOptions options;
    options.MaxChars = 20;
    std::mt19937 random(11);

    TIdeaRequest many;
    many.Words = SeedWords(std::size_t(seeds), random);
    auto start = TClock::now();
    const TIdeaList all = MakeIdeas(many, data, options, 50);
    const double seconds = MsSince(start) / 1000;

    std::vector<double> screens;
    for (const std::string& word : SeedWords(100, random)) {
        TIdeaRequest typed;
        typed.Words = {word};
        start = TClock::now();
        MakeIdeas(typed, data, options, 50);
        screens.push_back(MsSince(start));
    }
    std::sort(screens.begin(), screens.end());

    // check --ideas over 20 words: the DNS names the name servers of a random 90 % of the ideas.
    TIdeaRequest checked;
    checked.Words = SeedWords(20, random);
    checked.Generators = {"affixes", "mutations", "combine"};
    const TIdeaList ideas = MakeIdeas(checked, data, options, 5000);
    std::vector<std::string> delegated;
    std::string text;
    for (const TRankedIdea& idea : ideas.Ideas) {
        text += idea.Name.AskedName() + '\n';
        if (random() % 10 != 0)
            delegated.push_back(idea.Name.AskedName() + ".com");
    }
    dns.Delegate(delegated);
    TScanRequest run;
    run.Command = TScanCommand::Run;
    run.Suffixes = {".com"};
    run.Options = options;
    run.Sources.push_back({TSourceKind::Text, text});
    TCliCheckSetup check;
    check.Requests.push_back(run);
    check.OutputFile = folder.filePath("checked.txt").toStdString();
    TCliCheck(core, std::move(check)).Exec();

    std::printf("ideas_seed_words: %d\n", seeds);
    std::printf("ideas_made: %zu\n", all.Made);
    std::printf("ideas_per_s: %.0f\n", double(all.Made) / seconds);
    std::printf("ideas_first_screen_ms: %.2f\n", screens[screens.size() * 99 / 100]);
    std::printf("ideas_first_screen_median_ms: %.2f\n", screens[screens.size() / 2]);
    std::printf("ideas_checked: %zu\n", ideas.Ideas.size());
    std::printf("ideas_registry_share: %.3f\n",
                double(registry.Received().size()) / double(std::max<std::size_t>(ideas.Ideas.size(), 1)));
    return 0;
}
