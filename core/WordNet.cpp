/*
 * Finds the words that share a sense with a given word in a WordNet database. The constructor
 * reads index.noun and index.adj whole and keeps a view of each entry line. Synonyms
 * binary-searches those lines by their first field, then seeks in the matching data file to each
 * synset offset the entry lists and collects the synset's words. Nouns are searched before
 * adjectives, and AsWord puts every word in one form so that duplicates and the word itself can be
 * told.
 */
#include "WordNet.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "myutils.h"

namespace {
std::string Whole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A lemma as a name: lower case, a phrase's parts joined, an adjective's marker "(p)" dropped.
std::string AsWord(std::string_view lemma)
{
    // Cuts at the first '(' and drops underscores, hyphens, apostrophes and dots, so "sun_bird"
    // and "sun-bird" both give "sunbird".
    if (const std::size_t marker = lemma.find('('); marker != std::string_view::npos)
        lemma = lemma.substr(0, marker);
    std::string word;
    for (const char c : lemma)
        if (c != '_' && c != '-' && c != '\'' && c != '.')
            word += LowerAscii(c);
    return word;
}
} // namespace

TWordNet::TPart TWordNet::Read(const std::string& folder, const char* part)
{
    TPart read;
    read.Index = Whole(folder + "/index." + part);
    read.DataFile = folder + "/data." + part;
    std::string_view text = read.Index;
    while (!text.empty()) {
        // The last line may lack a newline; min keeps both the line and the removed prefix within
        // the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        // The licence at the top is indented.
        if (!line.empty() && line[0] != ' ')
            read.Lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return read;
}

TWordNet::TWordNet(const std::string& folder) : FNoun(Read(folder, "noun")), FAdjective(Read(folder, "adj"))
{
}

std::vector<std::string> TWordNet::Synonyms(std::string_view word, std::size_t max) const
{
    std::string lemma;
    for (const char c : word)
        lemma += c == ' ' ? '_' : LowerAscii(c);
    std::vector<std::string> found;
    for (const TPart* part : {&FNoun, &FAdjective}) {
        // lower_bound on the text before the first space works because the index files are sorted
        // by lemma. A hit must then equal the lemma exactly.
        const auto at = std::lower_bound(part->Lines.begin(), part->Lines.end(), lemma,
                                         [](std::string_view line, const std::string& key) {
                                             return line.substr(0, line.find(' ')) < key;
                                         });
        if (at == part->Lines.end() || at->substr(0, at->find(' ')) != lemma)
            continue;
        // lemma pos synset_cnt p_cnt [ptr_symbol]{p_cnt} sense_cnt tagsense_cnt offset{synset_cnt}
        const std::vector<std::string_view> fields = SplitFields(*at);
        if (fields.size() < 4)
            continue;
        const std::size_t synsets = std::stoul(std::string(fields[2]));
        const std::size_t pointers = std::stoul(std::string(fields[3]));
        // Offsets follow the lemma, pos, two counts, p_cnt pointer symbols and the two sense
        // counts. With p_cnt 3, for example, they start at field 9.
        const std::size_t first = 4 + pointers + 2;
        std::ifstream data(part->DataFile, std::ios::binary);
        for (std::size_t s = 0; s < synsets && first + s < fields.size() && found.size() < max; ++s) {
            data.seekg(std::streamoff(std::stoull(std::string(fields[first + s]))));
            std::string line;
            if (!std::getline(data, line))
                break;
            // offset lex_filenum ss_type w_cnt (hex) [word lex_id]{w_cnt} ...
            const std::vector<std::string_view> synset = SplitFields(line);
            if (synset.size() < 4)
                continue;
            // w_cnt is hexadecimal, so "0a" means ten words. The words sit at fields 4, 6, 8 and
            // on, each followed by its lex_id.
            const std::size_t words = std::stoul(std::string(synset[3]), nullptr, 16);
            for (std::size_t w = 0; w < words && 4 + 2 * w < synset.size() && found.size() < max; ++w) {
                std::string synonym = AsWord(synset[4 + 2 * w]);
                // The looked-up word itself is skipped, and so is any word already found in an
                // earlier synset.
                if (!synonym.empty() && synonym != AsWord(lemma) &&
                    std::find(found.begin(), found.end(), synonym) == found.end())
                    found.push_back(std::move(synonym));
            }
        }
    }
    return found;
}
