// machine-root's commands on a printer's queue: listing its jobs, restarting one
// and deleting one. Each answers the program's exit code.
#pragma once

#include <string>

namespace tool {

int ListJobs(const std::string& printer);
int RestartJob(const std::string& printer, const std::string& job);
int DeleteJob(const std::string& printer, const std::string& job);

}  // namespace tool
