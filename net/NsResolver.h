// The DNS stage's resolver on c-ares: NS questions, many at once, asked of the system's resolvers
// (/etc/resolv.conf) or of the servers given, and waited for through the program's one wait. A name
// counts as delegated only when a NOERROR reply holds NS records of class IN for exactly that name, in its
// answer or, as a delegation, in its authority section; anything else (NXDOMAIN, no NS, a failure,
// a reply for another name, a reply that cannot be read, no reply) is not.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DnsStage.h"

// Whether the DNS message reply says asked is delegated; the host names its NS records name go into
// servers, where given.
bool ReadNsReply(const unsigned char* reply, int length, std::string_view asked,
                 std::vector<std::string>* servers = nullptr);

// servers: empty for the system's, else "127.0.0.1:5353" (c-ares' list of addresses and ports).
// Each question is given timeoutMs its first try and twice that its second (c-ares doubles each
// retry's wait), tries times, before it counts as no reply: 1 s and 2 s, 3 s in all, by default.
std::unique_ptr<TNsResolver> MakeNsResolver(const std::string& servers = {}, int timeoutMs = 1000,
                                            int tries = 2);
