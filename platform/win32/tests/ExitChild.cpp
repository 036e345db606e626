// A program whose last words go through the ANSI code page after the layer's
// static objects are gone, as a library that ends with the program traces its
// unload: the handler is registered before the layer first converts text.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

void LastWords() {
    WCHAR text[16] = {};
    const int length = MultiByteToWideChar(CP_ACP, 0, "caf\xE9", -1, text, 16);
    std::printf("%d %s\n", length, text[3] == 0x00E9 ? "converted" : "garbled");
}

}  // namespace

int main() {
    std::atexit(LastWords);
    WCHAR text[4] = {};
    return MultiByteToWideChar(CP_ACP, 0, "ok", -1, text, 4) == 3 ? 0 : 1;
}
