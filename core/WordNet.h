// Related words from the WordNet database as Debian's wordnet-base installs it: the index files
// (index.noun, index.adj), sorted by lemma, give each word's synsets as byte offsets into the data
// files (data.noun, data.adj), whose line at an offset lists the synset's words. Read as the
// package's wndb(5) page describes them; the index files are held in memory, the data read where
// needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TWordNet
{
  public:
    // Reads folder's index files; throws std::runtime_error naming one that cannot be read.
    explicit TWordNet(const std::string& folder);

    // The words sharing a sense with word, as nouns and adjectives, most common senses first, each
    // once, in lower case, the parts of a phrase joined ("sun_bird" is "sunbird"); at most max.
    std::vector<std::string> Synonyms(std::string_view word, std::size_t max) const;

  private:
    struct TPart
    {
        std::string Index;                   // the whole index file
        std::vector<std::string_view> Lines; // its entries, in their sorted order
        std::string DataFile;
    };
    TPart FNoun, FAdjective;
    static TPart Read(const std::string& folder, const char* part);
};
