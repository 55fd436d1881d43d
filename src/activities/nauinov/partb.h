#pragma once
// Scientometric kind forms: the Google Scholar profile of the current post read at every reset,
// and the link labels that open the profile registration instructions.
//
// Hooks registered for catalogue entries:
//   "niScholarProfile"      profile box filled from the scientometric data of the current post,
//                           the index box emptied whenever the profile is; link labels in "gbScholar"
//   "niScientometricLinks"  link labels in the group "gb"
#include <QString>

class QWidget;

namespace NauiNovPartB {
inline constexpr const char *kScholarHook = "niScholarProfile";
inline constexpr const char *kLinksHook = "niScientometricLinks";

// The address a link label opens: the text between the first two double quotes of its caption,
// empty when the caption has fewer than two.
QString LinkAddressOf(const QString &caption);
// Opens the address of a link label's caption with the system's handler; with no address shows
// "Неможливо відкрити посилання." and returns false.
bool OpenCaptionLink(const QString &caption, QWidget *parent);
} // namespace NauiNovPartB
