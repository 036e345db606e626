// The passive search: listens for the devices' announcements on UDP port 999.
#pragma once

#include <afx.h>

class CLanDevice {
public:
    // At most this many distinct senders are listed: further new senders count
    // as tries that brought nothing new, so a stream of new (or forged) senders
    // cannot hold the caller for ever.
    static constexpr INT_PTR kMaxSenders = 64;

    // Lists the dotted address of every distinct sender, in order of arrival,
    // until dwSeconds tries in a row (one a second) brought nothing new.
    static void Search(DWORD dwSeconds, CStringList& list);
};
