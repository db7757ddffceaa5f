// A question as bytes: its kind, line and cache, then each text after its length.
#include "QuestionSpill.h"

#include <cstdint>
#include <cstring>

namespace {
// Read text is dropped once it is this large and half the segment.
constexpr std::size_t CompactAt = 64 * 1024;

// Copies the value's bytes exactly as they lie in memory, so only GetRaw in the same process can
// read them back.
template <typename T> void PutRaw(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> T GetRaw(const std::string& bytes, std::size_t& at)
{
    T value;
    // Uses memcpy rather than a pointer cast, because at need not be aligned for T.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

void PutText(std::string& bytes, const std::string& text)
{
    // Names are short: one byte of length mostly, more only when the text needs it.
    std::size_t length = text.size();
    do {
        // Seven bits go in each byte, low bits first, and the high bit is set while more bytes
        // follow: a length of 300 gives 0xAC, then 0x02. The do-while writes a single zero byte
        // for empty text.
        bytes.push_back(char((length & 0x7f) | (length > 0x7f ? 0x80 : 0)));
        length >>= 7;
    } while (length > 0);
    bytes += text;
}

std::string GetText(const std::string& bytes, std::size_t& at)
{
    std::size_t length = 0;
    // Undoes PutText: 0xAC, then 0x02, gives 0x2C | (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        length |= std::size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    std::string text = bytes.substr(at, length);
    at += length;
    return text;
}
} // namespace

void TQuestionSpill::Push(const TQuestion& question)
{
    // A new segment starts whenever the run changes, so the Run pointer is stored once per segment
    // rather than once per question.
    if (FSegments.empty() || FSegments.back().Run != question.Run)
        FSegments.push_back({question.Run, {}, 0, 0, {}});
    TSegment& segment = FSegments.back();
    std::string& bytes = segment.Bytes;
    bytes.push_back(char(question.Kind));
    // Only a flag goes into the bytes. The shared result waits in Settled, and Pop takes the front
    // one whenever the flag is set, which keeps results and questions in the same order.
    bytes.push_back(char(question.Settled != nullptr));
    if (question.Settled)
        segment.Settled.push_back(question.Settled);
    PutRaw(bytes, std::uint64_t(question.Line));
    // The cache pointer is stored as its raw bytes; the spill does not own what it points to.
    PutRaw(bytes, question.Cache);
    PutText(bytes, question.Name);
    PutText(bytes, question.Asked);
    PutText(bytes, question.Suffix);
    PutText(bytes, question.Text);
    PutText(bytes, question.Seen);
    ++segment.Count;
    ++FCount;
}

TQuestion TQuestionSpill::Pop()
{
    TSegment& segment = FSegments.front();
    const std::string& bytes = segment.Bytes;
    std::size_t at = segment.Read;
    TQuestion question;
    question.Run = segment.Run;
    // Fields must be read back in exactly the order Push wrote them, so changing one function
    // means changing the other.
    question.Kind = TQuestionKind(bytes[at++]);
    if (bytes[at++]) {
        question.Settled = std::move(segment.Settled.front());
        segment.Settled.pop_front();
    }
    question.Line = std::size_t(GetRaw<std::uint64_t>(bytes, at));
    question.Cache = GetRaw<TWhoisCache*>(bytes, at);
    question.Name = GetText(bytes, at);
    question.Asked = GetText(bytes, at);
    question.Suffix = GetText(bytes, at);
    question.Text = GetText(bytes, at);
    question.Seen = GetText(bytes, at);
    segment.Read = at;
    --FCount;
    // Popping a segment's last question drops the whole segment, so every segment left in
    // FSegments still holds questions.
    if (--segment.Count == 0) {
        FSegments.pop_front();
    } else if (segment.Read >= CompactAt && segment.Read * 2 >= segment.Bytes.size()) {
        // Cutting off the bytes already read keeps a long backlog from holding on to everything
        // that has been popped.
        segment.Bytes.erase(0, segment.Read);
        segment.Read = 0;
    }
    return question;
}
