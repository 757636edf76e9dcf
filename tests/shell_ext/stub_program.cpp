// Stands in for the desktop program that the shell extension starts: writes
// its arguments, one a line, to the file VANTOREL_STUB_OUT names.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("VANTOREL_STUB_OUT");
    if (!out) return 2;
    std::FILE* file = std::fopen(out, "w");
    if (!file) return 3;
    for (int i = 1; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
    return std::fclose(file) == 0 ? 0 : 4;
}
