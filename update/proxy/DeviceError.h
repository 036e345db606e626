// The outcome of finding and opening a device, as the proxy hands it to its
// caller.
#pragma once

enum DeviceError {
    DE_OK = 0,
    // More than one driver instance answers: the proxy cannot tell which to use.
    DE_SEVERAL_DEVICES = 1,
    // No device or no driver.
    DE_NO_DEVICE = 2,
    // Found, but it could not be opened or does not answer.
    DE_NOT_REACHABLE = 3,
};
