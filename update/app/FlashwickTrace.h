// The module name under which every Flashwick trace line is written.
#pragma once

inline constexpr char kFlashwickModule[] = "Flashwick";
