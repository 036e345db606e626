// The module name under which every Devlift trace line is written.
#pragma once

inline constexpr char kDeviceUpdateModule[] = "DeviceUpdate";
