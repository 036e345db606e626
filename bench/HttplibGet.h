// cpp-httplib's own client, one connection per GET: the peer the request library's
// GET is measured against. Kept apart because its headers and the layer's Windows
// names cannot share a source.
#pragma once

#include <string>

namespace bench {

// The body of a GET of path, or an empty text when it failed or was not 200.
std::string HttplibGet(const std::string& host, int port, const std::string& path);

}  // namespace bench
