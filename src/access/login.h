#pragma once
// Login window, session start and end, as the main window calls them.
#include <functional>

class QWidget;

// Shows the login window modally. True when a session started: CurrentPerson() then holds the
// role set (AccessType and LoginAccessType), names, department, post and identifiers, and
// GetSession().ActiveSeanse() is true. False when the window was closed without logging in.
bool ShowLoginDialog(QWidget *parent);

// Ends the session: session flag cleared, role set {rlNone}, CurrentPerson() reset.
void CloseSession();

// Cut-off checks kept by the main window. Until they are set no cut-off applies.
//  DataEntryExpired: the data-entry cut-off has passed (checked at login; sets GetSession().Time4Active()).
//  RegistrationExpired: the self-registration cut-off has passed (checked by the login window's link).
struct TCutOffChecks {
    std::function<bool()> DataEntryExpired;
    std::function<bool()> RegistrationExpired;
};
void SetCutOffChecks(TCutOffChecks checks);
const TCutOffChecks &CutOffChecks();
