// For the tests' own tournament manager: black's forbidden points as the engine's renju detector
// sees them. Reads lines "width height cells x y", cells being width * height characters row by
// row ('.' empty, 'X' black, 'O' white), and answers each with "legal", "overline",
// "double-four" or "double-three" for a black stone on the empty cell x,y, or "error" for a
// line it cannot read.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Renju.h"

int main() {
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        int width = 0, height = 0, x = -1, y = -1;
        std::string text;
        in >> width >> height >> text >> x >> y;
        const bool sized = width >= Renju::kMinSide && width <= Renju::kMaxSide &&
                           height >= Renju::kMinSide && height <= Renju::kMaxSide;
        if (!in || !sized || text.size() != static_cast<std::size_t>(width * height) || x < 0 ||
            x >= width || y < 0 || y >= height ||
            text[static_cast<std::size_t>(y * width + x)] != '.') {
            std::cout << "error" << std::endl;
            continue;
        }
        std::vector<std::uint8_t> cells;
        for (char c : text) cells.push_back(c == 'X' ? 1 : c == 'O' ? 2 : 0);
        switch (Renju::ForbiddenKind({width, height, cells.data(), 1}, y * width + x)) {
            case Renju::TForbidden::fbNone:
                std::cout << "legal" << std::endl;
                break;
            case Renju::TForbidden::fbOverline:
                std::cout << "overline" << std::endl;
                break;
            case Renju::TForbidden::fbDoubleFour:
                std::cout << "double-four" << std::endl;
                break;
            case Renju::TForbidden::fbDoubleThree:
                std::cout << "double-three" << std::endl;
                break;
        }
    }
    return 0;
}
