// cpp-httplib's own client, apart from the Windows headers whose socket names its
// header would clash with.
#pragma once

#include <string>

namespace bench {

// The body of a GET of path from host:port on a new connection; empty unless the
// status is 200.
std::string HttplibGet(const std::string& host, int port, const std::string& path);

}  // namespace bench
