// A zone's master file read as a stream into its delegated names, their index on disk, and the
// stage that settles the names an index holds.
#include "SessionFixture.h"
#include "ZoneDrops.h"
#include "ZoneFile.h"
#include "ZoneImport.h"
#include "ZoneIndex.h"
#include "ZoneStage.h"

#include <zlib.h>

#include <fstream>
#include <memory>
#include <random>
#include <span>

namespace {

// The delegated names of text, fed in pieces of piece bytes (0: whole); the error's text for a fault.
TNames Delegated(const std::string& text, const std::string& apex = "com", std::size_t piece = 0)
{
    // Labels are gathered in the order the reader reports them through its callback; a repeat
    // reported twice would show up twice here.
    TNames names;
    TZoneReader reader(apex, [&](std::string_view label) { names.emplace_back(label); });
    try {
        // A piece of 0 makes the step the whole text, so it is one Feed. Otherwise substr clips
        // the last piece: a 10-byte text in pieces of 7 is fed as 7 bytes, then 3. Empty text
        // feeds nothing and goes straight to Finish.
        for (std::size_t at = 0; at < text.size(); at += piece ? piece : text.size())
            reader.Feed(std::string_view(text).substr(at, piece ? piece : text.size()));
        // Finish is what reports the faults only the end of input shows, such as an open "(" or
        // quote, and it ends a last line that has no newline.
        reader.Finish();
    } catch (const TZoneError& failure) {
        // A fault comes back as a one-element list of its text, so a case can expect names or an
        // error in the same field.
        return {std::string("error: ") + failure.what()};
    }
    return names;
}

TEST(ZoneFile, ReadsEveryConstructOfAMasterFile)
{
    const struct
    {
        const char* what;
        std::string text;
        TNames names;
        // Most cases read a .com zone; only the two-label case sets its own apex, written with a
        // trailing dot.
        const char* apex = "com";
    } cases[] = {
        {"absolute names, repeats once",
         "example.com. 172800 IN NS ns1.example.net.\nexample.com. 172800 IN NS "
         "ns2.example.net.\n",
         {"example"}},
        {"$ORIGIN and relative names",
         "$ORIGIN com.\n$TTL 3600\nfoo NS ns1.foo\nbar 3600 NS a.\n",
         {"foo", "bar"}},
        {"@, the apex's own servers and a blank owner",
         "@ IN SOA a. b. ( 1 2 3 4 5 )\n@ NS a.nic.\nbaz IN NS x.\n    IN NS y.\n  IN A 192.0.2.1\nqux A "
         "192.0.2.2\n",
         {"baz"}},
        {"TTL and class in either order, any case",
         "qux IN 3600 NS x.\nquux 3600 in ns x.\nFOO.COM. NS X.\n",
         {"qux", "quux", "foo"}},
        {"comments and quoted strings",
         "; a comment\nfoo TXT \"a ; b ( \\\" \" ; c\nbar NS x. ; trailing\n",
         {"bar"}},
        {"records across lines", "foo NS (\n x. )\nbar ( NS\n y. )\n", {"foo", "bar"}},
        {"escaped labels are no host names", "a\\.b NS x.\nc\\046d NS x.\nok NS x.\n", {"ok"}},
        {"an empty quoted owner is no name", "\"\" NS x.\n  NS y.\nok NS x.\n", {"ok"}},
        {"only one label below the apex", "www.foo NS x.\nfoo.com.evil. NS x.\ncom. NS x.\n", {}},
        {"CR LF line ends and no final one", "one NS x.\r\ntwo NS x.", {"one", "two"}},
        {"a suffix of two labels",
         "example.co.uk. NS x.\nexample.uk. NS x.\n$ORIGIN co.uk.\nother NS x.\n",
         {"example", "other"},
         "co.uk."},
        {"$INCLUDE",
         "ok NS x.\n\n$INCLUDE /etc/passwd\n",
         {"error: line 3 of the zone file: $INCLUDE is refused: a zone file names no file of this machine"}},
        {"an unbalanced (",
         "foo NS ( x.\n",
         {"error: line 2 of the zone file: a \"(\" left open at the end of the file"}},
        {"an unbalanced )", "foo NS x. )\n", {"error: line 1 of the zone file: a \")\" without its \"(\""}},
        {"a quote left open",
         "foo TXT \"abc\n",
         {"error: line 2 of the zone file: a quoted string left open at the "
          "end of the file"}},
        {"a NUL byte",
         std::string("foo NS x.\nba\0r NS x.\n", 21),
         {"error: line 2 of the zone file: a NUL byte, which no zone file holds"}},
        {"an unknown directive", "$FOO bar\n", {"error: line 1 of the zone file: an unknown directive $FOO"}},
        {"a blank owner first", "  NS x.\n", {"error: line 1 of the zone file: a record without an owner"}},
        // A valid record over 64 KB of text failed the whole import: it is read past.
        {"a record over 64 KB",
         "foo TXT \"" + std::string(70000, 'a') + "\" ( \"b\" )\nbar NS x.\n",
         {"bar"}},
        // As a transfer of the same zone holds them.
        {"escaped letters of an owner", "\\065lpha NS x.\nb\\ravo NS x.\n", {"alpha", "bravo"}},
        // RFC 3597's generic form, which bind reads as NS.
        {"an NS record in the generic form", "gen TYPE2 \\# 4 01780000\nother TYPE16 \\# 2 0161\n", {"gen"}},
    };
    // Each case is read whole, byte by byte and in 7-byte pieces. Equal results mean the reader
    // carries an open parenthesis, an open quote or half a line across Feed calls.
    for (const auto& c : cases)
        for (const std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7)})
            EXPECT_EQ(Delegated(c.text, c.apex, piece), c.names) << c.what << ", in pieces of " << piece;
}

// Gives a label of lowercase letters only, which is what lets the "-x" labels below be sure
// misses. The generator is seeded, so every run sees the same labels.
std::string Label(std::mt19937_64& random)
{
    // Length 5 + random() % 10, so between 5 and 14 letters.
    std::string label(5 + random() % 10, 'a');
    for (char& c : label)
        c = char('a' + random() % 26);
    return label;
}

TEST(ZoneIndex, HoldsEveryNameAndFewOthersInLittleRoom)
{
    TTempFolder folder;
    std::mt19937_64 random(7);
    TNames names;
    TZoneIndexBuilder builder;
    // Random labels may repeat among the 100000, which is why the count is checked against the
    // distinct set, not against 100000.
    for (int i = 0; i < 100000; ++i) {
        names.push_back(Label(random));
        builder.Add(names.back());
    }
    builder.Add(names[0]); // a repeat is kept once
    // Fields in order: suffix, source, import time and a name count. The count is given as 0 yet
    // reads back as the distinct total, so Write supplies it.
    TZoneInfo info{".com", "com.zone", 1797000000, 0};
    builder.Write(folder.File("com.idx"), info);
    const std::shared_ptr<const TZoneIndex> index = TZoneIndex::Open(folder.File("com.idx"));
    EXPECT_EQ(index->Info().Suffix, ".com");
    EXPECT_EQ(index->Info().Source, "com.zone");
    EXPECT_EQ(index->Info().Imported, 1797000000);
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(index->Info().Names, distinct.size());
    std::size_t missing = 0;
    // Every added name must be found: no false negatives are allowed.
    for (const std::string& name : names)
        missing += !index->Contains(name);
    EXPECT_EQ(missing, 0u);
    // Only asks that both cases give the same answer, whatever that answer is.
    EXPECT_TRUE(index->Contains("ABC" + names[1].substr(3)) == index->Contains("abc" + names[1].substr(3)))
        << "any letter case";
    std::size_t wrong = 0;
    // No added label contains "-", so every hit here is a false positive. 20 in a million is the
    // ceiling the test allows.
    for (int i = 0; i < 1000000; ++i)
        if (const std::string other = Label(random) + "-x"; index->Contains(other))
            ++wrong;
    EXPECT_LE(wrong, 20u) << "about 8 in a million are expected";
    // Asked together (groups of any size), each label gets the answer it gets alone.
    std::vector<std::string> mixed(names.begin(), names.begin() + 1000);
    for (int i = 0; i < 1001; ++i)
        mixed.push_back(Label(random) + "-x");
    const std::vector<std::string_view> views(mixed.begin(), mixed.end());
    // A bool array rather than vector<bool>, whose bits cannot back a std::span<bool>.
    const auto together = std::make_unique<bool[]>(views.size());
    index->ContainsMany(views, std::span(together.get(), views.size()));
    for (std::size_t i = 0; i < views.size(); ++i)
        ASSERT_EQ(together[i], index->Contains(views[i])) << views[i];
    // The file may take at most 2.5 bytes per distinct name.
    EXPECT_LE(double(index->Bytes()) / double(distinct.size()), 2.5);

    TZoneIndexBuilder empty;
    empty.Write(folder.File("none.idx"), {".org", "org.zone", 1797000000, 0});
    EXPECT_FALSE(TZoneIndex::Open(folder.File("none.idx"))->Contains("anything"));
    // Starts true, so a false afterwards proves ContainsMany wrote the answer for the empty index.
    bool none = true;
    TZoneIndex::Open(folder.File("none.idx"))->ContainsMany(std::span(views.data(), 1), std::span(&none, 1));
    EXPECT_FALSE(none);

    // Dropping the last 8 bytes must be caught at Open, not at some later lookup.
    std::filesystem::resize_file(folder.File("com.idx"), index->Bytes() - 8);
    EXPECT_THROW(TZoneIndex::Open(folder.File("com.idx")), std::runtime_error) << "cut short";
    WriteFile(folder.File("text.idx"), "not an index at all, but long enough to hold a header of one");
    EXPECT_THROW(TZoneIndex::Open(folder.File("text.idx")), std::runtime_error);
    EXPECT_THROW(TZoneIndex::Open(folder.File("absent.idx")), std::runtime_error);
}

// 50000 names are imported twice into one index path, once from plain text and once from gzip, and
// each import replaces the last. Then three imports must fail and leave that index in place: a
// gzip cut in half, a missing file, and a raised stop.
TEST(ZoneImport, ReadsGzipAndPlainAlikeAndRefusesAFileCutShort)
{
    TTempFolder folder;
    std::string zone = "$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\n";
    for (int i = 0; i < 50000; ++i)
        zone += "name" + std::to_string(i) + " NS ns1.x.\n";
    WriteFile(folder.File("com.zone"), zone);
    gzFile packed = gzopen(folder.File("com.zone.gz").c_str(), "wb");
    gzwrite(packed, zone.data(), unsigned(zone.size()));
    gzclose(packed);
    for (const char* file : {"com.zone", "com.zone.gz"}) {
        const TZoneInfo info = ImportZoneFile(folder.File(file), ".com", folder.File("zone.com.idx")).Info;
        EXPECT_EQ(info.Names, 50000u) << file;
        EXPECT_TRUE(TZoneIndex::Open(folder.File("zone.com.idx"))->Contains("name49999")) << file;
    }
    std::filesystem::resize_file(folder.File("com.zone.gz"),
                                 std::filesystem::file_size(folder.File("com.zone.gz")) / 2);
    EXPECT_THROW(ImportZoneFile(folder.File("com.zone.gz"), ".com", folder.File("zone.com.idx")),
                 std::runtime_error);
    EXPECT_EQ(TZoneIndex::Open(folder.File("zone.com.idx"))->Info().Names, 50000u)
        << "the index in use stays";
    EXPECT_THROW(ImportZoneFile(folder.File("absent.gz"), ".com", folder.File("zone.com.idx")),
                 std::runtime_error);
    TStopSignal stop;
    // The stop is raised before the import starts, so the import sees it at once and throws its
    // own TZoneStopped.
    stop.Raise();
    EXPECT_THROW(ImportZoneFile(folder.File("com.zone"), ".com", folder.File("zone.com.idx"), {}, &stop),
                 TZoneStopped);
    EXPECT_EQ(TZoneIndex::Open(folder.File("zone.com.idx"))->Info().Names, 50000u) << "a stop keeps it too";
}

// Each import keeps its names; the next one lists those that left the zone and those that came in,
// and one that fails keeps the index, the names and the lists as they were.
TEST(ZoneImport, ListsTheNamesDroppedAndAddedSinceTheLastImport)
{
    TTempFolder folder;
    const std::string index = folder.File("zone.com.idx");
    // Each character of the string becomes a one-letter label with two NS records. The counts of
    // changes are of labels, not records: "abcd" holds 4 names, not 8.
    const auto import = [&](const std::string& names) {
        std::string zone = "$ORIGIN com.\n";
        for (std::size_t at = 0; at < names.size(); ++at) // each name has two NS records
            zone += names.substr(at, 1) + " NS ns1.x.\n" + names.substr(at, 1) + " NS ns2.x.\n";
        WriteFile(folder.File("com.zone"), zone);
        return ImportZoneFile(folder.File("com.zone"), ".com", index).Changes;
    };
    // The names list is read with ForEachZoneName and the dropped and added lists with
    // ForEachZoneLabel. The labels are joined, so the expected strings read one label per letter,
    // in file order.
    const auto list = [&](TZoneList which) {
        std::string labels;
        (which == TZoneList::Names ? ForEachZoneName : ForEachZoneLabel)(
            ZoneListFile(index, which), [&](std::string_view label) { labels.append(label); });
        return labels;
    };
    // The first import has nothing to compare with, so it writes no dropped list.
    EXPECT_FALSE(import("abcd").Compared) << "nothing to compare the first import with";
    EXPECT_EQ(list(TZoneList::Names), "abcd");
    EXPECT_FALSE(std::filesystem::exists(ZoneListFile(index, TZoneList::Dropped)));

    // abcd becomes bcef: a and d dropped, e and f added, 2 each.
    const TZoneChanges changes = import("bcef");
    EXPECT_TRUE(changes.Compared);
    EXPECT_EQ(changes.Dropped, 2u);
    EXPECT_EQ(changes.Added, 2u);
    EXPECT_EQ(list(TZoneList::Dropped), "ad");
    EXPECT_EQ(list(TZoneList::Added), "ef");
    EXPECT_EQ(list(TZoneList::Names), "bcef");

    const TZoneChanges same = import("bcef");
    EXPECT_EQ(same.Dropped + same.Added, 0u) << "the same zone again changes nothing";
    // A zone the reader refuses must leave the names list, the index and no stray ".part" file.
    WriteFile(folder.File("com.zone"), "$ORIGIN com.\nx NS ns1.x.\n$INCLUDE other\n");
    EXPECT_THROW(ImportZoneFile(folder.File("com.zone"), ".com", index), std::runtime_error);
    EXPECT_EQ(list(TZoneList::Names), "bcef");
    EXPECT_EQ(TZoneIndex::Open(index)->Info().Names, 4u);
    EXPECT_FALSE(std::filesystem::exists(ZoneListFile(index, TZoneList::Names) + ".part"));
}

// An import that cannot be right replaced a good index: a gzip cut at the end of its stream or in
// its trailer, an empty file, an SOA alone, another zone, far fewer names; a second import at once
// damaged the names. Each is refused and changes nothing: the index and its names stay as they were.
TEST(ZoneImport, AnImportThatCannotBeRightChangesNothing)
{
    TTempFolder folder;
    const std::string index = folder.File("zone.com.idx");
    // Builds an SOA and the given number of NS names under an origin, "com." unless another is
    // given.
    const auto zoneOf = [](int names, const char* origin = "com.") {
        std::string zone = std::string("$ORIGIN ") + origin + "\n@ SOA a. b. (1 2 3 4 5)\n";
        for (int i = 0; i < names; ++i)
            zone += "name" + std::to_string(i) + " NS ns1.x.\n";
        return zone;
    };
    // The 20000-name index every refused case below must leave unchanged.
    WriteFile(folder.File("good.zone"), zoneOf(20000));
    ASSERT_EQ(ImportZoneFile(folder.File("good.zone"), ".com", index).Info.Names, 20000u);
    // Packs the same zone and reads back its bytes, so the cases can cut it at chosen points.
    std::string packed;
    {
        gzFile out = gzopen(folder.File("good.zone.gz").c_str(), "wb");
        const std::string zone = zoneOf(20000);
        gzwrite(out, zone.data(), unsigned(zone.size()));
        gzclose(out);
        std::ifstream in(folder.File("good.zone.gz"), std::ios::binary);
        packed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    struct TCase
    {
        std::string what, zone;
        bool gzip = false;
    };
    std::vector<TCase> cases = {
        {"an empty file", ""},
        {"an SOA alone", "$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\n"},
        {"another suffix's zone", zoneOf(20000, "org.")},
        {"the apex's own servers alone", "$ORIGIN com.\n@ NS a.gtld.\n"},
        {"a tenth of the names", zoneOf(2000)},
    };
    // Cut at forty places, the last ones in the trailer and at the end of the compressed stream.
    for (int part = 1; part < 40; ++part)
        cases.push_back({"a gzip cut at " + std::to_string(part) + "/40",
                         packed.substr(0, packed.size() * part / 40), true});
    // A gzip member ends in an 8-byte trailer (CRC-32 and size). Cutting 1, 4 or 7 bytes breaks
    // it, 8 removes it whole, and 9 also cuts into the compressed stream.
    for (const std::size_t less : {1, 4, 7, 8, 9})
        cases.push_back({"a gzip without its last " + std::to_string(less) + " bytes",
                         packed.substr(0, packed.size() - less), true});
    for (const TCase& c : cases) {
        const std::string file = folder.File(c.gzip ? "try.zone.gz" : "try.zone");
        WriteFile(file, c.zone);
        EXPECT_THROW(ImportZoneFile(file, ".com", index), std::runtime_error) << c.what;
        // After each refusal the index, its names list (20000 entries) and the absence of a ".new"
        // file are all checked, so a refusal cannot leave a half-replaced set.
        EXPECT_EQ(TZoneIndex::Open(index)->Info().Names, 20000u) << c.what;
        std::uint64_t names = 0;
        ForEachZoneName(ZoneListFile(index, TZoneList::Names), [&](std::string_view) { ++names; });
        EXPECT_EQ(names, 20000u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(index + ".new")) << c.what;
    }
    // Confirmed, far fewer names are taken: a registry may lose names.
    WriteFile(folder.File("few.zone"), zoneOf(2000));
    // 2000 against 20000 names is refused as a shrink unless the last argument is true. Taken that
    // way, 20000 - 2000 = 18000 are dropped.
    EXPECT_THROW(ImportZoneFile(folder.File("few.zone"), ".com", index), TZoneShrinks);
    EXPECT_EQ(ImportZoneFile(folder.File("few.zone"), ".com", index, {}, nullptr, {}, true).Changes.Dropped,
              18000u);
    // One import of a zone at a time.
    {
        // The lock lives until the block's end, and the import inside must throw while it is held.
        // If it does not, the test fails, and the text must name another import.
        const TZoneImportLock running(index);
        try {
            ImportZoneFile(folder.File("good.zone"), ".com", index);
            ADD_FAILURE() << "a second import ran beside the first";
        } catch (const std::runtime_error& refused) {
            EXPECT_NE(std::string(refused.what()).find("Another import"), std::string::npos)
                << refused.what();
        }
    }
    // The last import's names damaged: the comparison is given up, the import is not.
    WriteFile(ZoneListFile(index, TZoneList::Names), std::string("\x05\xff", 2));
    const TZoneImported again =
        ImportZoneFile(folder.File("good.zone"), ".com", index, {}, nullptr, {}, true);
    EXPECT_EQ(again.Info.Names, 20000u);
    EXPECT_FALSE(again.Changes.Compared);
    EXPECT_EQ(TZoneIndex::Open(index)->Info().Names, 20000u);
}

// A damaged index (random bytes, a file cut or grown) crashed every later check with SIGSEGV or
// SIGBUS: it is refused when it is opened, and a lookup never reads past the file.
TEST(ZoneIndex, ADamagedIndexIsRefusedOrReadSafely)
{
    // A good 5000-name index is damaged in 200 different ways. Each must either be refused or
    // looked up without a crash.
    TTempFolder folder;
    TZoneIndexBuilder builder;
    for (int i = 0; i < 5000; ++i)
        builder.Add("name" + std::to_string(i));
    builder.Write(folder.File("good.idx"), {".com", "test", 1, 0});
    std::string good;
    {
        std::ifstream in(folder.File("good.idx"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::mt19937_64 random(7);
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        std::string damaged = good;
        // Some bytes past the header, or all of them.
        const std::size_t from = 64 + random() % (damaged.size() - 64);
        // Every tenth round overwrites everything from the start point to the end; the other
        // rounds change 1 to 16 bytes. The min keeps the loop inside the file.
        const std::size_t count = round % 10 == 0 ? damaged.size() - from : 1 + random() % 16;
        for (std::size_t at = from; at < std::min(damaged.size(), from + count); ++at)
            damaged[at] = char(random());
        WriteFile(folder.File("damaged.idx"), damaged);
        try {
            const auto index = TZoneIndex::Open(folder.File("damaged.idx"));
            // 6000 lookups, the last 1000 of names never added. The test only needs them not to
            // crash, and a throw counts as a refusal.
            for (int i = 0; i < 6000; ++i)
                (void)index->Contains("name" + std::to_string(i));
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    // Of 200 damaged files, at least one must be refused at Open or at a lookup.
    EXPECT_GT(refused, 0);
    // One byte short, 8 bytes over, or 40 bytes: each size must be refused.
    for (const std::size_t size : {good.size() - 1, good.size() + 8, std::size_t(40)}) {
        std::string resized = good;
        resized.resize(size);
        WriteFile(folder.File("resized.idx"), resized);
        EXPECT_THROW(TZoneIndex::Open(folder.File("resized.idx")), std::runtime_error) << size;
    }
}

class ZoneStageTest : public ScanSession
{
  protected:
    // Writes the .com index with the given import time and calls Forget on the shelf. It then
    // rebuilds Stages and Session around the zone stage, so the next Run uses this file.
    void Index(const TNames& names, std::time_t imported)
    {
        TZoneIndexBuilder builder;
        for (const std::string& name : names)
            builder.Add(name);
        std::filesystem::create_directories(Shelf.Folder());
        builder.Write(Shelf.FileOf(".com").string(), {".com", "com.zone", imported, 0});
        Shelf.Forget(".com");
        Stages = {ZoneStage(Shelf)};
        Session = MakeSession();
    }

    // Folder belongs to the base fixture and so is built first; the shelf keeps its zones in a
    // subfolder of it.
    TZoneShelf Shelf{Folder.File("zones")};
};

// An index copied over from another suffix's file was used as is: .org's names filed registered from
// .com's. And a damaged one was passed over without a word.
TEST_F(ZoneStageTest, AnIndexOfAnotherZoneOrDamagedIsNotUsedAndSaid)
{
    const std::time_t now = std::time(nullptr);
    TZoneIndexBuilder builder;
    builder.Add("alpha");
    std::filesystem::create_directories(Shelf.Folder());
    // The file sits at .com's place but says it holds .org, so alpha.com must still be asked of
    // its registry.
    builder.Write(Shelf.FileOf(".com").string(), {".org", "org.zone", now, 0});
    Stages = {ZoneStage(Shelf)};
    Session = MakeSession();
    Run("alpha\n", {".com"});
    EXPECT_EQ(Asked(), TNames{"alpha.com"});
    EXPECT_TRUE(std::any_of(Events.Statuses.begin(), Events.Statuses.end(), [](const std::string& text) {
        return text.find("holds the zone of .org, not of .com") != std::string::npos;
    }));

    // Overwrites the file with text that is no index, and Forget follows, as in Index.
    WriteFile(Shelf.FileOf(".com").string(),
              "damaged beyond any header of an index, and long enough to be read");
    Shelf.Forget(".com");
    Events.Statuses.clear();
    Run("bravo\n", {".com"});
    EXPECT_EQ(Asked(), TNames{"bravo.com"});
    EXPECT_TRUE(std::any_of(Events.Statuses.begin(), Events.Statuses.end(), [](const std::string& text) {
        return text.find("is not used") != std::string::npos &&
               text.find("import the zone again") != std::string::npos;
    }));
}

// alpha.com is settled by the .com index and never asked. alpha.net and both bravos go to
// registries. The Source names the index with its import date.
TEST_F(ZoneStageTest, ANameTheIndexHoldsCostsNoQuestionAndAnOldIndexIsNotUsed)
{
    const std::time_t now = std::time(nullptr);
    Index({"alpha", "charlie"}, now);
    Script.Free = {"bravo"};
    Run("alpha bravo\n", {".com", ".net"});
    TNames asked = Asked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (TNames{"alpha.net", "bravo.com", "bravo.net"})) << "the index is only .com's";
    const std::vector<TResultEntry> registered = Session->Registered.Entries();
    const auto alpha = std::find_if(registered.begin(), registered.end(),
                                    [](const TResultEntry& entry) { return entry.Domain() == "alpha.com"; });
    ASSERT_NE(alpha, registered.end());
    EXPECT_EQ(alpha->Source, "zone index (" + ZoneDate(now) + ")");
    TNames available = Domains(Session->Available);
    std::sort(available.begin(), available.end());
    EXPECT_EQ(available, (TNames{"bravo.com", "bravo.net"})) << "what the index lacks goes to its registry";

    // An import dated MaxAge plus 60 s ago is too old to use, so delta.com is asked of its
    // registry and a status tells why.
    Index({"delta"}, now - TZoneShelf::MaxAge - 60);
    Run("delta\n");
    EXPECT_EQ(Asked(), TNames{"delta.com"});
    ASSERT_FALSE(Events.Statuses.empty());
    EXPECT_NE(Events.Statuses.back().find("more than 3 days ago: it is not used"), std::string::npos);
}

} // namespace
