// What the device's printer helpers need to know of the family beyond the
// spooler: the model hardware identifiers of its USB printers.
#pragma once

// Upper case, maker and model run together and four hexadecimal digits, as the
// printers' printing-class child nodes carry them.
inline constexpr const char* kModelHardwareIds[] = {
    "KOVELTESSARO_ALPHA6C37",
    "KOVELTESSARO_BETAFDA0",
    "KOVELTESSARO_GAMMA2C4F",
    "KOVELTESSARO_GAMMA_WIFI0124",
};
