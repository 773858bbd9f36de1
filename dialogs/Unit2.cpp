#include "dialogs/Unit2.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "controls/CustCtrl.h"
#include "files/Files.h"
#include "resources/Packager.h"
#include "resources/ResourcePaths.h"
#include "widgets/Accessible.h"
#include "widgets/FormLoader.h"
#include "widgets/ScreenReader.h"

namespace {

constexpr char kSeparator[] = "_______________________";
constexpr char kPageName[] = "homepage.htm";

// Each element is one line of the scrolling text, and the empty ones are its vertical gaps; they
// matter on screen only, since the constructor drops them from the text for screen readers.
std::vector<std::string> Credits() {
    using namespace Packager;
    return {
        "",
        "",
        "",
        "",
        "P E N T I X",
        "",
        "Japanese national game",
        "",
        "version 2.1 for Windows 95",
        "",
        std::string("designed by ") + DesignerName,
        "",
        "&",
        "",
        DevelopmentToolLine,
        "",
        kSeparator,
        "",
        DesignerOrganisation[0],
        DesignerOrganisation[1],
        DesignerOrganisation[2],
        "",
        "E-mail:",
        DesignerEmail,
        "",
        kSeparator,
        "",
        "Credits:",
        "",
        "Animation",
        Animator,
        "",
        ComponentsHeading,
        ComponentsAuthor,
        "",
        kSeparator,
        "",
        DistributorHeading,
        "",
        DistributorCopyright,
        "",
        DistributorContact,
        DistributorAddress[0],
        DistributorAddress[1],
        DistributorAddress[2],
        "",
        "WWW:",
        DistributorWeb,
        "",
        "E-mail:",
        DistributorEmail,
        "",
        "Tel./Fax:",
        DistributorTelFax,
        "",
        kSeparator,
        "",
    };
}

// The text may itself be markup, as where a Small run or a strong heading is wrapped in a link.
// Both arguments are inserted unchanged, so they have to be valid HTML already.
std::string Link(const std::string& address, const std::string& text) {
    return "<a href=\"" + address + "\">" + text + "</a>";
}

// One text run of the footer paragraph.
std::string Small(const std::string& text) {
    return "<font size=2><i>" + text + "</i></font>";
}

std::string DownloadPage() {
    using namespace Packager;
    const std::string mailto = std::string("mailto:") + ContactEmail;
    const std::string lines[] = {
        "<html>",
        "",
        "<head>",
        std::string("<title>Download programs of ") + MakerName + "</title>",
        "</head>",
        "",
        "<body link=\"#0000FF\" vlink=\"#800080\">",
        std::string("<h1 align=center>") + MakerNameTownCountry + "</h1>",
        "<hr size=3 width=80%>",
        "<p align=center>" +
            Link(DownloadPageUrl,
                 "<font size=5><strong>Download latest shareware programs ...</strong></font>") +
            "</p>",
        "<hr size=3 width=80%>",
        "<h2 align=center>" + Link(mailto, "<strong>Contact us per e-mail ...</strong>") + "</h2>",
        "<hr size=1>",
        "<h2 align=center><font FACE=\"ARIAL\"><MARQUEE BEHAVIOR=\"SLIDE\"><font size=5><em>"
        "<strong><b>Best viewed with FREE Microsoft Internet Explorer 2.0 ! </MARQUEE></font>"
        "</b></strong></em></font></h2>",
        "<p align=center>Here is " + Link(BrowserExtensionsUrl, "International Extensions") +
            " for " + Link(BrowserHomeUrl, "Microsoft Internet Explorer 2.0") + "</p>",
        "<hr size=1>",
        "<p align=left>The " + Link(CounterHomeUrl, "Web-Counter") +
            " says there have been <img src=\"" + CounterImageUrl +
            "\" alt=\"0000\" align=bottom hspace=10> visitors to this page since May 5, "
            "1996.</p>",
        // The footer paragraph breaks right after the opening tag of the country's link.
        "<p>" + Small(RightsNotice) + Link(mailto, Small(RightsHolder)) +
            Small(std::string(", ") + MakerTown + ", ") + "<a href=\"" + CountryPageUrl + "\">",
        Small(std::string(MakerCountry) + ".") + "</a></p>",
        "</body>",
        "",
        "</html>",
    };
    std::string page;
    // Empty elements become blank lines in the page source, and the last element gets its CR LF
    // too, so the page ends with a line end.
    for (const std::string& line : lines) page += line + "\r\n";
    return page;
}

// The names the form data gives the dialog's components and handlers.
using F = TAboutBox;
const pfm::TFormClassRegistration kAboutBoxClass({
    "TAboutBox",
    {
        pfm::Field("OKButton", &F::OKButton),
        pfm::Field("Timer1", &F::Timer1),
        pfm::Field("SecretPanel1", &F::SecretPanel1),
        pfm::Field("Button1", &F::Button1),
    },
    {
        pfm::Handler("FormShow", &F::FormShow),
        pfm::Handler("SecretPanel1StopPlay", &F::SecretPanel1StopPlay),
        pfm::Handler("Button1Click", &F::Button1Click),
    },
});

}  // namespace

std::function<void(const std::string& path)> TAboutBox::OpenPage = [](const std::string& path) {
    // The path's own bytes, percent-encoded: through a QString, bytes that are not UTF-8 would
    // become U+FFFD and name another file, one that anybody might create.
    const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
    QDesktopServices::openUrl(QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode));
};

TAboutBox::TAboutBox(TComponent* Owner) : TForm(Owner) {
    pfm::ReadForm(*this, ResourcePaths::AboutBox);
    // The lines that name people and addresses are the packager's, kept in one file of theirs.
    SecretPanel1->Lines()->Assign(Credits());

    // The credits scroll past as pictures of text; screen readers get the lines themselves, one
    // cell each, stepped through with the arrow keys (read whole with the dialog, they made one
    // utterance of a minute). Blank lines and the rules between sections are left out.
    std::vector<std::string> credits;
    for (const std::string& line : SecretPanel1->Lines()->ToVector())
        if (line.find_first_not_of(" _") != std::string::npos) credits.push_back(line);
    CreditsArea = new TAccessibleArea(this);
    CreditsArea->SetName("CreditsArea");
    CreditsArea->SetParent(this);
    CreditsArea->SetBounds(SecretPanel1->Left(), SecretPanel1->Top(), SecretPanel1->Width(),
                           SecretPanel1->Height());
    CreditsArea->SetGrid(int(credits.size()), 1);
    for (std::size_t i = 0; i < credits.size(); ++i) CreditsArea->SetCellName(int(i), credits[i]);
    CreditsArea->SetAccessibleName("Credits");
    CreditsArea->SetAccessibleDescription("Up and Down read the lines");
    CreditsArea->SetTabStop(true);
    CreditsArea->SetTabOrder(3);
    CreditsArea->OnKeyDown = [this](TObject*, int& key, TShiftState shift) {
        if (shift) return;
        const int last = CreditsArea->Rows() - 1, now = CreditsArea->CurrentCell();
        int next = now;
        if (key == VK_UP)
            next = std::max(now - 1, 0);
        else if (key == VK_DOWN)
            next = std::min(now + 1, last);
        else if (key == VK_HOME || key == VK_PRIOR)
            next = 0;
        else if (key == VK_END || key == VK_NEXT)
            next = last;
        else
            return;
        key = 0;
        CreditsArea->SetCurrentCell(next);
    };

    FinishCreate();
}

void TAboutBox::FormShow(TObject*) {
    SecretPanel1->SetActive(true);
}

void TAboutBox::SecretPanel1StopPlay(TObject*) {
    // Without the test, each tick would activate a panel that is still in the middle of its run.
    if (!SecretPanel1->Active()) SecretPanel1->SetActive(true);
}

void TAboutBox::Button1Click(TObject*) {
    // The page goes into a folder no one else can write to, and only the file this click wrote
    // is handed to the desktop; a page that cannot be written is reported, not opened.
    const std::string folder = pfm::PrivateTempFolder();
    // Joined without adding a separator, so a folder string is expected to end in one. With no
    // private folder the path serves only the error message: the test below then throws before
    // anything is written.
    const std::string path = (folder.empty() ? pfm::TempFolder() : folder) + kPageName;
    pfm::FileId written;
    // The order matters: the write fills in written, and IsFileWritten then compares the path
    // against it. The || stops at the first failure, so written is not used unless the write
    // succeeded.
    if (folder.empty() || !pfm::WritePrivateFile(folder, kPageName, DownloadPage(), &written) ||
        !pfm::IsFileWritten(path, written))
        throw pfm::EPlatformError("Unable to write to " + path);
    // The browser opens elsewhere, perhaps after a while: screen readers hear that it was asked.
    pfm::Announce(this, "Opening the download page in your web browser");
    // OpenPage can be replaced, even by an empty function; calling that would throw
    // std::bad_function_call.
    if (OpenPage) OpenPage(path);
}
