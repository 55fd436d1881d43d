#pragma once
// The one writer of provenance rows. Everything that computes and stores points hands its entry to
// TProvenanceSink (src/db), which this writer serves; it runs in the caller's transaction.
#include "db/provenancesink.h"

class TProvenanceWriter {
public:
    // Replaces the record's provenance row: the norm set the norms came from (a new one when the
    // kind table was changed without a version), the program version, the login and the server's
    // time. Throws EKelvaroError / EDatabaseError; the caller's transaction then stores nothing.
    static void Write(const TProvenanceEntry &entry);
};
