#pragma once

// The texts and addresses a packager supplies: the about box's credit lines that name people,
// organisations, addresses or the development tool, and the values of the download page. They
// are build-time constants kept together here, so a distributor changes this one file. The
// defaults name the project itself and use example.org; nobody real is named or reachable. The
// homepage and e-mail address come from the top of CMakeLists.txt (PENTIX_HOMEPAGE, PENTIX_EMAIL).
namespace Packager {

// --- Credits of the about box -----------------------------------------------------------------

// Follows "designed by ".
inline constexpr char DesignerName[] = "the Pentix authors";
// The whole line, two trailing spaces included.
inline constexpr char DevelopmentToolLine[] = "Qt 6 and C++20  ";
inline constexpr const char* DesignerOrganisation[3] = {
    "The Pentix project",
    "Free software for the desktop",
    "example.org",
};
inline constexpr char DesignerEmail[] = PENTIX_EMAIL;
// Under "Animation".
inline constexpr char Animator[] = "the Pentix authors";
inline constexpr char ComponentsHeading[] = "User-interface components";
inline constexpr char ComponentsAuthor[] = "the Pentix authors";

inline constexpr char DistributorHeading[] = "Distributed by";
// Company, the year 1996 and the rights-reserved statement, on one line.
inline constexpr char DistributorCopyright[] = "The Pentix project (c) 1996. All rights reserved.";
inline constexpr char DistributorContact[] = "The Pentix maintainers";
// Street and number; postcode and town; country. Clearly fictitious.
inline constexpr const char* DistributorAddress[3] = {
    "1 Example Street",
    "00000 Exampletown",
    "Exampleland",
};
inline constexpr char DistributorWeb[] = PENTIX_HOMEPAGE;
inline constexpr char DistributorEmail[] = PENTIX_EMAIL;
// 555-0100 to 555-0199 are reserved for fiction.
inline constexpr char DistributorTelFax[] = "+1 555 0100 / +1 555 0101";

// --- Download page ----------------------------------------------------------------------------

// In the page's title, after "Download programs of ".
inline constexpr char MakerName[] = "the Pentix authors";
inline constexpr char MakerTown[] = "Exampletown";
inline constexpr char MakerCountry[] = "Exampleland";
// The page's heading: the maker's name, town and country.
inline constexpr char MakerNameTownCountry[] = "The Pentix authors, Exampletown, Exampleland";
inline constexpr char DownloadPageUrl[] = PENTIX_HOMEPAGE "download/";
// Written after "mailto:".
inline constexpr char ContactEmail[] = PENTIX_EMAIL;
inline constexpr char BrowserExtensionsUrl[] = "https://example.org/browser/international/";
inline constexpr char BrowserHomeUrl[] = "https://example.org/browser/";
inline constexpr char CounterHomeUrl[] = "https://example.org/counter/";
inline constexpr char CounterImageUrl[] = "https://example.org/counter/pentix.png";
// Opens the footer; it ends in "by " because the rights holder's name follows.
inline constexpr char RightsNotice[] = "Copyright (c) 1996 by ";
inline constexpr char RightsHolder[] = "the Pentix authors";
inline constexpr char CountryPageUrl[] = "https://example.org/exampleland/";

}  // namespace Packager
