// The configuration stage: set-up leaves a language list ("Languages.xml") and a
// string table beside the programs; a program of the library's UNICODE build
// decides the set-up language for two emulated system languages and looks texts
// up in French, falling back to English where a French text is missing.
#pragma once

namespace demo {

// False when the files could not be written or the program did not come to the
// decisions and texts it was meant to.
bool RunConfigurationStage();

}  // namespace demo
