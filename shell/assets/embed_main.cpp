// Build step: turns the front-end folder into generated C++ that is compiled into the shell.
#include <fstream>
#include <iostream>

#include "assets/embed.h"

// Embeds the folder, then writes the generated source, under a custom function name if a fourth
// argument is given. A failed or empty embedding stops before the output is opened, so an existing
// file is not truncated. Closing before the stream check also catches errors from the final flush.
// Wrong usage returns 2, other failures 1.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: tessmora-embed FRONT_END_FOLDER OUTPUT.cpp [FUNCTION_NAME]\n";
        return 2;
    }
    const auto embedding = tessmora::assets::embedFolder(argv[1]);
    if (!embedding) {
        std::cerr << "tessmora-embed: " << embedding.error() << '\n';
        return 1;
    }
    if (embedding->files.empty()) {
        std::cerr << "tessmora-embed: " << argv[1] << " holds no files; build the front end first\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << (argc == 4 ? tessmora::assets::generatedSource(*embedding, argv[3])
                      : tessmora::assets::generatedSource(*embedding));
    out.close();
    if (!out) {
        std::cerr << "tessmora-embed: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
