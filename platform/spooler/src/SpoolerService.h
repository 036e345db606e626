// What the service manager tells the spooler of its own service.
#pragma once

namespace plat::spool {

// The spooler service has stopped: lets this process's job runner finish the job in
// hand (its later looks find the service stopped and print nothing) and unloads the
// language monitors, as a spooler that ends would.
void SpoolerServiceStopped();

}  // namespace plat::spool
