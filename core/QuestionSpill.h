// The questions a registry's worker holds beyond its queue, kept compactly in a few bytes each: a
// registry slower than the others piles up a backlog the length of the run, which must neither
// hold back the other registries nor cost a full question's memory per name.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "RegistryWorker.h"

class TQuestionSpill
{
  public:
    void Push(const TQuestion& question);
    // The oldest question; only when not Empty().
    TQuestion Pop();
    bool Empty() const { return FCount == 0; }
    std::size_t Count() const { return FCount; }

  private:
    // The questions of one run, one after another in Bytes.
    struct TSegment
    {
        std::shared_ptr<TCommandRun> Run;
        std::string Bytes;
        std::size_t Read = 0;
        std::size_t Count = 0;
        // The evidence of the questions a stage settled, in their order: few, and shared.
        std::deque<std::shared_ptr<const TCheckResult>> Settled;
    };
    std::deque<TSegment> FSegments;
    std::size_t FCount = 0;
};
