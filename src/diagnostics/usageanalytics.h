#pragma once
// Wires the usage log into the connector's hooks: a new connection and the first run of a version
// are recorded and written out at once.
#include <QString>

void InstallUsageAnalytics();
// What the first run of a version records ("OS Info", "MDAC Version", the screen, "App.FirstRun").
void RecordFirstRun();
// The "OS Info" text: the system, the user's and the system's language, the system's and the
// program's number and date formats.
QString OsInfoText();
