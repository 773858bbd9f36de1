// pbrain-pentix: the Pentix engine behind the gomoku-AI protocol on standard input and output.

#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "Protocol.h"

namespace {

int Usage(const char* program) {
    std::cerr << "usage: " << program << " [--skill N] [--messages]\n"
              << "  --skill N   search depth 1 (weakest) to 5 (strongest, the default);\n"
              << "              values outside 1-5 are brought into that range\n"
              << "  --messages  a MESSAGE line with the search's depth and score before\n"
              << "              each move\n";
    return 2;
}

bool ParseSkill(std::string_view text, int& skill) {
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
        const long long value = std::stoll(std::string(text), &used);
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
    std::ios::sync_with_stdio(false);
    return Brain::Run(std::cin, std::cout, session);
}
