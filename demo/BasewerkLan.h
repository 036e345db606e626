// The library's network side in the stage's program: address texts checked, and
// the printer-language probe asking two emulated network printers on loopback
// (each on its own address) which printer languages they speak.
#pragma once

namespace demo {

// True when the probe kept both described languages of the first printer and
// chose the line-printer description for the second.
bool ShowLanguageProbe();

}  // namespace demo
