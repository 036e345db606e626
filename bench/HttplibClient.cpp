/*
 * Makes one blocking GET through a client local to the call.
 */
#include "HttplibClient.h"

#include <httplib.h>

namespace bench {

std::string HttplibGet(const std::string& host, int port, const std::string& path) {
    // A failed request tests false, so its absent response is never dereferenced.
    httplib::Client client(host, port);
    auto answer = client.Get(path);
    return answer && answer->status == 200 ? answer->body : std::string();
}

}  // namespace bench
