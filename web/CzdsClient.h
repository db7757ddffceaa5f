// TCzdsClient: ICANN's Centralized Zone Data Service, with the user's own account: sign in for a
// token, list the zones the account may download, and download one. A download goes to a
// temporary file beside its target, resumes from what an earlier try left there, is checked
// against the size the service gave, and takes the target's place only when whole.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TStopSignal;

struct TCzdsService
{
    std::string SignIn = "https://account-api.icann.org/api/authenticate";
    std::string Links = "https://czds-api.icann.org/czds/downloads/links";
    std::string CaFile; // the certificates trusted; empty for the system's
};

struct TCzdsAccount
{
    std::string Username, Password;
};

// A refusal or failure of the service, in words for the user.
struct TCzdsError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class TCzdsClient
{
  public:
    explicit TCzdsClient(TCzdsService service) : FService(std::move(service)) {}

    // Throws TCzdsError: a wrong username or password, or a service that cannot be reached.
    void SignIn(const TCzdsAccount& account, const TStopSignal* stop = nullptr);
    // The addresses of the zones the account may download; after SignIn.
    std::vector<std::string> Links(const TStopSignal* stop = nullptr);
    // Downloads url to file; progress hears the bytes there and the whole size (0 while unknown).
    // Throws TCzdsError for a download refused, failed or cut short (what came is kept for the
    // next try), or stopped.
    void Download(const std::string& url, const std::string& file,
                  const std::function<void(std::uint64_t have, std::uint64_t whole)>& progress = {},
                  const TStopSignal* stop = nullptr);

  private:
    TCzdsService FService;
    std::string FToken;
};

// The address among links of suffix's zone (".com": ".../com.zone"); empty when the account may not
// download it.
std::string CzdsLinkOf(const std::vector<std::string>& links, const std::string& suffix);
