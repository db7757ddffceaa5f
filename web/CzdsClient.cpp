/*
 * Talks to the zone service through libcurl. Each call builds a TRequest that applies the shared
 * request rules, an optional CA file, a body sink and a progress hook. SignIn posts the account as
 * JSON and keeps the returned access token, which Links and Download send as a bearer header.
 * Short replies collect in memory under a size cap, while a download appends to "file.part" and
 * asks only for the missing range when bytes are already there. Only a 200 or 206 reply whose byte
 * count matches its announced length is flushed, synced and renamed over the target; other
 * outcomes throw and leave the part file for the next try.
 */
#include "CzdsClient.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "CurlRequest.h"
#include "SafeFile.h"
#include "Wait.h"

namespace {

constexpr long MaxRedirects = 5;
// A reply of the service other than a zone is small.
constexpr std::size_t MaxReplyBytes = 4 * 1024 * 1024;

// Where one request's body goes: into Text, or, for a download, into Target once a reply is the
// file itself (not a redirect, not a refusal's page).
struct TSink
{
    // Holds any body not routed to a file, capped by Take; in a download this is a redirect's or
    // refusal's page, which MessageOf then reads.
    std::string Text;
    std::FILE* Target = nullptr;
    bool Resumed = false; // Target holds an earlier try's bytes, and the rest was asked for
    // Set for each response by HeaderLine: Target while the current reply is 200 or 206, null
    // otherwise, so no redirect body ever lands in the file.
    std::FILE* File = nullptr;
    // Counts only this transfer's bytes, not those kept from an earlier try; Download compares it
    // with the reply's content length.
    std::uint64_t Written = 0;
};

// Reads each reply's status line as it comes: redirects pass, the file's reply opens the file.
size_t HeaderLine(char* data, size_t size, size_t count, void* sink)
{
    auto& to = *static_cast<TSink*>(sink);
    const std::string_view line(data, size * count);
    // Every redirect hop starts a new status line, so File is chosen again for each response.
    // "HTTP/1.1 206 Partial Content" yields 206; a line with no space yields 0, and its body goes
    // to Text.
    if (to.Target && line.starts_with("HTTP/")) {
        const std::size_t space = line.find(' ');
        const int status = space == std::string_view::npos ? 0 : std::atoi(line.data() + space + 1);
        to.File = status == 200 || status == 206 ? to.Target : nullptr;
        // The whole file again, where the service did not take the range asked: begun anew.
        if (status == 200 && to.Resumed && ::ftruncate(fileno(to.Target), 0) != 0)
            return 0;
    }
    return size * count;
}

size_t Take(char* data, size_t size, size_t count, void* sink)
{
    auto& to = *static_cast<TSink*>(sink);
    const size_t bytes = size * count;
    if (to.File) {
        // A short count is taken by libcurl as a write error, which ends the transfer.
        if (std::fwrite(data, 1, bytes, to.File) != bytes)
            return 0;
        to.Written += bytes;
        return bytes;
    }
    // A reply that is not the file is refused the same way past 4 MiB, so memory cannot grow
    // without bound.
    if (to.Text.size() + bytes > MaxReplyBytes)
        return 0;
    to.Text.append(data, bytes);
    return bytes;
}

struct TProgress
{
    // Both pointers are borrowed and may be null: no stop signal, or no listener.
    const TStopSignal* Stop;
    const std::function<void(std::uint64_t, std::uint64_t)>* Told;
    std::uint64_t Before; // bytes kept from an earlier try
};

// Reports totals over the whole file. With 1000 bytes kept and 500 of a 2000-byte remainder
// received, the listener hears 1500 of 3000; an unknown remainder gives a whole of 0.
int Progressed(void* data, curl_off_t whole, curl_off_t have, curl_off_t, curl_off_t)
{
    const auto& progress = *static_cast<TProgress*>(data);
    if (progress.Stop && progress.Stop->Raised())
        return 1; // ends the transfer
    if (progress.Told && *progress.Told)
        (*progress.Told)(progress.Before + std::uint64_t(have),
                         whole > 0 ? progress.Before + std::uint64_t(whole) : 0);
    return 0;
}

class TRequest
{
  public:
    // The libcurl hooks are given pointers to FSink and FProgress, so this object must stay in
    // place until its transfer ends.
    TRequest(const TCzdsService& service, const std::string& url, const TStopSignal* stop)
        : FEasy(NewRequest()), FProgress{stop, nullptr, 0}
    {
        if (!FEasy)
            throw TCzdsError("Cannot start an HTTP request");
        CURL* handle = FEasy.get();
        // Over https alone. The zone files are handed out through redirects; the account's token
        // goes to the service's own host alone (libcurl drops it on a move to another host). A
        // download of gigabytes has no time limit, but one that stalls for a minute fails.
        TRequestRules rules;
        rules.MaxRedirects = MaxRedirects;
        rules.ConnectTimeoutMs = 30000;
        rules.LowSpeedSeconds = 60;
        SetUpRequest(handle, url, rules);
        if (!service.CaFile.empty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, service.CaFile.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Take);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &FSink);
        // libcurl skips the progress callback unless this is cleared, and only that callback lets
        // a raised stop signal abort the request.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progressed);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &FProgress);
    }

    CURL* Handle() { return FEasy.get(); }
    TSink& Sink() { return FSink; }
    TProgress& Progress() { return FProgress; }
    void Header(const std::string& line)
    {
        // The list is taken back grown and set on the handle again, because the first append
        // creates the list that the handle must point to.
        curl_slist* grown = curl_slist_append(FHeaders.release(), line.c_str());
        FHeaders.reset(grown);
        curl_easy_setopt(FEasy.get(), CURLOPT_HTTPHEADER, FHeaders.get());
    }

    // Performs the request; the reply's status. Throws TCzdsError when no reply came whole.
    long Perform(const char* what)
    {
        const CURLcode result = curl_easy_perform(FEasy.get());
        if (result == CURLE_ABORTED_BY_CALLBACK)
            throw TCzdsError(std::string(what) + ": stopped");
        if (result != CURLE_OK)
            throw TCzdsError(std::string(what) + ": " + curl_easy_strerror(result));
        long status = 0;
        curl_easy_getinfo(FEasy.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

  private:
    TCurlEasy FEasy;
    TCurlList FHeaders;
    TSink FSink;
    TProgress FProgress;
};

// The service's own words for a refusal, where its reply has them.
std::string MessageOf(const std::string& reply)
{
    // Parsing without exceptions turns a non-JSON reply, such as an HTML page, into a discarded
    // value, so the result is an empty string instead of a throw.
    const nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_object() && parsed.contains("message") && parsed["message"].is_string())
        return ": " + parsed["message"].get<std::string>();
    return {};
}
} // namespace

void TCzdsClient::SignIn(const TCzdsAccount& account, const TStopSignal* stop)
{
    TRequest request(FService, FService.SignIn, stop);
    const std::string body =
        nlohmann::json{{"username", account.Username}, {"password", account.Password}}.dump();
    request.Header("Content-Type: application/json");
    request.Header("Accept: application/json");
    // CURLOPT_POSTFIELDS does not copy the string, so body must live until Perform returns, which
    // it does in this scope.
    curl_easy_setopt(request.Handle(), CURLOPT_POSTFIELDS, body.c_str());
    const long status = request.Perform("Cannot reach ICANN's zone service");
    // 401 and 404 are both read as bad credentials, and this is checked before the JSON, so the
    // user sees that reason and not a generic HTTP failure.
    if (status == 401 || status == 404)
        throw TCzdsError("ICANN's zone service refused the username or password" +
                         MessageOf(request.Sink().Text));
    const nlohmann::json reply = nlohmann::json::parse(request.Sink().Text, nullptr, false);
    if (status != 200 || !reply.is_object() || !reply.contains("accessToken") ||
        !reply["accessToken"].is_string())
        throw TCzdsError("ICANN's zone service did not sign in (HTTP " + std::to_string(status) + ")" +
                         MessageOf(request.Sink().Text));
    FToken = reply["accessToken"].get<std::string>();
}

std::vector<std::string> TCzdsClient::Links(const TStopSignal* stop)
{
    TRequest request(FService, FService.Links, stop);
    request.Header("Authorization: Bearer " + FToken);
    request.Header("Accept: application/json");
    const long status = request.Perform("Cannot reach ICANN's zone service");
    const nlohmann::json reply = nlohmann::json::parse(request.Sink().Text, nullptr, false);
    if (status != 200 || !reply.is_array())
        throw TCzdsError("ICANN's zone service did not list the zones (HTTP " + std::to_string(status) + ")" +
                         MessageOf(request.Sink().Text));
    std::vector<std::string> links;
    // Entries that are not strings are skipped.
    for (const nlohmann::json& link : reply)
        if (link.is_string())
            links.push_back(link.get<std::string>());
    return links;
}

void TCzdsClient::Download(const std::string& url, const std::string& file,
                           const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                           const TStopSignal* stop)
{
    const std::string part = file + ".part";
    std::error_code none;
    // The size of a part file left by an earlier try; any error reading it counts as nothing kept.
    const std::uint64_t kept =
        std::filesystem::exists(part, none) ? std::filesystem::file_size(part, none) : 0;
    // Append mode keeps the earlier bytes and adds new ones after them; a 200 reply to a resumed
    // request truncates first, in HeaderLine.
    TFileHandle out(std::fopen(part.c_str(), "ab"));
    if (!out)
        ThrowFileError("Cannot write the zone's download to", part, errno);
    TRequest request(FService, url, stop);
    request.Header("Authorization: Bearer " + FToken);
    request.Progress().Told = &progress;
    request.Progress().Before = kept;
    request.Sink().Target = out.get();
    request.Sink().Resumed = kept != 0;
    // With 1000 bytes kept, the request asks for the range that starts at byte 1000.
    if (kept)
        curl_easy_setopt(request.Handle(), CURLOPT_RESUME_FROM_LARGE, curl_off_t(kept));
    curl_easy_setopt(request.Handle(), CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(request.Handle(), CURLOPT_HEADERDATA, &request.Sink());
    const CURLcode result = curl_easy_perform(request.Handle());
    // Flushed before any outcome is judged, so bytes received before a stop or a cut are on disk
    // for the next try.
    const bool flushed = std::fflush(out.get()) == 0 && ::fsync(fileno(out.get())) == 0;
    const std::string keptForNext = "; what came is kept for the next try";
    if (result == CURLE_ABORTED_BY_CALLBACK)
        throw TCzdsError("The download of " + url + " was stopped" + keptForNext);
    long status = 0;
    curl_easy_getinfo(request.Handle(), CURLINFO_RESPONSE_CODE, &status);
    // A finished transfer with another status sent its body to Text, not the file, so the part
    // file still holds only earlier bytes.
    if (result == CURLE_OK && status != 200 && status != 206) {
        if (status == 401 || status == 403)
            throw TCzdsError("ICANN's zone service refused the download of " + url + " (HTTP " +
                             std::to_string(status) + "): is the zone approved for this account?" +
                             MessageOf(request.Sink().Text));
        throw TCzdsError("ICANN's zone service did not give " + url + " (HTTP " + std::to_string(status) +
                         ")");
    }
    curl_off_t whole = -1;
    curl_easy_getinfo(request.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &whole);
    // The content length is of this reply alone, so it is compared with Written, not with kept
    // plus Written: with 1000 kept and a 206 announcing 2000, exactly 2000 must be written.
    if (result == CURLE_PARTIAL_FILE ||
        (result == CURLE_OK && whole >= 0 && request.Sink().Written != std::uint64_t(whole)))
        throw TCzdsError("The download of " + url + " was cut short" + keptForNext);
    if (result != CURLE_OK)
        throw TCzdsError("The download of " + url + " failed (" + curl_easy_strerror(result) + ")" +
                         keptForNext);
    // release hands the stream to fclose so that TFileHandle does not close it again; the target
    // is replaced only after a clean close.
    if (!flushed || std::fclose(out.release()) != 0)
        ThrowFileError("Cannot write the zone's download to", part, errno);
    if (std::rename(part.c_str(), file.c_str()) != 0)
        ThrowFileError("Cannot write the zone's download to", file, errno);
}

std::string CzdsLinkOf(const std::vector<std::string>& links, const std::string& suffix)
{
    // Drops the suffix's first character: ".com" becomes "/com.zone", matched at the end of each
    // link, and the first match is returned.
    const std::string name = "/" + suffix.substr(1) + ".zone";
    for (const std::string& link : links)
        if (link.ends_with(name))
            return link;
    return {};
}
