// pbrain-pentix: the Pentix engine behind the gomoku-AI protocol on standard input and output.

#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "brain/Protocol.h"

namespace {

void PrintUsage(std::ostream& out, const char* program) {
    out << "usage: " << program << " [--skill N] [--messages]\n"
        << "Plays five-in-a-row through the gomoku tournament protocol on standard input and\n"
        << "output; see pbrain-pentix(6).\n"
        << "  --skill N  the game's own search at depth 1 (weakest) to 5; values outside\n"
        << "             1-5 are brought into that range; without it the tournament\n"
        << "             search, which plays to the manager's clock\n"
        << "  --messages MESSAGE lines with the search's depth and score\n"
        << "  --help     show this help and exit\n"
        << "  --version  show the version and exit\n";
}

int Usage(const char* program) {
    PrintUsage(std::cerr, program);
    return 2;
}

// Writes `skill` only when the whole text is a number, so a failed parse leaves the old value.
// Text without digits and values beyond long long make stoll throw, and both end as false; "7" is
// accepted and becomes 5 in ClampSkill.
bool ParseSkill(std::string_view text, int& skill) {
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(std::string(text), &used);
        // stoll stops at the first character it can't use, so "3x" gives 3 with `used` 1 against a
        // size of 2 and is refused here.
        if (used != text.size()) return false;
        skill = Brain::ClampSkill(value);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Brain::Session session;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            PrintUsage(std::cout, argv[0]);
            return 0;
        }
        if (arg == "--version") {
            std::cout << "pbrain-pentix " PENTIX_VERSION "\n";
            return 0;
        }
        // A "--skill" that comes last has no value to take, so it fails this test and falls
        // through to the usage error.
        if (arg == "--skill" && i + 1 < argc) {
            if (!ParseSkill(argv[++i], session.skill)) return Usage(argv[0]);
        } else if (arg.starts_with("--skill=")) {
            if (!ParseSkill(arg.substr(std::strlen("--skill=")), session.skill))
                return Usage(argv[0]);
        } else if (arg == "--messages") {
            session.messages = true;
        } else {
            return Usage(argv[0]);
        }
    }
    // Must come before the first input or output on the standard streams; the options that print
    // have already returned.
    std::ios::sync_with_stdio(false);
    return Brain::Run(std::cin, std::cout, session);
}
