// Writes the program's icon, as the window framework draws it, to an SVG file
// for the desktop's icon theme, so that the two can never differ.

#include <cstdio>

#include "resources.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.svg\n", argv[0]);
        return 2;
    }
    const TIconResource* icon = FindIconResource("ICON");
    if (icon == nullptr) {
        std::fputs("export_icon: the program has no icon named ICON\n", stderr);
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written =
        std::fwrite(icon->Svg.data(), 1, icon->Svg.size(), out) == icon->Svg.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
