/*
 * Keeps one process-wide writer in a function-local static: Install replaces it, and Write calls
 * it only when one is set.
 */
#include "provenancesink.h"

namespace {
TProvenanceSink::TWriter &Writer()
{
    static TProvenanceSink::TWriter w;
    return w;
}
} // namespace

void TProvenanceSink::Install(TWriter writer) { Writer() = std::move(writer); }

bool TProvenanceSink::Installed() { return bool(Writer()); }

void TProvenanceSink::Write(const TProvenanceEntry &entry)
{
    if (Writer())
        Writer()(entry);
}
