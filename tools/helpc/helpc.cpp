// helpc: compiles a help source into a help file. Usage: helpc SOURCE OUTPUT
#include "ui/HelpCompiler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) try {
    // Exit code 2 means wrong usage, and 1 means any other failure.
    if (argc != 3) {
        std::cerr << "usage: helpc SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "helpc: cannot open " << argv[1] << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::stringstream source;
    // The whole source is read into memory before compiling.
    source << in.rdbuf();

    std::vector<std::string> errors;
    std::string bytes = compileHelp(source.str(), errors, argv[1]);
    // Any compile error stops the run before the output path is touched; all collected errors are
    // printed.
    if (!errors.empty()) {
        for (const auto& e : errors)
            std::cerr << e << "\n";
        return 1;
    }

    // Written beside the target and renamed, so a failed run never leaves half a help file.
    std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check catches errors that happen only when the buffered data is
        // flushed.
        out.close();
        if (!out) {
            std::cerr << "helpc: cannot write " << temp << ": " << std::strerror(errno) << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    // The rename replaces the target in one step; if it fails, the temporary file is removed.
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::cerr << "helpc: cannot write " << argv[2] << ": " << std::strerror(errno) << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
} catch (const std::exception& e) {
    std::cerr << "helpc: " << e.what() << "\n";
    return 1;
}
