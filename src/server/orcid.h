#pragma once
// ORCID identifiers: 16 characters in four groups of four (0000-0002-1825-0097), the last one a
// check character by ISO 7064 MOD 11-2 ("X" stands for 10). Kept here, below every window, since
// the demo university writes identifiers as well as the windows check them.
#include <QChar>
#include <QString>

// The check character of the first 15 digits ("000000021825009" gives '7').
QChar OrcidCheckCharacter(const QString &digits15);
// The identifier, also written as its orcid.org address, with the right check character.
bool IsValidOrcid(const QString &text);
