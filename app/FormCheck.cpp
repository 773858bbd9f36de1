// Checks form files as the program would read them: prints "file:line: message" for every fault
// and fails when there is one.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "widgets/FormLoader.h"

int main(int argc, char** argv) {
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            ++faults;
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        try {
            for (const pfm::EFormDataError& e :
                 pfm::CheckFormData(pfm::ParseFormData(text.str(), argv[i]))) {
                std::fprintf(stderr, "%s\n", e.what());
                ++faults;
            }
        } catch (const pfm::EFormDataError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++faults;
        }
    }
    return faults ? 1 : 0;
}
