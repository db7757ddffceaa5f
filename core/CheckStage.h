// The stages of a run: the sources of evidence its names pass, in order, on their way from the
// feeder to their registry's worker (today the DNS; a zone index, a registry's availability
// service or a premium signal would each be one more). A stage settles some names with what it saw
// and hands the rest on; only a registry's answer ever makes a name available, so a stage settles
// a name as registered or passes it. The session runs the list it is given and knows no stage by
// name: a new stage is one class and one entry in the list.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "RegistryWorker.h"

// Where a stage's questions go.
struct TStageLinks
{
    // Gives a question on to the next stage, or to its registry's worker; false once the command is
    // stopped. A question settled here carries its evidence in Settled, and is filed in order with
    // the others of its registry.
    std::function<bool(TQuestion)> Hand;
    // Tells of a question that will never be handed on (the command was stopped).
    std::function<void(const TQuestion&)> Dropped;
    // A line for the user ("The DNS stopped answering…"); any thread.
    std::function<void(const std::string&)> Status;
};

class TCheckStage
{
  public:
    // Returns once every question taken was handed on or dropped.
    virtual ~TCheckStage() = default;
    // Takes question, waiting while too many wait; false when the command was stopped first.
    virtual bool Push(TQuestion question) = 0;
    // No more questions come.
    virtual void Close() = 0;
};

// Makes a stage for run; none where the run leaves it out (its options, or nothing to ask).
using TStageFactory = std::function<std::unique_ptr<TCheckStage>(TCommandRun& run, TStageLinks links)>;
