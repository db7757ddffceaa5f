/*
 * Serves the Model Context Protocol over JSON-RPC 2.0. Receive parses one message, Handle routes
 * it by method, and tools/call holds the arguments against the tool's input schema before its
 * handler runs. A handler either returns a result, which is answered at once, or fills a TJob that
 * joins FWaiting. StartNext moves one job at a time into FRunning, and RunJob hands its requests
 * to the shared scan session one after another. The session's callbacks (Settled, Finished)
 * collect rows and send progress, and EndJob sends the summarised answer and schedules the next
 * job. Log notifications go to the channel of the job started last, filtered by FLogLevel.
 */
#include "McpServer.h"

#include <algorithm>
#include <iterator>

#include "McpSchema.h"
#include "ResultText.h"
#include "Version.h"

namespace {
// JSON-RPC's error codes.
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
// A code in JSON-RPC's server-error range, sent when too many calls already wait for the session.
constexpr int ServerBusy = -32000;

// The severities of MCP's logging, least first (RFC 5424's).
constexpr const char* LogLevels[] = {"debug", "info",     "notice", "warning",
                                     "error", "critical", "alert",  "emergency"};

// Returns -1 for a name not in LogLevels. A higher index is more severe: "warning" is 3, "info" is
// 1.
int LevelIndex(const std::string& level)
{
    const auto at = std::find(std::begin(LogLevels), std::end(LogLevels), level);
    return at == std::end(LogLevels) ? -1 : int(at - std::begin(LogLevels));
}

// A null id is passed wherever the request's id cannot be read.
TJson Error(const TJson& id, int code, const std::string& message)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

TJson Answer(const TJson& id, TJson result)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// A tool's result: its structured content, and the same as text for clients that read only text.
TJson ToolResult(TJson structured)
{
    // The replace handler turns invalid UTF-8 in the result into replacement characters instead of
    // throwing while the text copy is serialised.
    return {
        {"content",
         {{{"type", "text"}, {"text", structured.dump(-1, ' ', false, TJson::error_handler_t::replace)}}}},
        {"structuredContent", std::move(structured)}};
}

// A tool that could not do what it was asked, told so that the model can act on it; its structure
// would not be the tool's, so it has none.
TJson ToolError(const std::string& message)
{
    return {{"content", {{{"type", "text"}, {"text", message}}}}, {"isError", true}};
}
} // namespace

// FLogLevel starts at "info", so debug messages are not sent until the client lowers the level.
// The warnings from reading the defaults are discarded.
TMcpServer::TMcpServer(TAppCore& core) : FCore(core), FSession(core.Session()), FLogLevel(LevelIndex("info"))
{
    std::vector<std::string> warnings;
    FDefaults = TAppCore::ReadDefaults(warnings);
    // The single-shot timer merges bursts of EventsWaiting. The first signal starts a 5 ms wait,
    // later ones add nothing while it runs, and one Drain then delivers every waiting event to
    // this server's TScanEvents overrides.
    FDrainTimer.setSingleShot(true);
    FDrainTimer.setInterval(5);
    connect(&FDrainTimer, &QTimer::timeout, this, [this] { FSession.Drain(*this); });
    connect(&FCore, &TAppCore::EventsWaiting, this, [this] {
        if (!FDrainTimer.isActive())
            FDrainTimer.start();
    });
}

TMcpServer::~TMcpServer()
{
    // Stops the session's running scan before the server that receives its events is destroyed.
    StopAll();
}

TJson TMcpServer::TooLarge()
{
    return Error(nullptr, InvalidRequest,
                 "the message is longer than " + std::to_string(MaxMessageBytes) + " bytes: not read");
}

void TMcpServer::StopAll()
{
    // Waiting jobs are dropped unanswered. The running one is marked Cancelled, so EndJob sends
    // nothing for it.
    FWaiting.clear();
    if (FRunning) {
        FRunning->Cancelled = true;
        FSession.Stop();
    }
}

void TMcpServer::Receive(const std::string& text, const TMcpSend& send)
{
    // With no callback and exceptions off, invalid JSON yields a discarded value instead of a
    // throw.
    const TJson message = TJson::parse(text, nullptr, false);
    if (message.is_discarded()) {
        send(Error(nullptr, ParseError, "the message is no JSON"));
        return;
    }
    try {
        Handle(message, send);
    } catch (const TInvalidParams& invalid) {
        send(Error(message.value("id", TJson()), InvalidParams, invalid.what()));
    } catch (const std::exception& failure) {
        send(Error(message.value("id", TJson()), InternalError, failure.what()));
    }
}

void TMcpServer::Handle(const TJson& message, const TMcpSend& send)
{
    // One message at a time: this revision has no batches.
    if (!message.is_object() || message.value("jsonrpc", TJson()) != "2.0" || !message.contains("method") ||
        !message["method"].is_string()) {
        // The id is echoed only from an object. An array, such as a batch, is answered with a null
        // id.
        send(Error(message.is_object() ? message.value("id", TJson()) : TJson(), InvalidRequest,
                   "a JSON-RPC 2.0 request or notification is an object with \"jsonrpc\": \"2.0\" and a "
                   "\"method\""));
        return;
    }
    const std::string method = message["method"];
    const TJson params = message.value("params", TJson::object());
    // A message without an id is a notification: only a cancellation acts, and nothing is ever
    // sent back, not even for an unknown method.
    if (!message.contains("id")) {
        // Notifications are answered by nothing, whatever they say.
        if (method == "notifications/cancelled" && params.is_object())
            Cancel(params.value("requestId", TJson()));
        return;
    }
    const TJson& id = message["id"];
    // An id that is null, a float, an array or an object is refused with a null id.
    if (!id.is_string() && !id.is_number_integer()) {
        send(Error(nullptr, InvalidRequest, "a request's id is a string or an integer"));
        return;
    }
    // A missing params was defaulted to an empty object above, so only a params present but not an
    // object is refused.
    if (!params.is_object())
        throw TInvalidParams("params is an object");
    if (method == "initialize")
        send(Answer(id, Initialize(params)));
    else if (method == "ping")
        send(Answer(id, TJson::object()));
    else if (method == "tools/list") {
        // ReadOnly drives three hints at once: a read-only tool is non-destructive and idempotent,
        // while watch is marked destructive and not idempotent.
        TJson tools = TJson::array();
        for (const TTool& tool : Tools())
            tools.push_back({{"name", tool.Name},
                             {"title", tool.Title},
                             {"description", tool.Description},
                             {"inputSchema", tool.InputSchema()},
                             {"outputSchema", tool.OutputSchema()},
                             {"annotations",
                              {{"title", tool.Title},
                               {"readOnlyHint", tool.ReadOnly},
                               {"destructiveHint", !tool.ReadOnly},
                               {"idempotentHint", tool.ReadOnly},
                               {"openWorldHint", tool.AsksRegistries}}}});
        send(Answer(id, {{"tools", std::move(tools)}}));
    } else if (method == "tools/call")
        CallTool(id, params, send);
    else if (method == "logging/setLevel") {
        SetLogLevel(params);
        send(Answer(id, TJson::object()));
    } else
        send(Error(id, MethodNotFound, "no method " + method + " here"));
}

TJson TMcpServer::Initialize(const TJson& params)
{
    const TJson asked = params.value("protocolVersion", TJson());
    // The first entry, the newest revision, answers any version not listed or none at all. A
    // client asking for the second listed revision gets that one.
    std::string version = ProtocolVersions[0];
    for (const char* spoken : ProtocolVersions)
        if (asked == spoken)
            version = spoken;
    return {{"protocolVersion", version},
            {"capabilities", {{"tools", {{"listChanged", false}}}, {"logging", TJson::object()}}},
            {"serverInfo", {{"name", "sollentra"}, {"title", "Sollentra"}, {"version", ProgramVersion}}},
            {"instructions",
             "Checks whether Internet domain names are registered, asking the cache, the DNS and then each "
             "registry at its own pace and within the user's daily budgets. A verdict is registered, "
             "available or not-answered (with its reason); never treat not-answered as available."}};
}

void TMcpServer::SetLogLevel(const TJson& params)
{
    const TJson level = params.value("level", TJson());
    // Anything but one of the eight names is refused as invalid params, and the level already set
    // is kept.
    const int index = level.is_string() ? LevelIndex(level.get<std::string>()) : -1;
    if (index < 0)
        throw TInvalidParams(
            "level is one of debug, info, notice, warning, error, critical, alert, emergency");
    FLogLevel = index;
}

void TMcpServer::Log(const char* level, const std::string& text)
{
    // FLogTo is empty until a job has started, so nothing is logged before the first queued call.
    // With the default "info", "warning" (3) passes and "debug" (0) does not.
    if (!FLogTo || LevelIndex(level) < FLogLevel)
        return;
    FLogTo({{"jsonrpc", "2.0"},
            {"method", "notifications/message"},
            {"params", {{"level", level}, {"logger", "sollentra"}, {"data", text}}}});
}

void TMcpServer::CallTool(const TJson& id, const TJson& params, const TMcpSend& send)
{
    const TJson name = params.value("name", TJson());
    if (!name.is_string())
        throw TInvalidParams("tools/call names its tool in \"name\"");
    const auto& tools = Tools();
    // The JSON name is compared with each tool's C string, so a non-matching name or different
    // case finds no tool.
    const auto tool =
        std::find_if(tools.begin(), tools.end(), [&](const TTool& tool) { return name == tool.Name; });
    if (tool == tools.end())
        throw TInvalidParams("unknown tool " + name.get<std::string>() +
                             "; there are check_domains, search_name, suggest_names, suffix_info and watch");
    const TJson arguments = params.value("arguments", TJson::object());
    if (!arguments.is_object())
        throw TInvalidParams("the arguments are an object");
    // Arguments a tool does not take are the tool's error for the model to mend (MCP 2025-11-25),
    // told before any is read, so that none costs more than its schema's bounds.
    if (const std::optional<std::string> why = SchemaViolation(tool->InputSchema(), arguments)) {
        // A schema breach is a successful JSON-RPC answer carrying an isError tool result, not a
        // protocol error, and the tool's handler is never called.
        send(Answer(id, ToolError("Invalid arguments: " + *why + ".")));
        return;
    }
    std::unique_ptr<TJob> job;
    std::optional<TJson> result;
    try {
        // TInvalidParams derives from std::runtime_error, so one thrown by a handler is caught
        // here too and answered as a tool error. Only exceptions of other types reach Receive.
        result = (this->*tool->Call)(arguments, job);
    } catch (const std::runtime_error& failure) {
        // What the model can act on: arguments that say nothing to ask, a suffix not known, a file
        // that cannot be read.
        send(Answer(id, ToolError(failure.what())));
        return;
    }
    // A handler that returns a result leaves job empty; one that returns none has set job.
    if (result) {
        send(Answer(id, ToolResult(std::move(*result))));
        return;
    }
    // The limit counts only waiting jobs, not the running one. A refused call's job is discarded
    // with it.
    if (FWaiting.size() >= MaxCallsWaiting) {
        send(Error(id, ServerBusy,
                   std::to_string(FWaiting.size()) + " calls wait for the registries already; call again "
                                                     "when some have answered"));
        return;
    }
    // The id, the channel and the tool's name are set only here, after the handler has built the
    // job.
    job->Id = id;
    job->Send = send;
    job->Tool = tool->Name;
    const TJson meta = params.value("_meta", TJson::object());
    // A progress token is read only from params._meta. Without one, Settled sends no progress for
    // this job.
    if (meta.is_object() && meta.contains("progressToken"))
        job->ProgressToken = meta["progressToken"];
    FWaiting.push_back(std::move(job));
    // StartNext does nothing while another job runs; this job then waits until EndJob schedules
    // the next.
    StartNext();
}

void TMcpServer::Cancel(const TJson& requestId)
{
    // A cancelled call is answered by nothing; its questions not yet sent are never sent.
    const auto waiting = std::find_if(FWaiting.begin(), FWaiting.end(),
                                      [&](const std::unique_ptr<TJob>& job) { return job->Id == requestId; });
    // A waiting job is erased outright, before any of its requests ran.
    if (waiting != FWaiting.end()) {
        FWaiting.erase(waiting);
        return;
    }
    // A running job is stopped once; a repeated cancel is ignored. It ends when the session
    // reports Finished and RunJob sees Cancelled. Unknown ids are ignored.
    if (FRunning && FRunning->Id == requestId && !FRunning->Cancelled) {
        FRunning->Cancelled = true;
        FSession.Stop();
    }
}

// --- The session's turns ---------------------------------------------------------------------

void TMcpServer::StartNext()
{
    // Only one job uses the session at a time.
    if (FRunning || FWaiting.empty())
        return;
    FRunning = std::move(FWaiting.front());
    FWaiting.pop_front();
    // Log notifications now go to this job's channel until the next job starts.
    FLogTo = FRunning->Send;
    RunJob();
}

void TMcpServer::RunJob()
{
    TJob& job = *FRunning;
    // RunJob runs again after each request's Finished, with Next counting the requests started. A
    // job with two requests passes here three times: two starts, then EndJob.
    if (job.Cancelled || job.Next == job.Requests.size())
        return EndJob();
    // A non-empty string from Start means the session refused the request. It is recorded in
    // stopped_by, and the job ends without its remaining requests.
    const std::string refused = FSession.Start(job.Requests[job.Next++]);
    if (!refused.empty()) {
        job.StoppedBy.push_back(refused);
        EndJob();
    }
}

void TMcpServer::EndJob()
{
    // Taking ownership leaves FRunning empty, so late callbacks ignore this job.
    std::unique_ptr<TJob> job = std::move(FRunning);
    if (!job->Cancelled) {
        TJson structured = std::move(job->Extra);
        // How many of each grade, whatever rows are kept: a 5,000-domain answer need not be read to
        // know how it went.
        TJson summary = {
            {"reserved", 0}, {"registered", 0}, {"premium", 0}, {"available", 0}, {"not-answered", 0}};
        TJson kept = TJson::array();
        for (TJson& row : job->Results) {
            // A row without a grade counts as not-answered. Every grade starts at zero, so absent
            // ones show 0. With rows registered, available, available and Only ["available"], the
            // summary holds registered 1 and available 2, and results keeps the two available
            // rows.
            const std::string grade = row.value("grade", "not-answered");
            summary[grade] = summary.value(grade, 0) + 1;
            if (job->Only.empty() || std::find(job->Only.begin(), job->Only.end(), grade) != job->Only.end())
                kept.push_back(std::move(row));
        }
        // These four fields replace any fields of the same name that the tool put in Extra.
        structured["summary"] = std::move(summary);
        structured["results"] = std::move(kept);
        structured["stopped_by"] = job->StoppedBy;
        structured["skipped"] = job->Skipped;
        job->Send(Answer(job->Id, ToolResult(std::move(structured))));
    }
    // The next call starts once this drain has handed back.
    QTimer::singleShot(0, this, [this] { StartNext(); });
}

void TMcpServer::Settled(const TSettled& settled)
{
    // Rows that arrive with no job running, or for a cancelled one, are dropped.
    if (!FRunning || FRunning->Cancelled)
        return;
    TJob& job = *FRunning;
    // The row is written as the command line's JSON object, then parsed back into a JSON value.
    job.Results.push_back(TJson::parse(JsonObject(settled.Entry)));
    if (!job.ProgressToken)
        return;
    // Results already holds the rows AddRuns filled in for spent budgets. With 10 domains and 3
    // past the budget, the first settled domain reports progress 4 of total 10.
    TJson progress = {{"progressToken", *job.ProgressToken},
                      {"progress", job.Results.size()},
                      {"message", job.Results.back()["domain"].get<std::string>() + " " +
                                      job.Results.back()["verdict"].get<std::string>()}};
    // total is left out when Expected is 0.
    if (job.Expected)
        progress["total"] = job.Expected;
    job.Send({{"jsonrpc", "2.0"}, {"method", "notifications/progress"}, {"params", std::move(progress)}});
}

void TMcpServer::NameSettled(const TSettled& settled)
{
    // Only entries marked Listed become rows.
    if (settled.Listed)
        Settled(settled);
}

void TMcpServer::Finished(const TFinished& finished)
{
    if (!FRunning)
        return;
    // Each refusal and error is kept for the answer's stopped_by and logged at its own severity.
    for (const std::string& refusal : finished.Refusals) {
        FRunning->StoppedBy.push_back(refusal);
        Log("warning", refusal);
    }
    if (!finished.Error.empty()) {
        FRunning->StoppedBy.push_back(finished.Error);
        Log("error", finished.Error);
    }
    // The next request starts from the event loop, not inside the session's callback. FRunning is
    // checked again because it may be gone by the time the lambda runs.
    QTimer::singleShot(0, this, [this] {
        if (FRunning)
            RunJob();
    });
}

void TMcpServer::Status(const std::string& text)
{
    // Empty status texts are not logged.
    if (!text.empty())
        Log("info", text);
}

void TMcpServer::BatchDone()
{
    // The rows went out with the progress; the lists would only grow.
    FSession.Registered.Clear();
    FSession.Available.Clear();
    FSession.NotAnswered.Clear();
}
